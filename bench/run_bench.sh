#!/usr/bin/env bash
# Import benchmark: impvnd-cli against the bare-I/O floor of the locking
# protocol and against SQLite, on the same seeded vendor sheets, side by side.
#
#   bench/run_bench.sh              # the table (a few minutes on 2 cores)
#   bench/run_bench.sh --profile    # the table, then a profile of ours on the largest sheet
#                                   # (perf with call graphs; callgrind on the smallest without perf)
#   bench/run_bench.sh --share      # the shared-folder table instead: every file system call
#                                   # on the company's files delayed by 0, 0.2, 0.5 and 1 ms
#                                   # (bench/share_bench.sh; about 15 minutes on a quiet machine)
#
# It installs what is missing (Debian packages, as root or through sudo),
# builds its own Release tree build-bench/ (impvnd-cli and the programs of
# bench/compare/, linked against the project's libraries; nothing of bench/
# enters the main build), writes the sheets (10,000 and 100,000 rows, code
# page 874, seed 8), and then for every sheet and every way of doing the job
#
#   ours          impvnd-cli import into a fresh copy of an empty company
#   floor         the protocol's system calls per row and nothing else
#                 (bench/compare/floor_import.cpp), in-use mark included
#   floor-nomark  the same without the in-use mark's read and write
#   app-only      no I/O per row: the sheet load, record building and key
#                 building that all the ways share (their common part)
#   sqlite-rb     SQLite, rollback journal, one transaction per row
#   sqlite-wal    SQLite, WAL, one transaction per row
#   sqlite-rb1    (--share only) SQLite, rollback journal, ONE transaction for
#                 the whole import
#
# runs BENCH_RUNS timed runs (default 3; the ways take turns within each
# round, so load from other processes falls on all of them alike), one
# counted run (system calls: perf's raw_syscalls tracepoint, which counts what
# strace -c counts at no cost; strace -c -f where perf cannot), and the same
# on a sheet holding only the header row. Per row means per data row of the
# sheet: (cost of the sheet) - (cost of the header-only sheet), divided by the
# rows, so start-up, opening and closing are left out and the sheet load is
# in, for every way alike (all of them load it with the importer's grid and
# build each record with the importer's code).
#
# Also: strace -c -f of ours and the floor on the smaller sheet (the calls per row
# by kind), and the grid's load speed on the 100k sheet. Everything lands in
# build-bench/work/ (results.md holds the table); the big files are deleted
# after each run.
#
# Environment: BENCH_RUNS (3), BENCH_ROWS ("10000 100000"), BENCH_SEED (8),
# BENCH_BUILD_DIR (build-bench), BENCH_STRACE (1: run the strace breakdown),
# BENCH_OTHER_CLI (path of another impvnd-cli, e.g. a copy kept from before a
# change: it runs as the way "other" beside ours, on the same rows; also in
# --share mode, under the same delay model).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BENCH_BUILD_DIR:-$ROOT/build-bench}"
RUNS="${BENCH_RUNS:-3}"
ROWS=(${BENCH_ROWS:-10000 100000})
SEED="${BENCH_SEED:-8}"
STRACE="${BENCH_STRACE:-1}"
PROFILE=0
SHARE=0
[ "${1:-}" = "--profile" ] && PROFILE=1
[ "${1:-}" = "--share" ] && SHARE=1

WAYS=(ours floor floor-nomark app-only sqlite-rb sqlite-wal)
OTHER_CLI="${BENCH_OTHER_CLI:-}"
if [ -n "$OTHER_CLI" ]; then
  OTHER_CLI="$(cd "$(dirname "$OTHER_CLI")" && pwd)/$(basename "$OTHER_CLI")"
  [ -x "$OTHER_CLI" ] || { echo "BENCH_OTHER_CLI: $OTHER_CLI is not a program" >&2; exit 1; }
  WAYS=(ours other floor floor-nomark app-only sqlite-rb sqlite-wal)
fi

# ---- packages -------------------------------------------------------------

BENCH_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev libsqlite3-dev strace linux-perf)
[ "$PROFILE" = 1 ] && ! command -v perf >/dev/null && BENCH_PACKAGES+=(valgrind)

source "$ROOT/scripts/packages.sh"
ensure_bench_packages() { ensure_packages "${BENCH_PACKAGES[@]}"; }

# ---- build ----------------------------------------------------------------

build() {
  echo "== building in $BUILD (Release)"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIMPVND_WITH_QT=OFF \
    -DIMPVND_TEST_FOLDERS="" -DCMAKE_PROJECT_impvnd_INCLUDE="$ROOT/bench/import_bench.cmake" | grep -v '^--' || true
  cmake --build "$BUILD" --target impvnd-cli bench-gen-sheet bench-measure bench-sheet-load \
    bench-sqlite-import bench-floor-import bench-share-delay bench-sleep-check bench-colleague -- -j2 |
    grep -E '^(FAILED|ninja: error)|error:' || true
  for t in impvnd-cli bench-gen-sheet bench-measure bench-sheet-load bench-sqlite-import bench-floor-import \
    bench-share-delay.so bench-sleep-check bench-colleague; do
    [ -e "$BUILD/bin/$t" ] || { echo "build failed: $t missing" >&2; exit 1; }
  done
}

# ---- running one way ------------------------------------------------------

BIN="$BUILD/bin"
WORK="$BUILD/work"

# Sets CMD to the command of way $1 on sheet $2 and prepares its fresh target;
# SHARE_DIR is the folder that target's files are in.
#
# With INTO_COMPANY set the importers start from a company that holds vendors
# already (template-into/, and for SQLite's one-transaction way into.db).
prepare() {
  local way=$1 sheet=$2 template="$WORK/template"
  rm -rf "$WORK/co" "$WORK/fl" "$WORK/sq"
  SHARE_DIR="$WORK/co"
  [ -n "${INTO_COMPANY:-}" ] && template="$WORK/template-into"
  case $way in
    ours)
      cp -a "$template" "$WORK/co"
      CMD=(env APPDATA="$WORK/env/appdata" TEMP="$WORK/env/temp" "$BIN/impvnd-cli" import "$WORK/co" "$sheet") ;;
    other)
      cp -a "$template" "$WORK/co"
      CMD=(env APPDATA="$WORK/env/appdata" TEMP="$WORK/env/temp" "$OTHER_CLI" import "$WORK/co" "$sheet") ;;
    floor) SHARE_DIR="$WORK/fl"; mkdir "$WORK/fl"; CMD=("$BIN/bench-floor-import" "$WORK/fl" "$sheet") ;;
    floor-nomark) SHARE_DIR="$WORK/fl"; mkdir "$WORK/fl"; CMD=("$BIN/bench-floor-import" "$WORK/fl" "$sheet" --without-in-use-mark) ;;
    app-only) SHARE_DIR="$WORK/fl"; mkdir "$WORK/fl"; CMD=("$BIN/bench-floor-import" "$WORK/fl" "$sheet" --no-io) ;;
    sqlite-rb) SHARE_DIR="$WORK/sq"; mkdir "$WORK/sq"; CMD=("$BIN/bench-sqlite-import" rollback "$WORK/sq/vendor.db" "$sheet") ;;
    sqlite-wal) SHARE_DIR="$WORK/sq"; mkdir "$WORK/sq"; CMD=("$BIN/bench-sqlite-import" wal "$WORK/sq/vendor.db" "$sheet") ;;
    sqlite-rb1) SHARE_DIR="$WORK/sq"; mkdir "$WORK/sq"
      if [ -n "${INTO_COMPANY:-}" ]; then
        cp "$WORK/into.db" "$WORK/sq/vendor.db"
        CMD=("$BIN/bench-sqlite-import" rollback-one-into "$WORK/sq/vendor.db" "$sheet")
      else
        CMD=("$BIN/bench-sqlite-import" rollback-one "$WORK/sq/vendor.db" "$sheet")
      fi ;;
  esac
}

cleanup() { rm -rf "$WORK/co" "$WORK/fl" "$WORK/sq"; }

# The summary every way prints must be that of ours: same rows added and skipped.
check_summary() {
  local way=$1 n=$2 out=$3
  if [ ! -f "$WORK/out/ours.$n.summary" ]; then
    cp "$out" "$WORK/out/ours.$n.summary"
  elif ! cmp -s "$out" "$WORK/out/ours.$n.summary"; then
    echo "MISMATCH: $way on $n rows did not add and skip what ours did:" >&2
    diff "$WORK/out/ours.$n.summary" "$out" >&2 || true
    exit 1
  fi
}

timed_run() {
  local way=$1 n=$2 sheet=$3
  prepare "$way" "$sheet"
  if ! "$BIN/bench-measure" "$WORK/res/$way.$n" "${CMD[@]}" >"$WORK/out/$way.$n.out" 2>"$WORK/out/$way.$n.err"; then
    echo "$way failed on $sheet:" >&2
    cat "$WORK/out/$way.$n.err" >&2
    exit 1
  fi
  check_summary "$way" "$n" "$WORK/out/$way.$n.out"
  cleanup
}

PERF_OK=0
syscall_count_run() {
  local way=$1 n=$2 sheet=$3 count
  prepare "$way" "$sheet"
  if [ "$PERF_OK" = 1 ]; then
    perf stat -x, -e raw_syscalls:sys_enter -o "$WORK/out/$way.$n.perf" "${CMD[@]}" >/dev/null 2>&1
    count=$(awk -F, '/raw_syscalls:sys_enter/ {print $1}' "$WORK/out/$way.$n.perf")
  else
    strace -f -c -o "$WORK/out/$way.$n.strace" "${CMD[@]}" >/dev/null 2>&1
    count=$(awk '$NF == "total" {print $4}' "$WORK/out/$way.$n.strace")
  fi
  echo "$count" >"$WORK/res/$way.$n.syscalls"
  cleanup
}

# (Where strace may not trace, the breakdown is left out of the table.)
strace_breakdown() {
  local way=$1 n=$2 sheet=$3
  prepare "$way" "$sheet"
  strace -f -c -o "$WORK/out/$way.$n.strace" "${CMD[@]}" >/dev/null 2>&1 || rm -f "$WORK/out/$way.$n.strace"
  cleanup
  prepare "$way" "$WORK/sheet0.csv"
  strace -f -c -o "$WORK/out/$way.0.strace" "${CMD[@]}" >/dev/null 2>&1 || rm -f "$WORK/out/$way.0.strace"
  cleanup
}

# ---- figures --------------------------------------------------------------

# stat FILE EXPR: median, min and max of an awk expression over the lines of
# a bench-measure result file (fields split at "=" and " ").
stat_of() {
  local file=$1 expr=$2
  awk -v expr="$expr" '
    { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
      x = (expr == "cpu") ? v["user_us"] + v["sys_us"] : v[expr]; print x }' "$file" |
    sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)], a[1], a[NR]}'
}

# ---- main -----------------------------------------------------------------

ensure_bench_packages
build
perf stat -e raw_syscalls:sys_enter -o /dev/null true >/dev/null 2>&1 && PERF_OK=1

rm -rf "$WORK"
mkdir -p "$WORK/res" "$WORK/out" "$WORK/env/appdata" "$WORK/env/temp"
export LC_ALL=C

[ "$SHARE" = 1 ] && source "$ROOT/bench/share_bench.sh" && ROWS=($(share_sheet_rows))

echo "== sheets (seed $SEED)"
for n in "${ROWS[@]}"; do "$BIN/bench-gen-sheet" "$n" "$SEED" "$WORK/sheet$n.csv"; done
"$BIN/bench-gen-sheet" 0 "$SEED" "$WORK/sheet0.csv"
ls -l "$WORK"/sheet*.csv | awk '{print "  " $NF ": " $5 " bytes"}'

echo "== empty company template"
mkdir -p "$WORK/template"
head -c 1487 /dev/zero >"$WORK/template/APINFO.DAT"
APPDATA="$WORK/env/appdata" TEMP="$WORK/env/temp" "$BIN/impvnd-cli" import "$WORK/template" "$WORK/sheet0.csv" \
  >/dev/null 2>&1 || { echo "impvnd-cli could not set up the template company" >&2; exit 1; }

if [ "$SHARE" = 1 ]; then
  share_main
  exit 0
fi

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
START=$(date +%s)
for ((r = 1; r <= RUNS; r++)); do
  echo "== round $r of $RUNS"
  for way in "${WAYS[@]}"; do
    timed_run "$way" 0 "$WORK/sheet0.csv"
    for n in "${ROWS[@]}"; do
      printf '  %-13s %7s rows\n' "$way" "$n"
      timed_run "$way" "$n" "$WORK/sheet$n.csv"
    done
  done
done

echo "== system calls ($([ "$PERF_OK" = 1 ] && echo "perf raw_syscalls" || echo "strace -c -f"))"
for way in "${WAYS[@]}"; do
  syscall_count_run "$way" 0 "$WORK/sheet0.csv"
  for n in "${ROWS[@]}"; do syscall_count_run "$way" "$n" "$WORK/sheet$n.csv"; done
done
SMALL="${ROWS[0]}"
if [ "$STRACE" = 1 ]; then
  echo "== strace -c -f breakdown ($SMALL rows: ours, floor)"
  for way in ours floor; do strace_breakdown "$way" "$SMALL" "$WORK/sheet$SMALL.csv"; done
fi

echo "== sheet grid load"
BIG="${ROWS[${#ROWS[@]} - 1]}"
LOAD_LINE=$("$BIN/bench-sheet-load" "$WORK/sheet$BIG.csv" 5)
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
ELAPSED=$(($(date +%s) - START))

# ---- the table ------------------------------------------------------------

rm -f "$WORK/res/summary"
{
  echo "# Import benchmark"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)),"\
       "$(uname -r), files on $(df -T "$WORK" | awk 'NR == 2 {print $2}'), load average $LOAD_BEFORE before and"\
       "$LOAD_AFTER after the timed runs ($ELAPSED s). Per sheet row, header-only sheet subtracted;"\
       "median of $RUNS runs [min-max]; CPU = user + system time."
  echo
  echo "| rows | way | µs/row wall [min-max] | CPU µs/row | rows/s | syscalls/row | bytes written/row | peak RSS MB |"
  echo "|---:|---|---:|---:|---:|---:|---:|---:|"
  for n in "${ROWS[@]}"; do
    for way in "${WAYS[@]}"; do
      read -r w0 _ _ < <(stat_of "$WORK/res/$way.0" wall_us)
      read -r w wmin wmax < <(stat_of "$WORK/res/$way.$n" wall_us)
      read -r c0 _ _ < <(stat_of "$WORK/res/$way.0" cpu)
      read -r c _ _ < <(stat_of "$WORK/res/$way.$n" cpu)
      read -r b0 _ _ < <(stat_of "$WORK/res/$way.0" wchar)
      read -r b _ _ < <(stat_of "$WORK/res/$way.$n" wchar)
      read -r rss _ _ < <(stat_of "$WORK/res/$way.$n" maxrss_kb)
      s0=$(cat "$WORK/res/$way.0.syscalls")
      s=$(cat "$WORK/res/$way.$n.syscalls")
      awk -v n="$n" -v way="$way" -v w0="$w0" -v w="$w" -v wmin="$wmin" -v wmax="$wmax" -v c0="$c0" -v c="$c" \
        -v b0="$b0" -v b="$b" -v rss="$rss" -v s0="$s0" -v s="$s" 'BEGIN {
          us = (w - w0) / n
          printf "| %d | %s | %.1f [%.1f-%.1f] | %.1f | %.0f | %.1f | %.0f | %.1f |\n", n, way, us,
                 (wmin - w0) / n, (wmax - w0) / n, (c - c0) / n, (us > 0 ? 1e6 / us : 0), (s - s0) / n,
                 (b - b0) / n, rss / 1024
        }'
      printf '%s %s %s %s %s %s %s\n' "$n" "$way" "$(((w - w0)))" "$(((c - c0)))" "$(((s - s0)))" "$rss" \
        "$(stat -c %s "$WORK/sheet$n.csv")" >>"$WORK/res/summary"
    done
  done
  echo
  echo "Ratios (wall, median; CPU in brackets) and targets:"
  echo
  awk -v load="$LOAD_LINE" '
    { key = $1 " " $2; wall[key] = $3 / $1; cpu[key] = $4 / $1; sys[key] = $5 / $1; rss[key] = $6; size[$1] = $7
      if (!($1 in seen)) { seen[$1] = 1; order[++rows] = $1 } }
    function mark(ok) { return ok ? "met" : "NOT met" }
    END {
      for (i = 1; i <= rows; i++) {
        n = order[i]; o = n " ours"
        printf "- %d rows: ours / floor %.2f (%.2f), ours / floor-nomark %.2f (%.2f); SQLite rollback / ours %.2f (%.2f), SQLite WAL / ours %.2f (%.2f)\n",
          n, wall[o] / wall[n " floor"], cpu[o] / cpu[n " floor"], wall[o] / wall[n " floor-nomark"],
          cpu[o] / cpu[n " floor-nomark"], wall[n " sqlite-rb"] / wall[o], cpu[n " sqlite-rb"] / cpu[o],
          wall[n " sqlite-wal"] / wall[o], cpu[n " sqlite-wal"] / cpu[o]
        if ((n " other") in wall)
          printf "- %d rows: other / ours %.2f (%.2f)\n", n, wall[n " other"] / wall[o], cpu[n " other"] / cpu[o]
        printf "- %d rows: shared work (app-only) is %.0f %% of ours and %.0f %% of the floor (CPU)\n", n,
          100 * cpu[n " app-only"] / cpu[o], 100 * cpu[n " app-only"] / cpu[n " floor"]
      }
      big = order[rows]; small = order[1]; o = big " ours"
      printf "- target ours <= 1.4 x floor at %d rows: %.2f, %s\n", big, wall[o] / wall[big " floor"],
        mark(wall[o] <= 1.4 * wall[big " floor"])
      printf "- target SQLite rollback >= 4 x ours: %.2f, %s; SQLite WAL >= 2 x ours: %.2f, %s\n",
        wall[big " sqlite-rb"] / wall[o], mark(wall[big " sqlite-rb"] >= 4 * wall[o]),
        wall[big " sqlite-wal"] / wall[o], mark(wall[big " sqlite-wal"] >= 2 * wall[o])
      printf "- target <= 20 system calls per row: %.1f at %d rows, %s\n", sys[o], big, mark(sys[o] <= 20)
      if (rows > 1)
        printf "- target µs/row at %d within 1.15 x of %d: %.2f (%.2f), %s\n", big, small,
          wall[o] / wall[small " ours"], cpu[o] / cpu[small " ours"], mark(wall[o] <= 1.15 * wall[small " ours"])
      if ((big " other") in wall)
        printf "- target µs/row no worse than the other build (the one before the change) at %d rows: %.2f (%.2f), %s\n", big,
          wall[o] / wall[big " other"], cpu[o] / cpu[big " other"], mark(wall[o] <= 1.0 * wall[big " other"])
      printf "- target µs/row below the per-row protocol (floor) at %d rows: %.2f (%.2f), %s\n", big,
        wall[o] / wall[big " floor"], cpu[o] / cpu[big " floor"], mark(wall[o] < wall[big " floor"])
      limit = 16 * 1024 + 1.5 * size[big] / 1024
      printf "- target peak RSS <= 16 MB + 1.5 x sheet (%.1f MB): %.1f MB, %s\n", limit / 1024, rss[o] / 1024,
        mark(rss[o] <= limit)
      split(load, f, " "); for (j in f) { split(f[j], kv, "="); l[kv[1]] = kv[2] }
      printf "- target grid load >= 200 MB/s (%d rows, %.1f MB, header %s, median of 5): %.0f MB/s [%.0f-%.0f], %s\n",
        l["rows"] - 1, l["bytes"] / 1e6, l["header"], l["mb_per_s"], l["bytes"] / l["load_us_max"],
        l["bytes"] / l["load_us_min"], mark(l["mb_per_s"] >= 200)
    }' "$WORK/res/summary"
  traced=1
  for f in ours.0 ours.$SMALL floor.0 floor.$SMALL; do [ -s "$WORK/out/$f.strace" ] || traced=0; done
  if [ "$STRACE" = 1 ] && [ "$traced" = 1 ]; then
    echo
    echo "strace -c -f, calls per row by kind on the $SMALL-row sheet (header-only run subtracted):"
    echo
    for way in ours floor; do
      awk -v way="$way" -v n="$SMALL" '$4 !~ /^[0-9]+$/ { next }
        FNR == NR { base[$NF] = $4; next }
        { d = ($4 - base[$NF]) / n; if (d >= 0.05) line = line sprintf(" %s %.2f,", $NF, d) }
        END { sub(/,$/, "", line); printf "- %s:%s\n", way, line }' \
        "$WORK/out/$way.0.strace" "$WORK/out/$way.$SMALL.strace"
    done
  fi
} | tee "$WORK/results.md"

# ---- optional profile -----------------------------------------------------

if [ "$PROFILE" = 1 ]; then
  echo
  if perf record -o /dev/null true >/dev/null 2>&1; then
    echo "== perf profile of ours on $BIG rows (share of all CPU samples, user and kernel)"
    prepare ours "$WORK/sheet$BIG.csv"
    perf record -F 1999 --call-graph dwarf,16384 -o "$WORK/perf.data" "${CMD[@]}" >/dev/null 2>&1
    cleanup
    echo "-- where the time goes, by caller (inclusive):"
    # (head closes the pipe early: the pipelines are allowed to "fail".)
    perf report -i "$WORK/perf.data" --children --stdio --sort sym -g none 2>/dev/null |
      grep -E '(Filer|Isam|isam::|app::|datasets::|libc_(pwrite|pread)|fcntl64_nocancel)' | head -32 |
      tee "$WORK/profile.txt" || true
    echo "-- where the time is spent (self, top 25):"
    perf report -i "$WORK/perf.data" --no-children --stdio --sort dso,sym -g none 2>/dev/null |
      grep -v '^#' | grep -v '^$' | head -25 | tee -a "$WORK/profile.txt" || true
  else
    echo "== callgrind on the $SMALL-row import (user-space instructions only; about a minute)"
    prepare ours "$WORK/sheet$SMALL.csv"
    valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.out" "${CMD[@]}" >/dev/null 2>"$WORK/out/callgrind.err"
    cleanup
    callgrind_annotate --inclusive=yes "$WORK/callgrind.out" 2>/dev/null |
      awk '/^ *[0-9,]+ \(/ && NR > 20' |
      sed -E 's/\[[^]]*\]$//; s/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g' |
      cut -c1-150 | head -40 | tee "$WORK/profile.txt" || true
  fi
fi
