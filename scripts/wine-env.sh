# The Wine environment of the Windows test programs: a prefix of our own in
# build-win/, no debug chatter, the Thai locale (code page 874 as the ANSI code
# page), and one wineserver kept alive between the programs.
# shellcheck shell=bash
IMPVND_ROOT=${IMPVND_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX="$IMPVND_ROOT/build-win/wine"
export WINEDEBUG=-all
export WINEARCH=win64
export LANG=th_TH.UTF-8
export LC_ALL=th_TH.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# start_wine: makes the prefix when missing and leaves a persistent server up.
start_wine() {
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "making the Wine prefix in $WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || wine wineboot --init >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1
}

# stop_wine: ends the server started by start_wine (and with it this prefix's programs).
stop_wine() {
  wineserver -k 2>/dev/null || true
}
