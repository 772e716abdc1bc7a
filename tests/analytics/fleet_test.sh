#!/usr/bin/env bash
# A fleet of simulated players into a throwaway two-shard ClickHouse cluster on loopback
# (scripts/clickhouse-cluster.sh, every file in a temporary folder, stopped afterwards):
#   1. 50 players over 2 days after their install (short sessions: at most 2 levels), half
#      uploading to each node; every install's
#      store and the cluster agree row for row (the fleet checks and fails otherwise);
#   2. 16 more players while shard 2 is killed after day 0 and started again after day 1: the
#      game's retries and the deduplication still leave nothing lost and nothing counted twice;
#   3. the designer's report rendered from the cluster and from one store.
#   fleet_test.sh LEVEL_TOOL GAME SOURCE_DIR
set -euo pipefail
tool="$1"
game="$2"
source_dir="$3"
cluster="$source_dir/scripts/clickhouse-cluster.sh"

dir="$(mktemp -d /tmp/vexlot-fleet-test-XXXXXX)"
cleanup() {
  "$cluster" stop "$dir/cluster" || true
  rm -rf "$dir"
}
trap cleanup EXIT

# The tool talks to loopback servers only, whatever the flag says.
if "$tool" fleet --players 1 --days 0 --clickhouse http://192.0.2.1:8123/ --game "$game" --dir "$dir/refused" 2> "$dir/refused.err"; then
  fail "a fleet was started against an address off this machine"
fi
grep -q "loopback" "$dir/refused.err" || fail "the refusal does not say why"
[ ! -e "$dir/refused/player-0001/analytics.db" ] || fail "a refused fleet played"

"$cluster" start "$dir/cluster" > /dev/null
node1="$(sed -n 1p "$dir/cluster/urls")"
node2="$(sed -n 2p "$dir/cluster/urls")"
jobs="$(nproc)"
[ "$jobs" -gt 4 ] && jobs=4

fail() { echo "FAILED: $*" >&2; exit 1; }

# Prints the fleet's summary; the fleet's own exit status says whether every install agrees.
"$tool" fleet --players 50 --days 2 --levels 2 --seed 26 --clickhouse "$node1" --clickhouse "$node2" --jobs "$jobs" --game "$game" \
  --dir "$dir/fleet1" 2> "$dir/fleet1.err" > "$dir/fleet1.out" || { cat "$dir/fleet1.err" "$dir/fleet1.out"; fail "50 players: stores and cluster disagree"; }
cat "$dir/fleet1.out"
grep -q "50 installs, 0 disagree" "$dir/fleet1.out" || fail "50 players: not 50 installs in agreement"
# The games reported their levels: a level started and completed is three events at least.
events="$(sed -n 's/.*stores: \([0-9]*\) events.*/\1/p' "$dir/fleet1.out")"
[ "${events:-0}" -ge 150 ] || fail "50 players stored only ${events:-no} events"
# Both shards hold rows: the Distributed tables placed installs on each.
for url in "$node1" "$node2"; do
  n="$(curl -sS --data-binary "SELECT count() FROM vexlot_shard.events" "$url")"
  [ "$n" -gt 0 ] || fail "a shard holds no rows"
done

"$tool" fleet --players 16 --days 2 --levels 2 --seed 27 --clickhouse "$node1" --clickhouse "$node2" --jobs "$jobs" --game "$game" \
  --dir "$dir/fleet2" \
  --after-day "case \$VEXLOT_FLEET_DAY in 0) '$cluster' kill '$dir/cluster' 2 ;; 1) curl -s --max-time 2 '$node2' > /dev/null || touch '$dir/was-down'; '$cluster' start-node '$dir/cluster' 2 ;; esac" \
  2> "$dir/fleet2.err" > "$dir/fleet2.out" || { cat "$dir/fleet2.err" "$dir/fleet2.out"; fail "shard killed part-way: stores and cluster disagree"; }
cat "$dir/fleet2.out"
grep -q "16 installs, 0 disagree" "$dir/fleet2.out" || fail "shard killed part-way: not 16 installs in agreement"
[ -f "$dir/was-down" ] || fail "shard 2 still answered on day 1: the kill did not bite"

"$tool" report --clickhouse "$node1" --out "$dir/report.html" | grep -q ": 66 players" || fail "the report does not count 66 players"
grep -q "<svg" "$dir/report.html" || fail "the report has no chart"
grep -q "day-1 retention" "$dir/report.html" || fail "the report has no retention"
if grep -q "<script\|src=\"http\|href=\"http" "$dir/report.html"; then fail "the report loads something"; fi
"$tool" report --data-dir "$dir/fleet1/player-0001" --out "$dir/one.html" | grep -q ": 1 players" || fail "the report of one store"
echo "fleet test: passed"
