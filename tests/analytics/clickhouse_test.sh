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

# Two loopback ports nothing listens on.
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$p") 2> /dev/null; then echo "$p"; return; fi
  done
}
http_port="$(free_port)"
tcp_port="$(free_port)"
while [ "$tcp_port" = "$http_port" ]; do tcp_port="$(free_port)"; done
mkdir -p "$dir/log" "$dir/data" "$dir/tmp" "$dir/user_files" "$dir/format_schemas"
sed -e "s|@DIR@|$dir|g" -e "s|@HTTP_PORT@|$http_port|" -e "s|@TCP_PORT@|$tcp_port|" \
  "$source_dir/tests/analytics/clickhouse/config.xml" > "$dir/config.xml"
cp "$source_dir/tests/analytics/clickhouse/users.xml" "$dir/users.xml"
(cd "$dir" && exec "$server" --config-file="$dir/config.xml" > "$dir/log/stdout.log" 2>&1) &
pid=$!

status=0
VEXLOT_CLICKHOUSE_URL="http://127.0.0.1:$http_port/" \
VEXLOT_CLICKHOUSE_SCHEMA="$source_dir/sdk/analytics/clickhouse/events.sql" \
  "$binary" --gtest_filter='ClickHouse*' --gtest_also_run_disabled_tests || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- clickhouse-server log"
  tail -n 40 "$dir/log/error.log" "$dir/log/stdout.log" 2> /dev/null || true
fi
exit "$status"
