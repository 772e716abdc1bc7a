#!/usr/bin/env bash
# A two-shard ClickHouse cluster on loopback for the studio's tables: two plain clickhouse-server
# processes from Debian, each a shard with the tables of sdk/analytics/clickhouse/events.sql (in
# the database vexlot_shard) and the Distributed tables of cluster.sql over both (vexlot.events,
# vexlot.ad_revenue, placed by install id). Every file lives in DIR.
#
#   clickhouse-cluster.sh start DIR         start both nodes (installs clickhouse-server when missing);
#                                           prints the nodes' HTTP addresses, one a line (also in DIR/urls)
#   clickhouse-cluster.sh stop DIR          stop both nodes (their files stay in DIR)
#   clickhouse-cluster.sh kill DIR N        kill node N (1 or 2) at once, as a crash would
#   clickhouse-cluster.sh start-node DIR N  start node N again, on its ports, with its data
#
# The game uploads to either node: --analytics-endpoint "$(head -n 1 DIR/urls)".
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
schema_dir="$here/sdk/analytics/clickhouse"

usage() { echo "usage: $0 start|stop DIR | kill|start-node DIR 1|2" >&2; exit 64; }
[ $# -ge 2 ] || usage
cmd="$1"
dir="$2"

server_binary() {
  if ! command -v clickhouse-server > /dev/null && [ ! -x /usr/sbin/clickhouse-server ]; then
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clickhouse-server > /dev/null
  fi
  command -v clickhouse-server || echo /usr/sbin/clickhouse-server
}

# A loopback port nothing listens on and not handed out already.
taken=" "
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    case "$taken" in *" $p "*) continue ;; esac
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$p") 2> /dev/null; then taken="$taken$p "; echo "$p"; return; fi
  done
}

# One statement to a node's HTTP interface; fails with the server's answer on stderr.
post() {
  local url="$1" sql="$2" out status
  out="$(mktemp)"
  status="$(curl -sS -o "$out" -w '%{http_code}' --max-time 60 --data-binary "$sql" "$url")" || { rm -f "$out"; return 1; }
  if [ "$status" != 200 ]; then
    echo "$sql" >&2
    cat "$out" >&2
    rm -f "$out"
    return 1
  fi
  cat "$out"
  rm -f "$out"
}

# The statements of a schema file, one a line (comments dropped, ";" at a line's end ends one).
statements() {
  grep -v '^--' "$1" | tr '\n' ' ' | sed 's/; */;\n/g' | sed '/^ *$/d'
}

answers() { [ "$(curl -s --max-time 2 "$1?query=SELECT%201" 2> /dev/null)" = 1 ]; }

node_url() { echo "http://127.0.0.1:$(cat "$dir/node$1/http_port")/"; }

# Starts node N from its written config and waits until it answers (false when it stopped).
launch() {
  local n="$1" node="$dir/node$1" server i pid
  server="$(server_binary)"
  (cd "$node" && exec setsid "$server" --config-file="$node/config.xml" >> "$node/log/stdout.log" 2>&1 < /dev/null) &
  pid=$!
  echo "$pid" > "$node/pid"
  for i in $(seq 600); do
    if ! kill -0 "$pid" 2> /dev/null; then
      wait "$pid" 2> /dev/null || true
      rm -f "$node/pid"
      return 1
    fi
    if answers "$(node_url "$n")"; then return 0; fi
    sleep 0.1
  done
  echo "node $n did not answer within a minute" >&2
  return 1
}

stop_node() {
  local node="$dir/node$1" pid i
  [ -f "$node/pid" ] || return 0
  pid="$(cat "$node/pid")"
  kill "-$2" "$pid" 2> /dev/null || true
  for i in $(seq 300); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2> /dev/null || true
  rm -f "$node/pid"
}

write_configs() {
  local n
  for n in 1 2; do
    mkdir -p "$dir/node$n/log" "$dir/node$n/data" "$dir/node$n/tmp" "$dir/node$n/user_files" "$dir/node$n/format_schemas"
    free_port > "$dir/node$n/http_port"
    free_port > "$dir/node$n/tcp_port"
    cp "$schema_dir/users.xml" "$dir/node$n/users.xml"
  done
  for n in 1 2; do
    sed -e "s|@DIR@|$dir/node$n|g" -e "s|@HTTP_PORT@|$(cat "$dir/node$n/http_port")|" \
      -e "s|@TCP_PORT@|$(cat "$dir/node$n/tcp_port")|" -e "s|@SHARD1_TCP@|$(cat "$dir/node1/tcp_port")|" \
      -e "s|@SHARD2_TCP@|$(cat "$dir/node2/tcp_port")|" "$schema_dir/node.xml" > "$dir/node$n/config.xml"
  done
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    if [ -f "$dir/node1/pid" ] || [ -f "$dir/node2/pid" ]; then echo "a cluster already runs in $dir" >&2; exit 1; fi
    # A port found free can be taken before the server binds it: the node stops, and new ports
    # are tried.
    for attempt in 1 2 3 4 5; do
      write_configs
      if launch 1 && launch 2; then break; fi
      stop_node 1 TERM
      stop_node 2 TERM
      if [ "$attempt" = 5 ]; then echo "the cluster did not start: $(tail -n 2 "$dir"/node*/log/error.log 2> /dev/null)" >&2; exit 1; fi
    done
    for n in 1 2; do
      url="$(node_url "$n")"
      # The shard's tables: events.sql in the database vexlot_shard.
      while IFS= read -r st; do post "$url" "$st" > /dev/null; done < <(statements "$schema_dir/events.sql" | sed 's/vexlot\./vexlot_shard./g; s/DATABASE IF NOT EXISTS vexlot;/DATABASE IF NOT EXISTS vexlot_shard;/')
      while IFS= read -r st; do post "$url" "$st" > /dev/null; done < <(statements "$schema_dir/cluster.sql")
    done
    { node_url 1; node_url 2; } | tee "$dir/urls"
    ;;
  stop)
    [ -d "$dir" ] || exit 0
    stop_node 1 TERM
    stop_node 2 TERM
    ;;
  kill)
    [ $# -eq 3 ] && { [ "$3" = 1 ] || [ "$3" = 2 ]; } || usage
    stop_node "$3" KILL
    ;;
  start-node)
    [ $# -eq 3 ] && { [ "$3" = 1 ] || [ "$3" = 2 ]; } || usage
    dir="$(cd "$dir" && pwd)"
    [ -f "$dir/node$3/pid" ] && { echo "node $3 runs already" >&2; exit 1; }
    launch "$3"
    ;;
  *) usage ;;
esac
