#!/usr/bin/env bash
# Renders the main screens into docs/screenshots/ (or $VEXLOT_SHOTS_OUT) from the replays in
# docs/replays/ (needs Xvfb).
# Usage: scripts/screenshots.sh [path/to/vexlot]
# Comparing two builds' screens: render each into its own folder and compare the PNGs byte for byte
# (the encoder is the same, so equal pixels give equal files):
#   VEXLOT_SHOTS_OUT=/tmp/a scripts/screenshots.sh old/vexlot; VEXLOT_SHOTS_OUT=/tmp/b scripts/screenshots.sh
#   for f in /tmp/a/*.png; do cmp -s "$f" "/tmp/b/${f##*/}" || echo "differs: ${f##*/}"; done
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$root/build/release/app/vexlot}"
out="${VEXLOT_SHOTS_OUT:-$root/docs/screenshots}"
mkdir -p "$out"
shot() {  # name, seconds, extra arguments...
  local name="$1" at="$2"
  shift 2
  local data
  data="$(mktemp -d)"
  if [ -n "${level:-}" ]; then  # a saved game at that level index, past the tutorial
    "$game" --headless --scene scenes/menu.json --seconds 0.1 --data-dir "$data" > /dev/null
    sqlite3 "$data/prefs.db" "INSERT OR REPLACE INTO prefs VALUES ('Level1', 0, $level, NULL), ('Level1_Unlocked', 0, $level, NULL), ('Tutorial', 0, 1, NULL);"
  fi
  xvfb-run -a -s "-screen 0 720x1280x24" "$game" --data-dir "$data" --screenshot "$out/$name.png" --at "$at" "$@"
  rm -rf "$data"
}
shot consent 1 --consent-geography other
shot consent_form 1 --consent-geography eea
shot splash 6 --consent-geography other --replay "$root/docs/replays/start_ok.json"
shot menu 1 --scene scenes/menu.json
shot privacy 2.5 --scene scenes/menu.json --replay "$root/docs/replays/privacy.json"
shot level_select 11 --scene scenes/menu.json --replay "$root/docs/replays/level_select.json"
shot level 1.5 --scene scenes/level.json
shot pause 2 --scene scenes/level.json --replay "$root/docs/replays/level_pause.json"
shot complete 16 --scene scenes/level.json --replay "$root/docs/replays/level_complete.json"
shot failed 19 --scene scenes/level.json --replay "$root/docs/replays/level_failed.json"
# Level 1 won for its coins, then level 2 from the level selection, and a hint bought.
shot hint 27.3 --scene scenes/level.json --replay "$root/docs/replays/level_hint.json"
# The densest level: every car's bent arrow shows where it goes, the lanes its road out.
level=34 shot routes 1.5 --scene scenes/level.json
# A blocked car tapped there runs into another: the spark where they met, the car hit lit up.
level=34 shot impact 1.18 --scene scenes/level.json --replay "$root/docs/replays/level_hit.json"
# The win moment: the complete panel rising in, coins flying into the coin bar.
shot win 10.9 --scene scenes/level.json --replay "$root/docs/replays/level_complete.json"
# The sandbox ad network's ads: the app-open ad at the start scene's hand-off, the menu's small
# banner, the medium rectangle of the loading screen before a level, a rewarded video.
shot ad_app_open 15 --consent-geography other --replay "$root/docs/replays/start_ok.json"
shot ad_banner 20 --consent-geography other --replay "$root/docs/replays/start_ok.json"
shot ad_rectangle 23.5 --consent-geography other --replay "$root/docs/replays/ads_rectangle.json"
shot ad_rewarded 28 --consent-geography other --replay "$root/docs/replays/ads_rewarded.json"
# The screens with their ads, through the start scene (which carries the ad manager): level 1 with
# its tutorial above the banner, the pause screen above it, the complete screen above the medium
# rectangle, level selection above the banner.
shot ads_level 28 --consent-geography other --replay "$root/docs/replays/ads_level.json"
shot ads_pause 30 --consent-geography other --replay "$root/docs/replays/ads_pause.json"
shot ads_complete 46 --consent-geography other --replay "$root/docs/replays/ads_complete.json"
shot ads_level_select 31 --consent-geography other --replay "$root/docs/replays/ads_level_select.json"
# A designer's top-down map of the hardest level, with its paths and exits.
"$(dirname "$game")/levels/vexlot-levels" render "$root/assets/levels/level_039.json" --out "$out/level_039_map.png"
