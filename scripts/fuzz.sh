#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
VEXLOT_WITH_FUZZ=1 "$root/scripts/install-deps.sh"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXLOT_FUZZ=ON -DVEXLOT_SANITIZE=ON -DVEXLOT_TESTS=OFF -DVEXLOT_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" > /dev/null
cmake --build "$build"

# Seeds for the large-input pass, made here rather than kept in the corpus: nesting far past the
# parser's depth limit inside a generator entry, and a level with far more cars and coins than a
# lot holds.
repeat() { local s; printf -v s "%$2s" ""; printf '%s' "${s// /$1}"; }
big_seeds() {
  local dir="$1" name="$2"
  case "$name" in
    scene_loader)
      { printf '{"objects": [{"generate": "level", "file": "levels/level_000.json", "extra": '
        repeat '[' 150000; repeat ']' 150000; printf '}]}'; } > "$dir/deep_generate.json" ;;
    level_loader)
      { printf '{"moves": 70000, "cars": ['
        for i in $(seq 1 5000); do printf '{"id": "c%d", "spot": [%d, 0], "path": [[%d, 14]]},' "$i" "$((i * 3))" "$((i * 3))"; done
        printf '{"id": "last", "spot": [0, 0], "path": [[0, 14]]}], "coins": ['
        repeat '{"at": [1, 1]},' 20000; printf '{"at": [1, 1]}], "exits": [{"id": "n", "at": [0, 10], "size": [12, 0.6]}]}'
      } > "$dir/crowded.json" ;;
  esac
}

status=0
for target in "$build"/fuzz/*_fuzz; do
  name="$(basename "$target" _fuzz)"
  corpus="$root/fuzz/corpus/$name"
  work="$(mktemp -d)"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${seconds}s (inputs up to 4 KB)"
  ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    "$work" "$corpus" 2>&1 | tail -n 3 || status=1
  # Then inputs up to 1 MB, from the same corpus and the large seeds: what only size reaches
  # (deep nesting, crowded levels) must be refused as quickly.
  big="$(mktemp -d)"
  big_seeds "$big" "$name"
  echo "fuzzing $name for ${seconds}s (inputs up to 1 MB)"
  ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -max_len=1048576 -timeout=10 -rss_limit_mb=4096 \
    "$work" "$big" "$corpus" 2>&1 | tail -n 3 || status=1
  rm -rf "$work" "$big"
done
exit $status
