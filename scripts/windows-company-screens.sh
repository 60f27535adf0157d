#!/usr/bin/env bash
# Pictures of the Win32 company selection dialog, its context menu and its
# edit, search and template dialogs, for docs/screens/windows/ (or the folder
# given). build-win/tests/company_win32_screens.exe shows each window under
# Wine on the test display (Xvfb with a window manager) and names it on its
# standard output; this script takes it from the X display, with its frame.
# Needs the Windows build (scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages xvfb openbox xdotool imagemagick fonts-thai-tlwg

out=${1:-docs/screens/windows}
mkdir -p "$out"
rm -f "$out"/company.png "$out"/company_*.png
source scripts/wine-env.sh
start_wine
trap stop_wine EXIT

# One line a window: name left top width height caption.
wine build-win/tests/company_win32_screens.exe "$(winepath -w "$(realpath "$out")")" |
  while read -r name left top width height caption; do
    caption=${caption%$'\r'}
    id=""
    if [ -n "$caption" ]; then
      id="$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | tail -n 1 || true)"
    fi
    if [ -n "$id" ]; then
      import -window "$id" -frame "$out/.$name.png"
    else
      import -window root -crop "${width}x${height}+${left}+${top}" +repage "$out/.$name.png"
    fi
    # The program goes on once the picture is there: whole, never half written.
    mv "$out/.$name.png" "$out/$name.png"
    echo "$out/$name.png"
  done
