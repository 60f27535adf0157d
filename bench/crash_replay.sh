#!/usr/bin/env bash
# The crash harness at a larger size: an import of 3,000 rows (150 of them
# codes stored in other letter case) into a company of 2,000 vendors, and the
# repair of that company left marked by a kill in the middle of the import.
# From the recorded writes it rebuilds the states a kill leaves (up to
# CRASH_KILLS of the changes, every one with 0) and CRASH_CUTS power-cut
# states per run, follows each through fbcheck, the import and the commands
# the refusals name (tests/reliability/crash_harness_test.cpp), and prints
# the counts of states and verdicts, then the findings by kind.
#
#   bench/crash_replay.sh                 # seed 31, about 10 minutes on 2 cores
#   CRASH_SEED=7 CRASH_KILLS=0 bench/crash_replay.sh
#   CRASH_KEEP=/tmp/states bench/crash_replay.sh   # keeps every state with a finding
#
# Findings are counted, not failed: the ctest case (ctest -L crash) is the
# one that fails on a finding it does not expect. Uses build/ (configured and
# built as the README says); builds the targets it needs there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target crash_harness_test impvnd-cli fbcheck reliability-recording-import >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
export IMPVND_CRASH_REPORT_ONLY=1
export IMPVND_CRASH_SEED=${CRASH_SEED:-31}
export IMPVND_CRASH_VENDORS=${CRASH_VENDORS:-2000}
export IMPVND_CRASH_ROWS=${CRASH_ROWS:-2850}
export IMPVND_CRASH_OTHER_CASE=${CRASH_OTHER_CASE:-150}
export IMPVND_CRASH_KILLS=${CRASH_KILLS:-250}
export IMPVND_CRASH_CUTS=${CRASH_CUTS:-150}
export IMPVND_CRASH_KEEP=${CRASH_KEEP:-}
start=$(date +%s)
"$build/tests/crash_harness_test" >"$log" 2>&1 || { cat "$log"; exit 1; }
echo "crash replay, seed $IMPVND_CRASH_SEED: $IMPVND_CRASH_VENDORS vendors, $IMPVND_CRASH_ROWS new rows +" \
     "$IMPVND_CRASH_OTHER_CASE in other letter case; $(( $(date +%s) - start )) s"
grep -E '^\[ (journal|start|figures|verdict|stale) ' "$log" | sed 's/^\[ [a-z]* *\] //'
echo "findings by run and kind (expected today / not expected):"
grep -E '^\[ (expected|finding) ' "$log" |
  sed -E 's/^\[ (expected|finding) *\] (import|repair) .*\): ([a-z ]+): .*/\2 \3 (\1)/' |
  sort | uniq -c | sed 's/(finding)/(NOT EXPECTED)/'
