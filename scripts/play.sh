#!/usr/bin/env bash
# Sets up, builds and plays Vexlot: a window when a display exists, otherwise a headless autoplay.
# Extra arguments go to the game (see `build/release/app/vexlot --help`).
#
# One line per step on the terminal (what is installed, built, started); what the package manager
# and the build say goes to build/play.log. A step that fails shows its output from the first
# error on, whole, and stops.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
mkdir -p "$root/build"
log="$root/build/play.log"
: > "$log"

# step TITLE COMMAND...: runs COMMAND with its output in the log; on failure prints that output.
step() {
  local title="$1"
  shift
  echo "$title"
  local out
  out="$(mktemp)"
  { echo "== $title"; } >> "$log"
  if ! "$@" > "$out" 2>&1; then
    cat "$out" >> "$log"
    echo "Failed: $title. What it said, from its first error on (all of it is in $log):" >&2
    # From the first line that reports a fault (a build's progress before it says nothing);
    # everything when no line looks like one.
    local first
    first="$(grep -n -m1 -E '(^|[^a-z])(FAILED|[Ee]rror|E:|fatal)' "$out" | cut -d: -f1 || true)"
    tail -n +"${first:-1}" "$out" >&2
    rm -f "$out"
    exit 1
  fi
  cat "$out" >> "$log"
  rm -f "$out"
}

missing="$("$root/scripts/install-deps.sh" --missing)"
if [ -n "$missing" ]; then
  step "Installing $(wc -w <<< "$missing") packages: $missing" "$root/scripts/install-deps.sh"
else
  echo "Packages: all installed"
fi
step "Configuring the release build in $build" \
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLOT_TESTS=OFF -DVEXLOT_BENCH=OFF
step "Building the game and the level tool" cmake --build "$build" -j "${VEXLOT_JOBS:-$(nproc)}" --target vexlot vexlot-levels
echo "Details of the set-up: $log"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the game in a window"
  exec "$build/app/vexlot" "$@"
fi
echo "No display found: starting the game headless, playing itself"
exec "$build/app/vexlot" --headless --autoplay "$@"
