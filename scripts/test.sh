#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the Windows programs are cross-built (build-win/), so that the Linux
#      tests can run them beside the Linux ones under Wine;
#   2. the Linux build (build/) and all its tests;
#   3. everything but the windows again with AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-asan/), all those tests once more;
#   4. the Windows test programs under Wine (build-win/).
# IMPVND_SKIP_WINDOWS=1 leaves out 1 and 4 for a quick local run (never in CI).
# Each leg's time (its build and its tests apart) is printed at the end.
# Every test case has a time limit (tests/CMakeLists.txt; --timeout below
# stands for any that would name none), so a hang ends as a failure that
# names the case. The script may be run again and again in one checkout
# (scripts/wine-env.sh starts Wine's services itself each time).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages

jobs=$(nproc)
windows=1
[ "${IMPVND_SKIP_WINDOWS:-0}" = "1" ] && windows=0
timings=()
leg_start=$SECONDS
leg_done() {
  timings+=("$1: $((SECONDS - leg_start)) s")
  leg_start=$SECONDS
}
report_timings() {
  local t
  for t in "${timings[@]}"; do echo "leg $t"; done
}

if ((windows)); then
  ./scripts/build-windows.sh
  source scripts/wine-env.sh
  # Only the Wine programs see the Thai locale; the Linux tests keep theirs.
  unset LC_ALL LANG
  start_wine
  trap 'stop_wine; report_timings' EXIT
  leg_done "windows build"
else
  trap report_timings EXIT
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
leg_done "linux build"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
leg_done "linux tests"

# Line tables only (-g1): the sanitizers' reports still name file and line of
# every frame, and each compile takes some 15% less processor time.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DIMPVND_SANITIZE=ON -DIMPVND_WITH_QT=OFF
cmake --build build-asan -j "$jobs"
leg_done "sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
leg_done "sanitizer tests"

if ((windows)); then
  # The display started with Wine must still answer: without it every window
  # test would wait out its time limit.
  display_answers "$DISPLAY" || { echo "the X display $DISPLAY of the Windows tests no longer answers" >&2; exit 1; }
  LANG=th_TH.UTF-8 LC_ALL=th_TH.UTF-8 ctest --test-dir build-win --output-on-failure -j "$jobs" --timeout 900
  leg_done "windows tests"
fi
