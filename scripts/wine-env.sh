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
# that they neither need nor disturb a desktop. IMPVND_WINE_DISPLAY names a
# display to use instead (one that answers); by default Xvfb picks a free
# number itself.
IMPVND_WINE_DISPLAY=${IMPVND_WINE_DISPLAY:-}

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

# start_display: DISPLAY set to a display that answers: IMPVND_WINE_DISPLAY
# when given and alive, else an Xvfb of our own on a free number, with a
# window manager. A display is judged by asking it (xdpyinfo), never by its
# socket or lock file: those outlive a server that was killed (a session's
# processes end before CI runs on the same machine), and a test run on such a
# dead display meets nothing but windows that never show. Fails, saying why,
# when no display can be had.
start_display() {
  if [ -n "$IMPVND_WINE_DISPLAY" ] && display_answers "$IMPVND_WINE_DISPLAY"; then
    export DISPLAY=$IMPVND_WINE_DISPLAY
    return 0
  fi
  local number_file
  number_file=$(mktemp)
  if [ -n "$IMPVND_WINE_DISPLAY" ]; then
    echo "${IMPVND_WINE_DISPLAY#:}" >"$number_file"
    Xvfb "$IMPVND_WINE_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  else
    # -displayfd: the server takes the first free number (a stale lock of a
    # dead server is taken over) and writes it to the descriptor once it
    # accepts connections.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  fi
  IMPVND_XVFB_PID=$!
  local tries=0 number=""
  while ((tries < 400)); do
    number=$(tr -dc '0-9' <"$number_file")
    [ -n "$number" ] && display_answers ":$number" && break
    kill -0 "$IMPVND_XVFB_PID" 2>/dev/null || break
    sleep 0.05
    tries=$((tries + 1))
  done
  rm -f "$number_file"
  if [ -z "$number" ] || ! display_answers ":$number"; then
    echo "no X display for the Windows tests: Xvfb did not start (is the xvfb package installed?)" >&2
    return 1
  fi
  export DISPLAY=":$number"
  # A window manager, as on a desktop: without one Wine waits about two
  # seconds for each window it hides to be withdrawn.
  # The tests start once it manages the screen: a window manager that comes
  # while a window is up activates that window again, late.
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    IMPVND_OPENBOX_PID=$!
    tries=0
    while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && ((tries < 200)); do
      kill -0 "$IMPVND_OPENBOX_PID" 2>/dev/null || break
      sleep 0.05
      tries=$((tries + 1))
    done
  fi
}

# display_answers DISPLAY: true when an X server answers on DISPLAY.
display_answers() {
  xdpyinfo -display "$1" >/dev/null 2>&1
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
