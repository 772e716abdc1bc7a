#!/usr/bin/env bash
# Audits the built page (build/web/) with Lighthouse in headless Chromium: the page served on
# 127.0.0.1 (a free port), a phone's profile, and the performance, accessibility and best
# practices scores printed against their targets. The reports (HTML and JSON) go to
# build/lighthouse/; Lighthouse itself is installed there from npm the first time.
#
#   scripts/lighthouse.sh [--no-build] [--page DIR]    exit status 1 when a score is under its target
#
# --page audits another build of the page (say, the previous one beside this one; implies
# --no-build); its reports go to build/lighthouse/ all the same.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=1
page="$root/build/web"
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --page)
      [ -d "${2:-}" ] || { echo "lighthouse.sh: --page needs a folder" >&2; exit 2; }
      page="$(cd "$2" && pwd)"; build=0; shift ;;
    *) echo "lighthouse.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
out="$root/build/lighthouse"
version=12.2.3  # the last that runs on Debian 12's Node 18
chromium="$(command -v chromium || echo /usr/bin/chromium)"
[ -x "$chromium" ] || { echo "lighthouse.sh: no Chromium (VEXLOT_WITH_BROWSER=1 scripts/install-deps.sh installs it)" >&2; exit 1; }
if ! command -v npm > /dev/null; then
  echo "lighthouse.sh: installing Debian's npm"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi

[ "$build" = 1 ] && "$root/scripts/web.sh"
mkdir -p "$out"
if [ ! -x "$out/node_modules/.bin/lighthouse" ] || ! grep -q "\"version\": \"$version\"" "$out/node_modules/lighthouse/package.json"; then
  echo "lighthouse.sh: installing lighthouse@$version into $out"
  (cd "$out" && npm i -E --no-audit --no-fund --silent "lighthouse@$version")
fi

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
VEXLOT_SERVE_QUIET=1 python3 "$root/scripts/web_serve.py" --root "$page" --port "$port" > /dev/null &
server=$!
profile="$(mktemp -d)"
trap 'kill "$server" 2> /dev/null || true; rm -rf "$profile"' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/', timeout=1)" 2> /dev/null && break
  sleep 0.1
done

flags="--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader --ignore-gpu-blocklist --mute-audio"
flags+=" --no-first-run --disable-background-networking --disable-component-update --disable-sync --user-data-dir=$profile"
CHROME_PATH="$chromium" "$out/node_modules/.bin/lighthouse" "http://127.0.0.1:$port/" --quiet \
  --chrome-flags="$flags" --only-categories=performance,accessibility,best-practices \
  --output=json --output=html --output-path="$out/report" > /dev/null

python3 - "$out/report.report.json" << 'EOF'
import json
import sys

report = json.load(open(sys.argv[1]))
targets = {"performance": 90, "accessibility": 90, "best-practices": 95}
low = []
for key, target in targets.items():
    score = round(report["categories"][key]["score"] * 100)
    print(f"lighthouse: {report['categories'][key]['title']}: {score} (target {target})")
    if score < target:
        low.append(key)
for key in ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "cumulative-layout-shift", "speed-index"):
    audit = report["audits"][key]
    print(f"lighthouse:   {audit['title']}: {audit.get('displayValue', '')}")
failed = [a for a in report["audits"].values() if a.get("score") is not None and a["score"] < 1 and a.get("scoreDisplayMode") in ("binary", "metricSavings")]
for a in failed:
    print(f"lighthouse:   not passed: {a['id']}: {a['title']}")
print(f"lighthouse: report in {sys.argv[1].replace('.report.json', '.report.html')}")
sys.exit(1 if low else 0)
EOF
