#!/usr/bin/env bash
# Takes the pictures in docs/screens/windows/: every window of impvnd.exe
# under Wine on an Xvfb display with a window manager (openbox), each window
# cut out of the screen with a margin; the company dialogs' own pictures are
# taken by scripts/windows-company-screens.sh, run at the end. The Windows
# programs are built first.
#
# build-win/tests/impvnd_screens_driver.exe walks the program through its
# windows on the demo installation (a sheet large enough for the wait window
# to stay up, a refused sheet, a left-over repair file, a held single-run
# guard, a sheet held by another program, a column-12 stop, the vendor file's
# lock held by another workstation and answered No, a vendor file left marked
# and repaired from the box, an import that meets a damaged vendor index and
# repairs it from the box) and stops at each one until its picture has been
# taken.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages imagemagick
./scripts/build-windows.sh >/dev/null
source scripts/wine-env.sh
source scripts/windows-demo.sh
# Always the display of our own: a desktop's windows must not get in the way.
unset DISPLAY
start_wine
trap stop_wine EXIT

root="$PWD/build-win/screens"
out="$PWD/docs/screens/windows"
prepare_windows_demo "$root"
mkdir -p "$out"
# Two sheets of 100,000 vendors: the wait window and its bar stay up long
# enough for the question after Alt+F4, and for Esc ("Cancel").
awk -v header="$(head -n 1 demo/vendors.csv)" \
  'BEGIN { print header; for (i = 1; i <= 100000; i++) printf "W%06d,Vendor %d,,,,,,1,,,,,0,,\r\n", i, i }' \
  >"$root/large.csv"
awk -v header="$(head -n 1 demo/vendors.csv)" \
  'BEGIN { print header; for (i = 1; i <= 100000; i++) printf "X%06d,Vendor %d,,,,,,1,,,,,0,,\r\n", i, i }' \
  >"$root/more.csv"
printf 'a,b,c,d,e,f,g,h,i,j,k\r\n1,2,3,4,5,6,7,8,9,10,11\r\n' >"$root/narrow.csv"
# A sheet that stops at column 12 of its third line.
{
  head -n 1 demo/vendors.csv
  printf 'T901,Stop one,,,,,,1,,,,,1,,\r\nT902,Stop two,,,,,,1,,,,,abc,,\r\nT903,Stop three,,,,,,1,,,,,0,,\r\n'
} >"$root/stop.csv"
# Codes below every stored one, then above: the import meets the damaged page.
{
  head -n 1 demo/vendors.csv
  printf 'A0001,First,,,,,,1,,,,,0,,\r\nA0002,Second,,,,,,1,,,,,0,,\r\nA0003,Third,,,,,,1,,,,,0,,\r\n'
  printf 'ZZ001,Fourth,,,,,,1,,,,,0,,\r\nZZ002,Fifth,,,,,,1,,,,,0,,\r\n'
} >"$root/damage.csv"

export APPDATA TEMP
APPDATA="$(windows_path "$root/appdata")"
TEMP="$(windows_path "$root/temp")"
margin=8
coproc DRIVER {
  wine build-win/tests/impvnd_screens_driver.exe "$(windows_path "$PWD/build-win/bin/impvnd.exe")" \
    "$(windows_path "$root/install")" "$(windows_path "$root/company")" \
    "$(windows_path "$root/large.csv")" "$(windows_path "$root/narrow.csv")" "$(windows_path "$root/stop.csv")" \
    "$(windows_path "$root/damage.csv")" "$(windows_path "$root/more.csv")" 2>&1
}
taken=0
while IFS=$' \r' read -r word name left top width height _ <&"${DRIVER[0]}"; do
  case "$word" in
    shot)
      left=$((left - margin < 0 ? 0 : left - margin))
      top=$((top - margin < 0 ? 0 : top - margin))
      width=$((width + 2 * margin))
      height=$((height + 2 * margin))
      import -window root -crop "${width}x${height}+${left}+${top}" +repage "$out/$name.png"
      echo "took $out/$name.png"
      taken=$((taken + 1))
      echo go >&"${DRIVER[1]}"
      ;;
    done) break ;;
    *) echo "driver: $word $name $left $top $width $height" ;;
  esac
done
wait "$DRIVER_PID" || { echo "the screens driver failed after $taken pictures" >&2; exit 1; }
echo "$taken pictures in $out"
stop_wine
trap - EXIT
./scripts/windows-company-screens.sh "$out"
