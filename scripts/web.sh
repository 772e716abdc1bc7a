#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly + WebGL2) into build/web/: our page, the .js
# loader, the .wasm and the packed assets.
#
#   scripts/web.sh            install what is missing, build the libraries and the game
#   scripts/web.sh --serve    the same, then serve build/web/ on http://127.0.0.1:8080/
#   scripts/web.sh --serve --port 9000 [--no-build]
#
# The libraries the game links (SQLite, Bullet's collision part) are built for wasm from Debian's
# source packages, once, under build/web-deps/ (delete that folder to build them again).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
serve=0
build=1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1 ;;
    --no-build) build=0 ;;
    --port)
      [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "web.sh: --port needs a port number" >&2; exit 2; }
      port="$2"; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

jobs="${VEXLOT_JOBS:-$(nproc)}"
deps="$root/build/web-deps"
out="$root/build/web"
tree="$root/build/web-build"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
# Debian's emscripten finds its JavaScript optimizer's parser here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

install_packages() {
  local packages=(emscripten nodejs cmake ninja-build make gcc dpkg-dev tcl xz-utils python3
    nlohmann-json3-dev libglm-dev libcli11-dev libstb-dev fonts-dejavu-core python3-fonttools)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "web.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src entry; add one mirroring the system's deb entries when none exists.
ensure_sources() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then return 0; fi
  local list=/etc/apt/sources.list.d/debian.sources
  [ -f "$list" ] || { echo "web.sh: no deb-src entry and no $list to copy one from" >&2; exit 1; }
  echo "web.sh: adding a deb-src entry (/etc/apt/sources.list.d/vexlot-deb-src.sources)" >&2
  sed 's/^Types: deb$/Types: deb-src/' "$list" | $sudo tee /etc/apt/sources.list.d/vexlot-deb-src.sources > /dev/null
  $sudo apt-get update -qq >&2
}

# Unpacks Debian's source package $1 (patches applied) under $deps/src/ and prints its folder.
fetch_source() {
  local name="$1" dir
  mkdir -p "$deps/src"
  dir="$(find "$deps/src" -maxdepth 1 -type d -name "$name-*" | head -1)"
  if [ -z "$dir" ]; then
    ensure_sources
    (cd "$deps/src" && apt-get source -qq "$name" > /dev/null 2>&1) ||
      (cd "$deps/src" && apt-get source "$name" >&2)
    dir="$(find "$deps/src" -maxdepth 1 -type d -name "$name*" | head -1)"
  fi
  [ -n "$dir" ] || { echo "web.sh: cannot unpack the $name source package" >&2; exit 1; }
  echo "$dir"
}

# SQLite: the amalgamation is generated natively from the source tree, then compiled for wasm.
# No WAL (the browser's file system has no shared memory), no threads, no extensions; at start-up
# it calls the game's hook that hands every write on to the browser's storage (persist_web.cpp).
build_sqlite() {
  [ -f "$deps/prefix/lib/libsqlite3.a" ] && [ -f "$deps/sqlite-gen/.flags-2" ] && return 0
  local src gen
  src="$(fetch_source sqlite3)"
  gen="$deps/sqlite-gen"
  mkdir -p "$gen"
  if [ ! -f "$gen/sqlite3.c" ]; then
    (cd "$gen" && "$src/configure" --disable-tcl > /dev/null && make -j "$jobs" sqlite3.c > /dev/null)
  fi
  mkdir -p "$deps/prefix/lib" "$deps/prefix/include"
  emcc -O2 -c "$gen/sqlite3.c" -o "$gen/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_MAX_EXPR_DEPTH=0 -DSQLITE_OMIT_SHARED_CACHE \
    -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_USE_ALLOCA -DSQLITE_EXTRA_INIT=vexlot_sqlite_init
  rm -f "$deps/prefix/lib/libsqlite3.a"
  emar rcs "$deps/prefix/lib/libsqlite3.a" "$gen/sqlite3.o"
  touch "$gen/.flags-2"
  cp "$gen/sqlite3.h" "$gen/sqlite3ext.h" "$deps/prefix/include/"
}

# Bullet: only the collision library and the maths it stands on.
build_bullet() {
  [ -f "$deps/prefix/lib/libBulletCollision.a" ] && return 0
  local src
  src="$(fetch_source bullet)"
  emcmake cmake -S "$src" -B "$deps/bullet-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF > /dev/null
  cmake --build "$deps/bullet-build" -j "$jobs" --target BulletCollision LinearMath > /dev/null
  mkdir -p "$deps/prefix/lib" "$deps/prefix/include/bullet"
  find "$deps/bullet-build" \( -name libBulletCollision.a -o -name libLinearMath.a \) -exec cp {} "$deps/prefix/lib/" \;
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$deps/prefix/include/bullet/" \;)
}

# Header-only libraries come from their Debian packages; the wasm compiler sees only these
# folders, never the rest of /usr/include.
link_headers() {
  mkdir -p "$deps/prefix/include"
  local h
  for h in nlohmann glm CLI stb; do
    [ -e "$deps/prefix/include/$h" ] || ln -s "/usr/include/$h" "$deps/prefix/include/$h"
  done
  # This emscripten's C++ library has the coroutine support under std::experimental only. Written
  # only when it differs, so that the game's build does not start over each run.
  local coroutine="$deps/prefix/include/coroutine"
  cat > "$coroutine.new" << 'EOF2'
#pragma once
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::noop_coroutine_promise;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
EOF2
  if cmp -s "$coroutine.new" "$coroutine"; then rm "$coroutine.new"; else mv "$coroutine.new" "$coroutine"; fi
}

build_game() {
  emcmake cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLOT_TESTS=OFF -DVEXLOT_BENCH=OFF \
    -DVEXLOT_WEB_DEPS="$deps/prefix" -DVEXLOT_WEB_OUT="$out" > /dev/null
  cmake --build "$tree" -j "$jobs" --target vexlot_web
}

if [ "$build" = 1 ]; then
  install_packages
  build_sqlite
  build_bullet
  link_headers
  build_game
  echo "web.sh: built $out ($(du -sh "$out" | cut -f1))"
fi
if [ "$serve" = 1 ]; then
  exec python3 "$root/scripts/web_serve.py" --root "$out" --port "$port"
fi
