#!/usr/bin/env bash
# Takes the pictures in docs/screens/ from the window program itself, under a
# virtual X server with a window manager (Xvfb and openbox), driven by keys
# as a user would (xdotool):
#   main_window.png     the main window with a sheet loaded
#   wait_window.png     the wait window with its progress and "Cancel" during a large import
#   close_during_import.png  Alt+F4 during the import: the question first (answered No)
#   final_message.png   the final message with its counts
#   cancelled.png       Esc during another large import: the ending after "Cancel"
#   refused_sheet.png   a refused sheet with its reason
#   error_box.png       the failure report of a vendor file marked as in use
#   question_before_import.png  the question before writing: where, what the sheet holds
#   repair_question.png the repair offered for a vendor file marked as in use
#   repair_done.png     what the repair found and did
#   column12_stop.png   a column-12 stop with its counts and what to do next
#   recovery_no.png     the box after "No" to the recovery question
#   held_sheet.png      a sheet held open without sharing by another program
#   lock_wait.png       the wait window naming the file while another workstation holds its lock
#   lock_question.png   the lock question while another workstation holds the vendor file
#   lock_no.png         the ending after "No" to it, with the counts
#   import_failure_ending.png         an import that met a damaged vendor index: what was stored
#   repair_question_after_import.png  the repair offered after that ending
#   repair_done_after_import.png      what the repair found and did, in Thai
#   main_window_after_repair.png      the main window back, ready to import
# Usage: scripts/screens.sh [OUTPUT_FOLDER]  (default docs/screens; needs build/bin/impvnd,
# and build/tests/app_window_test, whose parts hold a file or the vendor file's lock as
# another program would)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages xvfb openbox xdotool imagemagick fonts-thai-tlwg
out="$(realpath -m "${1:-docs/screens}")"
mkdir -p "$out"
program="${IMPVND_PROGRAM:-$PWD/build/bin/impvnd}"
[ -x "$program" ] || { echo "build/bin/impvnd is missing: build first" >&2; exit 1; }
holder="$PWD/build/tests/app_window_test"
[ -x "$holder" ] || { echo "build/tests/app_window_test is missing: build it first" >&2; exit 1; }

work="$(mktemp -d)"
display="${IMPVND_SCREENS_DISPLAY:-:$((90 + RANDOM % 100))}"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# An installation with one company, a large sheet and a refused one.
mkdir -p "$work/install" "$work/company" "$work/appdata" "$work/temp" "$work/sheets"
head -c 1487 /dev/zero >"$work/company/APINFO.DAT"
printf '\xba\xc3\xd4\xc9\xd1\xb7\xb5\xd1\xc7\xcd\xc2\xe8\xd2\xa7 \xa8\xd3\xa1\xd1\xb4;%s\r\n' "$work/company" \
  >"$work/install/USERDRV.INI"
header="$(head -n 1 demo/vendors.csv)"
{
  tail -n +2 demo/vendors.csv
  awk 'BEGIN { for (i = 1; i <= 400000; i++) printf "V%06d,Vendor %d,,,,,,1,,,,,%d.50\r\n", i, i, i }'
} | { printf '%s\n' "$header"; cat; } >"$work/sheets/vendors.csv"
printf 'code,name,2,3,4,5,6,type,8,9,10,11\r\nA1,one\r\n' >"$work/sheets/english.csv"
{
  printf '%s\n' "$header"
  printf 'T901,Stop one,,,,,,1,,,,,1\r\nT902,Stop two,,,,,,1,,,,,abc\r\nT903,Stop three\r\n'
} >"$work/sheets/stop.csv"
export APPDATA="$work/appdata" TEMP="$work/temp"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# wait_for NAME: the id of the visible window whose title is NAME.
wait_for() {
  local id=""
  for _ in $(seq 300); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window named $1; the screen is in $out/failed.png" >&2
  import -window root "$out/failed.png" || true
  return 1
}
# shoot ID FILE: the window with its frame, as the screen shows it.
shoot() {
  sleep 0.5
  import -window "$1" -frame "$out/$2"
  echo "saved $out/$2"
}
# press ID KEY: KEY to the window ID through the server's test extension, the
# way a keyboard does. (A key sent to a window with `--window` is released by
# an event addressed to that window; when the press has closed it, the release
# is lost and the server repeats the key into every later window.)
press() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key "$2" 2>/dev/null || true
  xdotool keyup "$2" 2>/dev/null || true
}

# repair_from_box SUFFIX: the repair's question answered Yes and its outcome
# closed, each photographed (repair_questionSUFFIX.png, repair_doneSUFFIX.png).
repair_from_box() {
  local question outcome
  question="$(wait_for "Confirm")"
  shoot "$question" "repair_question$1.png"
  press "$question" Return
  outcome="$(wait_for "Information")"
  shoot "$outcome" "repair_done$1.png"
  press "$outcome" Return
}

# type_path ID PATH: the path typed into the focused file field, then Enter.
type_path() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 5 "$2"
  sleep 0.3
  xdotool key Return
}
# choose_company ID: Enter in the company dialog, again only if it is still
# there after a while (a key sent while the window manager is still giving
# the dialog the focus is lost).
choose_company() {
  for _ in $(seq 5); do
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    sleep 0.3
    press "$1" Return
    for _ in $(seq 100); do
      xdotool search --onlyvisible --name '^Select Directory$' 2>/dev/null | grep -qx "$1" || return 0
      sleep 0.1
    done
  done
}
# confirm_until_ended NAME: Enter on every box named NAME until the program
# started last (program_pid) has ended; ended by force after two minutes.
confirm_until_ended() {
  local box
  for _ in $(seq 240); do
    kill -0 "$program_pid" 2>/dev/null || return 0
    box="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 || true)"
    if [ -n "$box" ]; then
      press "$box" Return
    fi
    sleep 0.5
  done
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}
# start_program: the window program from the installation folder, the
# company chosen in its dialog; sets main to its main window.
start_program() {
  (cd "$work/install" && exec "$program") >/dev/null 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  main=""
  for _ in $(seq 100); do
    main="$(xdotool search --onlyvisible --name "^$work/company\$" 2>/dev/null | tail -n 1 || true)"
    [ -n "$main" ] && return 0
    local dialog
    dialog="$(xdotool search --onlyvisible --name '^Select Directory$' 2>/dev/null | tail -n 1 || true)"
    [ -n "$dialog" ] && choose_company "$dialog"
    sleep 0.1
  done
  main="$(wait_for "$work/company")"
}

# 1. The main window with the large sheet loaded, typed into the field.
start_program
type_path "$main" "$work/sheets/vendors.csv"
sleep 2  # the load of the large sheet
shoot "$main" main_window.png
# 2. Enter again presses "Import": first the question before writing, then
# (Yes, the default) the wait window shows its progress and its "Cancel".
xdotool key Return
question="$(wait_for "Confirm")"
shoot "$question" question_before_import.png
press "$question" Return
# The import runs a few seconds only: the wait window is taken as soon as it
# is there (after a moment for its first paint).
wait_id="$(wait_for "Please Wait...")"
sleep 0.2
import -window "$wait_id" -frame "$out/wait_window.png"
echo "saved $out/wait_window.png"
# Alt+F4 during the run asks first; No lets it go on to its end.
press "$main" alt+F4
asked="$(wait_for "Confirm")"
shoot "$asked" close_during_import.png
press "$asked" alt+n
# 3. The final message with the counts.
final="$(wait_for "Information")"
shoot "$final" final_message.png
# OK, then wait until the program has ended: its close steps write back the
# files of a large import, and the next program must not meet its lock.
confirm_until_ended "Information"

# 3a. Esc during another large import presses "Cancel": the run stops before
# its next row and the ending tells what was stored and what was not reached.
awk -v header="$header" 'BEGIN { print header; for (i = 1; i <= 400000; i++) printf "W%06d,Vendor %d,,,,,,1\r\n", i, i }' \
  >"$work/sheets/more.csv"
start_program
type_path "$main" "$work/sheets/more.csv"
sleep 2
xdotool key Return
question="$(wait_for "Confirm")"
press "$question" Return
wait_for "Please Wait..." >/dev/null
sleep 1
press "$main" Escape
cancelled="$(wait_for "Warning")"
shoot "$cancelled" cancelled.png
confirm_until_ended "Warning"

# 5. The failure report of a vendor file left marked as in use.
printf '\x01' | dd of="$work/company/APFILE01.DAT" bs=1 seek=20 conv=notrunc status=none
(cd "$work/install" && exec "$program") >/dev/null 2>&1 &
program_pid=$!
pids+=("$program_pid")
dialog="$(wait_for "Select Directory")"
choose_company "$dialog"
error="$(wait_for "Error")"
shoot "$error" error_box.png
# The report takes more than one box: confirm each until the repair is offered.
for _ in $(seq 60); do
  xdotool search --onlyvisible --name '^Confirm$' >/dev/null 2>&1 && break
  box="$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | tail -n 1 || true)"
  [ -n "$box" ] && press "$box" Return
  sleep 0.5
done
repair_from_box ""
# 6. Back in the main window, ready: a sheet that stops at column 12.
main="$(wait_for "$work/company")"
sleep 1
type_path "$main" "$work/sheets/stop.csv"
sleep 1
xdotool key Return
question="$(wait_for "Confirm")"
press "$question" Return
stopped="$(wait_for "Error")"
shoot "$stopped" column12_stop.png
press "$stopped" Return
sleep 1
press "$main" alt+F4
confirm_until_ended "Error"

# 4. A refused sheet and its reason.
start_program
sleep 2
type_path "$main" "$work/sheets/english.csv"
# Enter again while no box has come (a key lost while the focus settles).
for _ in $(seq 5); do
  xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1 && break
  sleep 2
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key Return
done
refused="$(wait_for "Error")"
shoot "$refused" refused_sheet.png
press "$refused" Return
sleep 1
press "$main" alt+F4
confirm_until_ended "Error"

# 7. The recovery question answered No, and the box that follows.
head -c 4644 /dev/zero >"$work/company/APFILE05.SAV"
(cd "$work/install" && exec "$program") >/dev/null 2>&1 &
program_pid=$!
pids+=("$program_pid")
dialog="$(wait_for "Select Directory")"
choose_company "$dialog"
attention="$(wait_for "Attention!")"
press "$attention" alt+n
told="$(wait_for "Information")"
shoot "$told" recovery_no.png
confirm_until_ended "Information"
rm -f "$work/company/APFILE05.SAV"

# hold PART ARGS...: the test program's part PART (another program) holds a
# file until release; it says one byte once it holds.
hold() {
  coproc HOLDER { exec "$holder" --child "$@" 2>/dev/null; }
  pids+=("$HOLDER_PID")
  local said=""
  IFS= read -r -n 1 said <&"${HOLDER[0]}" || true
  [ -n "$said" ] || { echo "the part $1 did not hold its file" >&2; return 1; }
}
release() {
  exec {HOLDER[1]}>&-
  wait "$HOLDER_PID" 2>/dev/null || true
}

# 8. A sheet held open without sharing by another program (a spreadsheet).
hold HoldSheet "$work/sheets/stop.csv"
start_program
sleep 2
type_path "$main" "$work/sheets/stop.csv"
held="$(wait_for "Error")"
shoot "$held" held_sheet.png
press "$held" Return
release
sleep 1
press "$main" alt+F4
confirm_until_ended "Error"

# 9. Another workstation holds the vendor file's lock: after the wait the lock
# question, over the hidden wait window; No ends the import with its counts.
start_program
sleep 2
type_path "$main" "$work/sheets/stop.csv"
sleep 1
hold HoldVendorLock "$work/company"  # once the program has opened the company
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key Return
question="$(wait_for "Confirm")"
press "$question" Return
# During the wait the wait window names the file it waits for.
waiting="$(wait_for "Please Wait...")"
sleep 5  # the engine's own pause comes first, a few seconds at most
import -window "$waiting" -frame "$out/lock_wait.png"
echo "saved $out/lock_wait.png"
for _ in $(seq 300); do  # the wait of 20 s before the question
  lock="$(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null | tail -n 1 || true)"
  [ -n "$lock" ] && break
  sleep 0.1
done
lock="$(wait_for "Confirm")"
shoot "$lock" lock_question.png
press "$lock" alt+n
ended="$(wait_for "Warning")"
shoot "$ended" lock_no.png
confirm_until_ended "Warning"
release

# 10. The vendor index damaged where the start-up does not look (the page
# right of the root emptied): the import adds the rows below it, meets 10010,
# tells what it stored, and offers the repair.
python3 - "$work/company/APFILE01.IX" <<'PY'
import struct, sys
section = 1184 + 2424  # a page of key 1, then one of key 2
path = sys.argv[1]
index = bytearray(open(path, "rb").read())
root = struct.unpack_from("<i", index, 16)[0] * section
count = struct.unpack_from("<H", index, root)[0]
child = struct.unpack_from("<i", index, root + 6 + (count - 1) * 19 + 4)[0]
struct.pack_into("<H", index, child * section, 0)
open(path, "wb").write(index)
PY
{
  printf '%s\n' "$header"
  printf 'A0001,First\r\nA0002,Second\r\nA0003,Third\r\nZZ001,Fourth\r\nZZ002,Fifth\r\n'
} >"$work/sheets/damage.csv"
start_program
sleep 2
type_path "$main" "$work/sheets/damage.csv"
sleep 1
xdotool key Return
question="$(wait_for "Confirm")"
press "$question" Return
# The failure report's two boxes, then the ending.
for n in 1 2 3; do
  error="$(wait_for "Error")"
  [ "$n" = 3 ] && shoot "$error" import_failure_ending.png
  press "$error" Return
  sleep 0.5
done
repair_from_box _after_import
main="$(wait_for "$work/company")"
shoot "$main" main_window_after_repair.png
press "$main" alt+F4
confirm_until_ended "Error"

echo "done"
