#!/usr/bin/env bash
# Runs the ClickHouse tests of vexlot_analytics_tests against a throwaway clickhouse-server from
# Debian: installed when missing, started as an ordinary process on 127.0.0.1 with a config and
# every file of its own in a temporary folder, stopped and removed afterwards.
#   clickhouse_test.sh TEST_BINARY SOURCE_DIR
set -euo pipefail
binary="$1"
source_dir="$2"

if ! command -v clickhouse-server > /dev/null && [ ! -x /usr/sbin/clickhouse-server ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clickhouse-server > /dev/null
fi
server="$(command -v clickhouse-server || echo /usr/sbin/clickhouse-server)"

dir="$(mktemp -d /tmp/vexlot-clickhouse-XXXXXX)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

# A loopback port nothing listens on.
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$p") 2> /dev/null; then echo "$p"; return; fi
  done
}
# Answers "SELECT 1" on $1 with "1" within a few seconds: the server is up.
answers() {
  local line last=""
  exec 3<> "/dev/tcp/127.0.0.1/$1" || return 1
  printf 'GET /?query=SELECT%%201 HTTP/1.0\r\n\r\n' >&3
  while IFS= read -r -t 2 line <&3; do last="$line"; done
  exec 3<&-
  [ "${last%$'\r'}" = "1" ]
}

# Starts the server on two free ports and waits until it answers. A port found free can be taken
# by another program before the server binds it: the server then stops, and another pair is tried.
start_server() {
  local i
  http_port="$(free_port)"
  tcp_port="$(free_port)"
  while [ "$tcp_port" = "$http_port" ]; do tcp_port="$(free_port)"; done
  sed -e "s|@DIR@|$dir|g" -e "s|@HTTP_PORT@|$http_port|" -e "s|@TCP_PORT@|$tcp_port|" \
    "$source_dir/tests/analytics/clickhouse/config.xml" > "$dir/config.xml"
  (cd "$dir" && exec "$server" --config-file="$dir/config.xml" > "$dir/log/stdout.log" 2>&1) &
  pid=$!
  for i in $(seq 600); do
    if ! kill -0 "$pid" 2> /dev/null; then
      wait "$pid" 2> /dev/null || true
      pid=""
      return 1
    fi
    if answers "$http_port" 2> /dev/null; then return 0; fi
    sleep 0.1
  done
  return 0  # still starting: the tests wait on and say so
}

mkdir -p "$dir/log" "$dir/data" "$dir/tmp" "$dir/user_files" "$dir/format_schemas"
cp "$source_dir/sdk/analytics/clickhouse/users.xml" "$dir/users.xml"
for attempt in 1 2 3 4 5; do
  if start_server; then break; fi
  echo "clickhouse-server stopped at start (attempt $attempt): $(tail -n 1 "$dir/log/error.log" 2> /dev/null)" >&2
done

status=0
VEXLOT_CLICKHOUSE_URL="http://127.0.0.1:$http_port/" \
VEXLOT_CLICKHOUSE_SCHEMA="$source_dir/sdk/analytics/clickhouse/events.sql" \
  "$binary" --gtest_filter='ClickHouse*' --gtest_also_run_disabled_tests || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- clickhouse-server log"
  tail -n 40 "$dir/log/error.log" "$dir/log/stdout.log" 2> /dev/null || true
fi
exit "$status"
