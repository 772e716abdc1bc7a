#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors) and runs
# every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build/asan"
jobs="${VEXLOT_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXLOT_SANITIZE=ON -DVEXLOT_WERROR=ON -DVEXLOT_BENCH=OFF > /dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export ALSOFT_DRIVERS=null

# The code that crosses threads (web requests, work posted to the main thread, the SDKs'
# worker threads and the start scene that listens to the consent SDK) once more under ThreadSanitizer.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXLOT_TSAN=ON -DVEXLOT_WERROR=ON -DVEXLOT_BENCH=OFF > /dev/null
cmake --build "$tsan" -j "$jobs" --target vexlot_engine_tests vexlot_sdk_tests vexlot_services_tests vexlot_ads_tests vexlot_analytics_tests \
  vexlot_render_tests
# Without address randomisation where the system allows it: some kernels place mappings where
# ThreadSanitizer cannot run.
norandom=()
if setarch "$(uname -m)" -R true 2> /dev/null; then norandom=(setarch "$(uname -m)" -R); fi
TSAN_OPTIONS="halt_on_error=1" "${norandom[@]}" "$tsan/tests/vexlot_engine_tests" --gtest_filter='WebRequest*:Harness.*:MainThreadPort.*'
# The sandbox SDKs' worker threads (ad network, consent service), the start scene over them (the
# consent flow's answers crossing through GDPRS's port), and the ad manager under a storm of its
# events.
TSAN_OPTIONS="halt_on_error=1" "${norandom[@]}" "$tsan/tests/vexlot_sdk_tests"
TSAN_OPTIONS="halt_on_error=1" "${norandom[@]}" "$tsan/tests/vexlot_services_tests" --gtest_filter='StartTest.*:GdprsThreads.*:PrivacyTest.*'
TSAN_OPTIONS="halt_on_error=1" "${norandom[@]}" "$tsan/tests/vexlot_ads_tests" --gtest_filter='AdmobTest.*:FullScreenTest.*:AdRevenueTest.*'
# The analytics client's writer, uploader and check threads (the tests that fork are left out).
TSAN_OPTIONS="halt_on_error=1" "${norandom[@]}" "$tsan/tests/vexlot_analytics_tests" \
  --gtest_filter='Handlers*:Upload*:InstallId*:ClientTest.*-ClientTest.CommittedBatchesSurviveAKill:ClientTest.FullDisk*'
# The glyphs the window makes ahead on worker threads while it opens (no GL in them).
TSAN_OPTIONS="halt_on_error=1" "${norandom[@]}" "$tsan/tests/vexlot_render_tests" --gtest_filter='GlyphsAhead.*'

cd "$build"
run=(ctest --output-on-failure -j "$jobs" --timeout 600)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
  # Rendering tests need an X server; everything else ignores it.
  xvfb-run -a -s "-screen 0 720x1280x24" "${run[@]}"
else
  "${run[@]}"
fi

# The browser build, played in headless Chromium: whenever Chromium and its driver are installed
# (VEXLOT_WITH_BROWSER=1 makes install-deps.sh install them, with emscripten), or on request
# (VEXLOT_BROWSER_TEST=1, which fails without them); VEXLOT_BROWSER_TEST=0 leaves it out.
# Screenshots go to build/web-shots/. CI (.ci/run) installs and runs it.
browser_test="${VEXLOT_BROWSER_TEST:-}"
if [ -z "$browser_test" ]; then
  browser_test=0
  if command -v chromium > /dev/null && command -v chromedriver > /dev/null; then browser_test=1; fi
fi
if [ "$browser_test" = 1 ]; then
  VEXLOT_JOBS="$jobs" "$root/scripts/web.sh"
  python3 "$root/tests/web/browser_test.py" --page "$root/build/web" --levels-tool "$build/app/levels/vexlot-levels" \
    --shots "$root/build/web-shots"
fi
