#!/usr/bin/env bash
# Soak form of the kill test: ROUNDS imports killed with SIGKILL at random
# moments, one after another on one company; after each, the next run works
# or reports the engine's code 10010 for a fileblock left with its in-use
# mark, and no file is ever silently wrong. SEED (default 4242) makes a run
# repeatable; the test prints the one it used.
#
#   tests/soak/kill_import.sh ROUNDS [SEED]
set -euo pipefail
if [[ $# -lt 1 || $# -gt 2 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 ROUNDS [SEED]" >&2
  exit 2
fi
source "$(dirname "$0")/soak_build.sh"
IMPVND_KILL_ROUNDS=$1 IMPVND_KILL_SEED=${2:-4242} "$reliability_test" --gtest_filter='KillImportTest.*'
