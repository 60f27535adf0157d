#!/usr/bin/env bash
# Soak form of the concurrent-import test: rounds of four importers and a
# reader on one company, each round with new codes and codes stored in the
# earlier rounds, until SECONDS have passed; every round is checked (every
# distinct upper-case code stored once, "vendors added" adding up to the
# vendors stored, every fileblock sound and unmarked, no failure).
#
#   tests/soak/concurrent_import.sh SECONDS
set -euo pipefail
if [[ $# -ne 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
source "$(dirname "$0")/soak_build.sh"
IMPVND_SOAK_SECONDS=$1 "$reliability_test" --gtest_filter='ConcurrentImportTest.*'
