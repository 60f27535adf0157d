#!/usr/bin/env bash
# Cost per row on a local disk as the sheet and the company grow.
#
#   bench/flat_bench.sh        # after bench/run_bench.sh has built build-bench/
#
# Imports, on the local disk, seeded sheets of BENCH_FLAT_ROWS rows ("10000
# 100000 900000": 900,000 rows is about the most the vendor file takes before
# its data file would pass the suite's 2^31 - 1 bytes) into fresh copies of
# an empty company, and a sheet of BENCH_FLAT_INTO_ROWS rows (20000) both
# into an empty company and into one that holds BENCH_FLAT_COMPANY vendors
# already (850000, imported once from a sheet of another seed). Each run is
# timed whole (bench-measure: start to exit, the flush of the files before the
# ending included) and per row (the header-only sheet's run subtracted).
# BENCH_OTHER_CLI runs another build ("other") in the same rounds.
#
# Printed: per case and way, µs per row (marginal and whole run), CPU µs per
# row, rows/s of the whole run, peak RSS; then the targets: the largest sheet
# within 1.25 x the cost per row of 100,000 rows, the import into the large
# company within 1.3 x the same sheet into an empty one, peak RSS within
# 16 MB + 1.5 x the sheet.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BENCH_BUILD_DIR:-$ROOT/build-bench}"
BIN="$BUILD/bin"
WORK="$BUILD/flat"
RUNS="${BENCH_RUNS:-3}"
ROWS=(${BENCH_FLAT_ROWS:-10000 100000 900000})
INTO_ROWS="${BENCH_FLAT_INTO_ROWS:-20000}"
COMPANY="${BENCH_FLAT_COMPANY:-850000}"
SEED="${BENCH_SEED:-8}"
OTHER_CLI="${BENCH_OTHER_CLI:-}"
WAYS=(ours)
[ -n "$OTHER_CLI" ] && WAYS=(ours other)
for t in impvnd-cli bench-gen-sheet bench-measure; do
  [ -x "$BIN/$t" ] || { echo "$BIN/$t missing: run bench/run_bench.sh first (it builds $BUILD)" >&2; exit 1; }
done
export LC_ALL=C

rm -rf "$WORK"
mkdir -p "$WORK/res" "$WORK/out" "$WORK/env/appdata" "$WORK/env/temp"
cli() { [ "$1" = other ] && echo "$OTHER_CLI" || echo "$BIN/impvnd-cli"; }
import() {  # import WAY COMPANY SHEET: the command line of one import
  echo env APPDATA="$WORK/env/appdata" TEMP="$WORK/env/temp" "$(cli "$1")" import "$2" "$3"
}

echo "== sheets (seed $SEED; the company's of seed $((SEED + 1)))"
for n in 0 "${ROWS[@]}" "$INTO_ROWS"; do
  [ -f "$WORK/sheet$n.csv" ] || "$BIN/bench-gen-sheet" "$n" "$SEED" "$WORK/sheet$n.csv"
done
"$BIN/bench-gen-sheet" "$COMPANY" $((SEED + 1)) "$WORK/company.csv"

echo "== empty company, and one of $COMPANY vendors"
mkdir -p "$WORK/empty"
head -c 1487 /dev/zero >"$WORK/empty/APINFO.DAT"
$(import ours "$WORK/empty" "$WORK/sheet0.csv") >/dev/null 2>&1 || { echo "could not set up the empty company" >&2; exit 1; }
cp -a "$WORK/empty" "$WORK/large"
$(import ours "$WORK/large" "$WORK/company.csv") >"$WORK/out/company.out" 2>&1 ||
  { echo "could not set up the company of $COMPANY vendors" >&2; cat "$WORK/out/company.out" >&2; exit 1; }
rm -f "$WORK/company.csv"

run() {  # run WAY CASE TEMPLATE SHEET
  local way=$1 case=$2 template=$3 sheet=$4
  rm -rf "$WORK/co"
  cp -a "$template" "$WORK/co"
  sync
  if ! "$BIN/bench-measure" "$WORK/res/$way.$case" $(import "$way" "$WORK/co" "$sheet") \
      >"$WORK/out/$way.$case.out" 2>"$WORK/out/$way.$case.err"; then
    echo "$way failed on $case:" >&2
    cat "$WORK/out/$way.$case.err" >&2
    exit 1
  fi
  stat -c %s "$WORK/co/APFILE01.IX" >"$WORK/res/$way.$case.ix"
  rm -rf "$WORK/co"
}

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
START=$(date +%s)
for ((r = 1; r <= RUNS; r++)); do
  echo "== round $r of $RUNS"
  for way in "${WAYS[@]}"; do
    for n in 0 "${ROWS[@]}"; do
      printf '  %-6s %7s rows into an empty company\n' "$way" "$n"
      run "$way" "fresh.$n" "$WORK/empty" "$WORK/sheet$n.csv"
    done
    for into in empty large; do
      for n in 0 "$INTO_ROWS"; do
        printf '  %-6s %7s rows into the %s company\n' "$way" "$n" "$into"
        run "$way" "$into.$n" "$WORK/$into" "$WORK/sheet$n.csv"
      done
    done
  done
done
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
ELAPSED=$(($(date +%s) - START))

median() {  # median FILE FIELD
  awk -v f="$2" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
                   print (f == "cpu") ? v["user_us"] + v["sys_us"] : v[f] }' "$1" |
    sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

{
  echo "# Cost per row on the local disk"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, files on $(df -T "$WORK" | awk 'NR == 2 {print $2}'),"\
       "load average $LOAD_BEFORE before and $LOAD_AFTER after ($ELAPSED s); median of $RUNS runs. Marginal:"\
       "the header-only sheet's run subtracted; whole: the run from start to exit, flush included."
  echo
  echo "| case | way | µs/row marginal | µs/row whole | CPU µs/row | rows/s whole | peak RSS MB | sheet MB |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|"
  for c in $(printf 'fresh.%s ' "${ROWS[@]}") "empty.$INTO_ROWS" "large.$INTO_ROWS"; do
    n=${c##*.}; base=${c%.*}.0
    [ "${c%.*}" = fresh ] && base=fresh.0
    for way in "${WAYS[@]}"; do
      w=$(median "$WORK/res/$way.$c" wall_us); w0=$(median "$WORK/res/$way.$base" wall_us)
      u=$(median "$WORK/res/$way.$c" cpu); u0=$(median "$WORK/res/$way.$base" cpu)
      rss=$(median "$WORK/res/$way.$c" maxrss_kb)
      size=$(stat -c %s "$WORK/sheet$n.csv")
      awk -v c="$c" -v way="$way" -v n="$n" -v w="$w" -v w0="$w0" -v u="$u" -v u0="$u0" -v rss="$rss" -v size="$size" \
        'BEGIN { printf "| %s | %s | %.2f | %.2f | %.2f | %.0f | %.1f | %.1f |\n", c, way, (w - w0) / n, w / n,
                 (u - u0) / n, n * 1e6 / w, rss / 1024, size / 1048576 }'
      echo "$c $way $(((w - w0))) $w $rss $size $n $(cat "$WORK/res/$way.$c.ix")" >>"$WORK/res/summary"
    done
  done
  echo
  awk -v rows="${ROWS[*]}" -v into="$INTO_ROWS" -v ways="${WAYS[*]}" '
    { per[$1, $2] = $3 / $7; rss[$1, $2] = $5; size[$1, $2] = $6; ix[$1, $2] = $8 }
    # What a miss is made of: the cost per row of both cases and the index
    # the rows work in, against what the engine keeps of it in memory (500
    # pages in the pool and 2 MB of kept slots).
    function why(a, b, w) {
      return sprintf(" (%.2f against %.2f µs per row; index file %.1f MB against %.1f MB, the engine keeping about 3 MB of it)",
        per[a, w], per[b, w], ix[a, w] / 1048576, ix[b, w] / 1048576) }
    function mark(ok) { return ok ? "met" : "NOT met" }
    END {
      nr = split(rows, rs, " "); nw = split(ways, ws, " "); big = rs[nr]
      for (i = 1; i <= nw; i++) {
        w = ws[i]
        if (("fresh.100000", w) in per) {
          x = per["fresh." big, w] / per["fresh.100000", w]
          printf "- %s: target %d rows within 1.25 x the cost per row of 100,000: %.2f, %s%s\n", w, big, x, mark(x <= 1.25),
            (x <= 1.25 ? "" : why("fresh." big, "fresh.100000", w))
        }
        x = per["large." into, w] / per["empty." into, w]
        printf "- %s: target %d rows into the large company within 1.3 x into an empty one: %.2f, %s%s\n", w, into, x, mark(x <= 1.3),
          (x <= 1.3 ? "" : why("large." into, "empty." into, w))
        worst = ""; ok = 1
        for (k in rss) {
          split(k, f, SUBSEP); if (f[2] != w) continue
          limit = 16 * 1024 + 1.5 * size[k] / 1024; if (rss[k] > limit) ok = 0
          if (f[1] == "fresh." big) worst = sprintf("%.1f MB at %d rows (limit %.1f MB)", rss[k] / 1024, big, limit / 1024)
        }
        printf "- %s: target peak RSS within 16 MB + 1.5 x the sheet in every case: %s, %s\n", w, worst, mark(ok)
      }
    }' "$WORK/res/summary"
} | tee "$WORK/results.md"
