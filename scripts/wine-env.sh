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

# The window program's tests draw on an X display of their own (Xvfb), so
# that they neither need nor disturb a desktop.
IMPVND_WINE_DISPLAY=${IMPVND_WINE_DISPLAY:-:73}

# start_wine: makes the prefix when missing, leaves a persistent server up
# with the prefix's services running, links Tahoma to a Thai face and starts
# the X display.
#
# The services (services.exe, winedevice.exe, plugplay.exe, svchost.exe) are
# started by the first Wine program on a server and live as long as the
# server, which here is the whole test run; they inherit that program's
# standard error. Started by a test's program, they would hold ctest's output
# pipe open and ctest would wait for its end for ever. So they are started
# here, every time, with their output sent nowhere: wineboot starts them (and
# returns once they run), and no later program starts them again.
start_wine() {
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "making the Wine prefix in $WINEPREFIX"
    wineboot --init </dev/null >/dev/null 2>&1 || wine wineboot --init </dev/null >/dev/null 2>&1
    wineserver -w  # the registry written out
  fi
  wineserver -p </dev/null >/dev/null 2>&1 || true  # already running: fine
  wineboot </dev/null >/dev/null 2>&1 || wine wineboot </dev/null >/dev/null 2>&1 || true
  link_thai_font
  start_display
}

# link_thai_font: Wine's Tahoma has no Thai letters; the system's font link
# (as a Thai workstation has it) draws them with Loma from fonts-thai-tlwg.
link_thai_font() {
  [ -f "$WINEPREFIX/.thai-font-linked" ] && return 0
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'Loma.ttf,Loma' /f >/dev/null 2>&1 && touch "$WINEPREFIX/.thai-font-linked" || true
}

# start_display: an Xvfb of our own on IMPVND_WINE_DISPLAY, unless one runs.
start_display() {
  export DISPLAY=$IMPVND_WINE_DISPLAY
  local number=${DISPLAY#:}
  if [ ! -e "/tmp/.X11-unix/X$number" ]; then
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    IMPVND_XVFB_PID=$!
    local tries=0
    while [ ! -e "/tmp/.X11-unix/X$number" ] && ((tries < 200)); do
      sleep 0.05
      tries=$((tries + 1))
    done
    # A window manager, as on a desktop: without one Wine waits about two
    # seconds for each window it hides to be withdrawn.
    if command -v openbox >/dev/null; then
      openbox >/dev/null 2>&1 &
      IMPVND_OPENBOX_PID=$!
    fi
  fi
}

# stop_wine: ends the server started by start_wine and with it every program
# of this prefix (the services too), waits until they are gone, and ends the
# display it started.
stop_wine() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  if [ -n "${IMPVND_OPENBOX_PID:-}" ]; then
    kill "$IMPVND_OPENBOX_PID" 2>/dev/null || true
    IMPVND_OPENBOX_PID=""
  fi
  if [ -n "${IMPVND_XVFB_PID:-}" ]; then
    kill "$IMPVND_XVFB_PID" 2>/dev/null || true
    IMPVND_XVFB_PID=""
  fi
}
