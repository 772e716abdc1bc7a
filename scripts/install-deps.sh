#!/usr/bin/env bash
# Installs the Debian packages Vexlot needs to build, test and play, when they are missing.
# Uses sudo when not run as root. With --missing, only prints the missing ones (space-separated).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libcurl4 libglm-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev
  libsdl2-dev libopenal-dev libstb-dev fonts-dejavu-core
  libgl1-mesa-dri xvfb xauth sqlite3
  clickhouse-server curl
)
if [ "${VEXLOT_WITH_FUZZ:-0}" = 1 ]; then packages+=(clang libclang-rt-14-dev); fi
# The browser build and its test in headless Chromium (scripts/web.sh adds what it needs itself).
if [ "${VEXLOT_WITH_BROWSER:-0}" = 1 ]; then packages+=(emscripten nodejs dpkg-dev chromium chromium-driver python3 python3-fonttools); fi
# libcurl4 above is what the game loads at its first request: the -dev package gives the headers only.
# The memory figures' heap profile (bench/memory_bench.py).
if [ "${VEXLOT_WITH_HEAPTRACK:-0}" = 1 ]; then packages+=(heaptrack); fi
# The check that nothing connects beyond this machine (scripts/check_loopback_only.sh).
if [ "${VEXLOT_WITH_STRACE:-0}" = 1 ]; then packages+=(strace util-linux); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if [ "${1:-}" = --missing ]; then
  echo "${missing[*]}"
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
