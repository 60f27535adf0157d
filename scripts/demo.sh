#!/usr/bin/env bash
# Installs what is missing, builds the programs the demo runs (impvnd-cli,
# fbcheck and, with Qt, the window program impvnd; not the tests) and runs the
# program's main job on the demo installation: a fresh company holding only
# "APINFO.DAT" (build/demo/company) gets the vendors of demo/vendors.csv, a
# sheet in code page 874 with Thai names, a repeated code, an empty code and
# one that is too long. Prints what the import did and the vendors stored,
# then, when a display is available, starts the window program on the same
# installation.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
echo "== checking the packages the build needs (installed when missing)"
source scripts/packages.sh
ensure_packages
echo "== configuring build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
programs=(impvnd-cli fbcheck)
# The window program is built only where Qt 6 was found.
ninja -C build -t query impvnd >/dev/null 2>&1 && programs+=(impvnd)
echo "== building ${programs[*]} (a first build compiles for some minutes; later ones take seconds)"
cmake --build build -j "$(nproc)" --target "${programs[@]}"
echo "== built in $((SECONDS - started)) s"
echo

demo="$PWD/build/demo"
rm -rf "$demo"
mkdir -p "$demo/company" "$demo/install" "$demo/appdata" "$demo/temp"
head -c 1487 /dev/zero >"$demo/company/APINFO.DAT"   # the AP information file of a new company
cp demo/vendors.csv "$demo/"
# The installation's company list: one company, "บริษัทตัวอย่าง จำกัด", in code page 874.
printf '\xba\xc3\xd4\xc9\xd1\xb7\xb5\xd1\xc7\xcd\xc2\xe8\xd2\xa7 \xa8\xd3\xa1\xd1\xb4;%s\r\n' "$demo/company" \
  >"$demo/install/USERDRV.INI"
export APPDATA="$demo/appdata" TEMP="$demo/temp"

echo "== importing: impvnd-cli import build/demo/company build/demo/vendors.csv"
(cd "$demo/install" && "$OLDPWD/build/bin/impvnd-cli" import "$demo/company" "$demo/vendors.csv") || true
echo
echo "== vendors by code (fbcheck --keys APFILE01 1)"
build/bin/fbcheck --keys "$demo/company/APFILE01" 1
echo
echo "== vendors by name (fbcheck --keys APFILE01 2)"
build/bin/fbcheck --keys "$demo/company/APFILE01" 2
echo
build/bin/fbcheck "$demo/company/APFILE01"

if [ -x build/bin/impvnd ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo
  echo "== starting the window program on the demo installation (pick the company, then a sheet)"
  cd "$demo/install" && exec "$OLDPWD/build/bin/impvnd"
else
  echo
  echo "The window program is build/bin/impvnd; with a display, run it from $demo/install"
  echo "(APPDATA=$demo/appdata TEMP=$demo/temp) to pick the demo company and import a sheet."
fi
