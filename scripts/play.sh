#!/usr/bin/env bash
# Sets up, builds and plays Vexlot: a window when a display exists, otherwise a headless autoplay.
# Extra arguments go to the game (see `build/release/app/vexlot --help`).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLOT_TESTS=OFF -DVEXLOT_BENCH=OFF > /dev/null
cmake --build "$build" --target vexlot vexlot-levels 2>/dev/null || cmake --build "$build" --target vexlot
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/vexlot" "$@"
else
  echo "No display found: playing headless."
  if "$build/app/vexlot" --help | grep -q -- --autoplay; then
    exec "$build/app/vexlot" --headless --autoplay "$@"
  fi
  exec "$build/app/vexlot" --headless "$@"
fi
