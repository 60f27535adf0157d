#!/usr/bin/env bash
# The demo installation for the Windows window program under Wine: a fresh
# company holding only "APINFO.DAT" (build-win/demo/company), the company
# list of the installation (build-win/demo/install/USERDRV.INI, one company,
# "บริษัทตัวอย่าง จำกัด", its folder as Wine names it: drive Z:) and the demo
# sheet. Run directly, it builds the Windows programs and starts impvnd.exe
# there on the current display (or on the test display when there is none).
# Sourced, it only defines prepare_windows_demo.
# shellcheck shell=bash

# windows_path PATH: the Linux path as a Windows program under Wine sees it.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# prepare_windows_demo ROOT: makes the demo installation under ROOT (emptied first).
prepare_windows_demo() {
  local root=$1
  rm -rf "$root"
  mkdir -p "$root/company" "$root/install" "$root/appdata" "$root/temp"
  head -c 1487 /dev/zero >"$root/company/APINFO.DAT"
  cp demo/vendors.csv "$root/"
  printf '\xba\xc3\xd4\xc9\xd1\xb7\xb5\xd1\xc7\xcd\xc2\xe8\xd2\xa7 \xa8\xd3\xa1\xd1\xb4;%s\r\n' \
    "$(windows_path "$root/company")" >"$root/install/USERDRV.INI"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cd "$(dirname "$0")/.."
  ./scripts/build-windows.sh
  demo="$PWD/build-win/demo"
  prepare_windows_demo "$demo"
  user_display=${DISPLAY:-}
  source scripts/wine-env.sh
  start_wine
  [ -n "$user_display" ] && export DISPLAY=$user_display
  echo "== impvnd.exe in $demo/install (pick the company, then the sheet $demo/vendors.csv)"
  cd "$demo/install"
  APPDATA="$(windows_path "$demo/appdata")" TEMP="$(windows_path "$demo/temp")" \
    wine "$OLDPWD/build-win/bin/impvnd.exe"
  stop_wine
fi
