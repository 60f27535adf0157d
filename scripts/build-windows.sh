#!/usr/bin/env bash
# Builds the Windows programs (impvnd.exe with its Win32 windows,
# impvnd-cli.exe, fbcheck.exe and the test programs) with the MinGW-w64 cross
# compiler into build-win/, and the installation zip build-win/
# impvnd-<version>-windows.zip, installing what is missing. With --test it then runs
# the tests under Wine through ctest, the window tests on an Xvfb display.
#
# The Wine prefix lives in build-win/wine (made on first use, ~20 s). One
# wineserver is kept running for the whole test run, so that each program
# starts in well under a second instead of several, and stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${IMPVND_WINDOWS_PACKAGES[@]}"
ensure_thai_locale

run_tests=0
[ "${1:-}" = "--test" ] && run_tests=1

jobs=$(nproc)
# Optimised as the Linux build, but with line tables only (-g1) instead of
# full debug information: the programs in the zip are stripped and the tests
# run under Wine without a debugger, and full debug information made each
# compile take some 65% more processor time (a test file: 9.8 s against 5.1 s).
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DIMPVND_WITH_QT=OFF
cmake --build build-win -j "$jobs"
ls -l build-win/bin/impvnd.exe build-win/bin/impvnd-cli.exe build-win/bin/fbcheck.exe build-win/impvnd-*-windows.zip

((run_tests)) || exit 0

source scripts/wine-env.sh
start_wine
trap stop_wine EXIT
ctest --test-dir build-win --output-on-failure -j "$jobs" --timeout 900
