#!/usr/bin/env bash
# Checks that the test suite and scripts/play.sh (a headless autoplay when no display is set)
# connect to nothing beyond this machine. Each runs under strace in a network namespace of its own
# (only a loopback interface: a connect elsewhere fails, but strace still shows it was tried), and
# every connect() is read back: an IPv4 address outside 127.0.0.0/8, an IPv6 address other than
# ::1 (or ::ffff:127.x) fails the check, naming the line.
#
#   scripts/check_loopback_only.sh [BUILD_DIR]   (default build/asan, already built; slow, so not
#                                                 part of scripts/test.sh)
# Needs root (or unprivileged user namespaces) for the namespace; without one it runs unconfined
# and still reads the connects.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/asan}"
VEXLOT_WITH_STRACE=1 "$root/scripts/install-deps.sh"
work="$(mktemp -d /tmp/vexlot-loopback-XXXXXX)"
trap 'rm -rf "$work"' EXIT

confine=(unshare --net)
[ "$(id -u)" = 0 ] || confine+=(--map-root-user)
if ! "${confine[@]}" true 2>/dev/null; then
  echo "check_loopback_only: no network namespace here; running unconfined"
  confine=()
fi

# Runs "$@" in the namespace with loopback up, tracing connect() of every process into $1.
traced() {
  local log="$1"
  shift
  "${confine[@]}" bash -c 'ip link set lo up 2>/dev/null || true; exec "$@"' _ \
    strace -f -qq -e trace=connect -o "$log" "$@"
}

# The connect() lines of a log that reach beyond loopback.
beyond() {
  grep -E 'connect\(' "$1" | grep -E 'AF_INET6?' | grep -vE 'inet_addr\("127\.|inet_pton\(AF_INET6, "(::1|::ffff:127\.[0-9.]+)"' || true
}

# LeakSanitizer cannot run under ptrace; leaks are the sanitizer pass's business, not this one's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

status=0
check() {
  local name="$1" log="$work/$1.strace"
  shift
  echo "check_loopback_only: $name"
  traced "$log" "$@" > "$work/$name.out" 2>&1 || echo "check_loopback_only: $name exited $? (its last lines follow; under strace timing-sensitive tests may fail)"
  tail -n 4 "$work/$name.out"
  local found
  found="$(beyond "$log")"
  if [ -n "$found" ]; then
    echo "check_loopback_only: $name connected beyond loopback:"
    echo "$found" | head -20
    status=1
  else
    echo "check_loopback_only: $name: $(grep -c 'connect(' "$log" || true) connects, all on this machine"
  fi
}

check ctest ctest --test-dir "$build" -j4 --timeout 600
# play.sh's build needs no network; the autoplay runs with its data in a temporary folder.
check play env -u DISPLAY -u WAYLAND_DISPLAY "$root/scripts/play.sh" --data-dir "$work/play-data"
exit $status
