#!/usr/bin/env bash
# The launch-scale run: a throwaway two-shard ClickHouse cluster on loopback, PLAYERS simulated
# players over DAYS days after their install (the release build's game, headless, one data folder
# each, half uploading to each node), the row-for-row check, the designer's report from the
# cluster and, when Chromium is installed, a screenshot of it.
#   scripts/fleet.sh [PLAYERS [DAYS [JOBS]]]     (default 1000 players, 7 days, the cores)
# Everything goes to build/fleet/ (report.html, report.png, fleet.out); the cluster is stopped at
# the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
players="${1:-1000}"
days="${2:-7}"
jobs="${3:-$(nproc)}"
out="$root/build/fleet"
tool="$root/build/release/app/levels/vexlot-levels"
game="$root/build/release/app/vexlot"
[ -x "$tool" ] && [ -x "$game" ] || { echo "build the release tree first (scripts/play.sh or README)" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d /tmp/vexlot-fleet-XXXXXX)"
cleanup() {
  "$root/scripts/clickhouse-cluster.sh" stop "$work/cluster" || true
  rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/clickhouse-cluster.sh" start "$work/cluster" > /dev/null
node1="$(sed -n 1p "$work/cluster/urls")"
node2="$(sed -n 2p "$work/cluster/urls")"

start=$(date +%s.%N)
status=0
"$tool" fleet --players "$players" --days "$days" --seed 26 --clickhouse "$node1" --clickhouse "$node2" --jobs "$jobs" \
  --game "$game" --dir "$work/players" | tee "$out/fleet.out" || status=$?
echo "wall time: $(echo "$(date +%s.%N) - $start" | bc) s" | tee -a "$out/fleet.out"
for url in "$node1" "$node2"; do
  echo "shard $url: $(curl -sS --data-binary "SELECT count() FROM vexlot_shard.events" "$url") event rows, $(curl -sS --data-binary "SELECT count() FROM vexlot_shard.ad_revenue" "$url") revenue rows" | tee -a "$out/fleet.out"
done
"$tool" report --clickhouse "$node1" --out "$out/report.html"
browser="$(command -v chromium || true)"
if [ -n "$browser" ]; then
  "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1300,2000 --screenshot="$out/report.png" \
    "file://$out/report.html" 2> /dev/null || echo "no screenshot: chromium failed" >&2
fi
exit "$status"
