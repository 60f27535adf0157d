# The shared-folder mode of the import benchmark, sourced by bench/run_bench.sh
# (run it as `bench/run_bench.sh --share`; it uses that script's build, sheets,
# template company, prepare/cleanup and summary check).
#
# On a file server every system call on the company's files is a round trip
# over the network. The model: bench-share-delay.so (bench/compare/share_delay.cpp),
# preloaded into the program under test, adds a fixed delay to every such call
# on the files under the way's own folder and counts the calls by kind. The
# same library goes into every way, so all of them pay the same per call:
#
#   ours       impvnd-cli import (folder: the company)
#   floor      bench-floor-import, the locking protocol's calls per row and nothing else
#   sqlite-rb  bench-sqlite-import with the rollback journal, the SQLite mode
#              that is safe on a shared folder (folder: the database's own)
#   other      with BENCH_OTHER_CLI set (see bench/run_bench.sh), that
#              impvnd-cli run like ours, e.g. a build from before a change
#              (folder: the company); it must add and skip what ours did
#
# For every delay (BENCH_SHARE_DELAYS, ms: "0 0.2 0.5 1") and every way it runs
# the BENCH_SHARE_ROWS-row sheet (2000: at 1 ms per call the 100,000-row sheet
# would take over 20 minutes per run) and the header-only sheet, BENCH_SHARE_RUNS
# rounds (default BENCH_RUNS, 3), the ways and delays taking turns within each
# round. Per row = (sheet - header-only sheet) / rows, median of the rounds.
# Each way's summary must equal ours (same rows added and skipped) at every
# delay. The call counts of the BENCH_SHARE_COUNT_ROWS-row sheet (100000; empty:
# left out) come from one undelayed run each.
#
# A sleep on a loaded machine often ends late (the library measures every one),
# so each figure is given twice: "at d" replaces the delays served by exactly d
# per call (wall - served + calls x d), which is the model; "as run" is the wall
# time as it was. A trace of every call (file, offset, length) of a 20-row
# import of each way is kept in build-bench/work/share/WAY.trace, and one of
# ours on the whole sheet gives the calls per row by step of the protocol.
#
# How long the lock is held: the library also times every lock hold (a lock
# of more than one byte, from the lock call to the unlock that releases it;
# for ours the fileblock lock over the dialog table, which another
# workstation's lock attempt waits on) and reports the longest and the 99th
# percentile at d and as run. A second table gives, per way and delay, the
# longest hold at d and its 99th percentile in ms (median over the runs of each
# run's figure), with the number of holds and the round trips per hold: a
# hold at d is about its round trips x d plus the CPU time under the lock.

# Beside the import, in runs of their own (bench/compare/colleague.cpp):
#
#   colleague  another program that holds a workstation number on the vendor
#              file and, after random pauses of 0-150 ms, takes its read lock
#              (768-ms budget) or the fileblock write lock (3,072-ms budget)
#              with single attempts 64 ms apart, holding each 2 ms; at the
#              delays BENCH_SHARE_BESIDE_DELAYS ("0.5"). Printed: the import's
#              rows/s and the colleague's lock attempts per operation (most,
#              99th percentile; 3 attempts = two retry pauses) and budget
#              failures.
#   opener     a program that opens the vendor file at random moments (pauses
#              of 0-300 ms), takes its read lock once and closes it again; at
#              BENCH_SHARE_OPENER_DELAYS ("1"). Printed: how long its opens
#              took (longest, 99th percentile, how many over 1 s).
#
# The transfer time: every read and write also costs BENCH_SHARE_NS_PER_BYTE
# ns per byte (10, about a 1 Gbit/s link; 0 leaves it out). BENCH_SHARE_WAYS
# replaces the list of ways (e.g. "ours sqlite-rb1" for a short run).
SHARE_ROWS="${BENCH_SHARE_ROWS:-2000}"
SHARE_COUNT_ROWS="${BENCH_SHARE_COUNT_ROWS-100000}"
SHARE_DELAYS=(${BENCH_SHARE_DELAYS:-0 0.2 0.5 1})
SHARE_RUNS="${BENCH_SHARE_RUNS:-$RUNS}"
SHARE_TRACE_ROWS=20
SHARE_VENDOR=APFILE01  # the vendor fileblock of the company
SHARE_NS_PER_BYTE="${BENCH_SHARE_NS_PER_BYTE-10}"
SHARE_BESIDE_DELAYS=(${BENCH_SHARE_BESIDE_DELAYS-0.5})
SHARE_OPENER_DELAYS=(${BENCH_SHARE_OPENER_DELAYS-1})
SHARE_WAYS=(ours floor sqlite-rb sqlite-rb1)
[ -n "$OTHER_CLI" ] && SHARE_WAYS=(ours other floor sqlite-rb sqlite-rb1)
[ -n "${BENCH_SHARE_WAYS:-}" ] && SHARE_WAYS=($BENCH_SHARE_WAYS)
# The importers that run beside the colleague and the opener.
SHARE_BESIDE_WAYS=(ours)
[ -n "$OTHER_CLI" ] && SHARE_BESIDE_WAYS=(ours other)
# Into a company that holds vendors already: a sheet of BENCH_SHARE_INTO_ROWS
# rows (2000; empty: the case is left out) into a company of
# BENCH_SHARE_INTO_COMPANY vendors (20000, imported once from a sheet of the
# next seed; SQLite's one-transaction way gets the same rows in its database
# first), at BENCH_SHARE_INTO_DELAYS ("0.5 1").
SHARE_INTO_ROWS="${BENCH_SHARE_INTO_ROWS-2000}"
SHARE_INTO_COMPANY="${BENCH_SHARE_INTO_COMPANY:-20000}"
SHARE_INTO_DELAYS=(${BENCH_SHARE_INTO_DELAYS-0.5 1})
SHARE_INTO_WAYS=(ours sqlite-rb1)
[ -n "$OTHER_CLI" ] && SHARE_INTO_WAYS=(ours other sqlite-rb1)

# The sheets this mode needs, besides the header-only one.
share_sheet_rows() { printf '%s\n' "$SHARE_ROWS" $SHARE_COUNT_ROWS "$SHARE_TRACE_ROWS" $SHARE_INTO_ROWS | sort -un | tr '\n' ' '; }

# The company of SHARE_INTO_COMPANY vendors, for ours (template-into/) and for
# SQLite's one-transaction way (into.db).
share_into_company() {
  "$BIN/bench-gen-sheet" "$SHARE_INTO_COMPANY" $((SEED + 1)) "$WORK/company.csv"
  rm -rf "$WORK/template-into"
  cp -a "$WORK/template" "$WORK/template-into"
  APPDATA="$WORK/env/appdata" TEMP="$WORK/env/temp" "$BIN/impvnd-cli" import "$WORK/template-into" "$WORK/company.csv" \
    >"$WORK/out/company.out" 2>&1 || { echo "could not set up the company of $SHARE_INTO_COMPANY vendors" >&2; exit 1; }
  "$BIN/bench-sqlite-import" rollback-one "$WORK/into.db" "$WORK/company.csv" >/dev/null
  rm -f "$WORK/company.csv"
}

# share_run WAY ROWS DELAY_MS [TRACE_FILE] [BESIDE]: one run with the model
# preloaded; appends "<bench-measure line> <counts line> delay_us=D" to
# share/WAY.ROWS.DELAY. BESIDE (colleague or opener): with bench-colleague
# running beside it on the same company (started first, ended after the
# import), whose report line is appended too, to share/WAY+BESIDE.ROWS.DELAY.
share_run() {
  local way=$1 n=$2 d=$3 trace=${4:-} beside=${5:-} tag="$1${INTO_COMPANY:+@into}${5:++$5}.$2.$3"
  local delay_us colleague=""
  delay_us=$(awk -v d="$d" 'BEGIN { printf "%g", d * 1000 }')
  prepare "$way" "$WORK/sheet$n.csv"
  rm -f "$WORK/share/run.time" "$WORK/share/run.calls" "$WORK/share/run.colleague" "$WORK/share/colleague.out"
  if [ -n "$beside" ]; then
    "$BIN/bench-colleague" "$SHARE_DIR" "$WORK/share/run.colleague" $([ "$beside" = opener ] && echo --opener) \
      --seed "$RANDOM" >"$WORK/share/colleague.out" 2>&1 &
    colleague=$!
    for _ in $(seq 200); do grep -q ready "$WORK/share/colleague.out" 2>/dev/null && break; sleep 0.05; done
    grep -q ready "$WORK/share/colleague.out" || { echo "bench-colleague did not start" >&2; exit 1; }
  fi
  if ! "$BIN/bench-measure" "$WORK/share/run.time" env LD_PRELOAD="$BIN/bench-share-delay.so" \
      BENCH_SHARE_PREFIX="$SHARE_DIR" BENCH_SHARE_DELAY_US="$delay_us" BENCH_SHARE_REPORT="$WORK/share/run.calls" \
      BENCH_SHARE_NS_PER_BYTE="$SHARE_NS_PER_BYTE" \
      ${trace:+BENCH_SHARE_TRACE="$trace"} "${CMD[@]}" >"$WORK/out/$tag.out" 2>"$WORK/out/$tag.err"; then
    echo "$way failed on $n rows at $d ms:" >&2
    cat "$WORK/out/$tag.err" >&2
    [ -n "$colleague" ] && kill "$colleague"
    exit 1
  fi
  if [ -n "$colleague" ]; then
    kill -TERM "$colleague"
    wait "$colleague" || true
  fi
  check_summary "$way" "$n${INTO_COMPANY:+@into}" "$WORK/out/$tag.out"
  [ -s "$WORK/share/run.calls" ] || { echo "$way: the delay library reported nothing" >&2; exit 1; }
  echo "$(cat "$WORK/share/run.time") $(cat "$WORK/share/run.calls") delay_us=$delay_us" \
    "$([ -n "$beside" ] && cat "$WORK/share/run.colleague")" >>"$WORK/share/$tag"
  cleanup
}

# share_stat FILE: the median over the runs of the wall time and of the wall
# time at exactly the model's delay, in µs, the counts of the first run, the
# delay served and the delayed calls of all runs, and the lock holds: the
# median over the runs of each run's longest hold at d, its 99th percentile at
# d (µs), its number of holds and its round trips per hold.
share_stat() {
  awk '{ delete v; for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
         model = ("model_us" in v) ? v["model_us"] : v["delayed"] * v["delay_us"]
         wall[NR] = v["wall_us"]; exact[NR] = v["wall_us"] - v["served_us"] + model
         if ("ops" in v) { ops += v["ops"]; fails += v["failures"]; over2 += v["over_two_pauses"]
           if (v["attempts_max"] > amax) amax = v["attempts_max"]; if (v["attempts_p99"] > ap99) ap99 = v["attempts_p99"]
           if (v["wait_max_ms"] > wmax) wmax = v["wait_max_ms"]; opens += v["opens"]; over1s += v["opens_over_1s"]
           ofails += v["open_failures"]; if (v["open_max_ms"] > omax) omax = v["open_max_ms"]
           if (v["open_p99_ms"] > op99) op99 = v["open_p99_ms"] }
         if (NR == 1) counts = v["reads"] " " v["writes"] " " v["locks"] " " v["unlocks"] " " v["other"] " " v["local"]
         served += v["served_us"]; delayed += v["delayed"]
         hmax[NR] = v["hold_max_us"] + 0; hp99[NR] = v["hold_p99_us"] + 0; holds[NR] = v["holds"] + 0
         per[NR] = v["holds"] > 0 ? v["hold_calls"] / v["holds"] : 0 }
       function median(a, n,   i, j, t) {
         for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
         return a[int((n + 1) / 2)] }
       END { print median(wall, NR), median(exact, NR), counts, served, delayed,
                   median(hmax, NR), median(hp99, NR), median(holds, NR), median(per, NR),
                   ops + 0, amax + 0, ap99 + 0, over2 + 0, fails + 0, wmax + 0, opens + 0, omax + 0, op99 + 0,
                   over1s + 0, ofails + 0 }' "$1"
}

# share_steps TRACE ROWS: where ours' calls per row go, from a trace of its
# import. The vendor fileblock's calls are cut into the two lock spans of the
# protocol: a lookup (read lock of the workstation's own slot: lock, reads of
# marker and slot, any page reads, unlock) and an add (write lock of the whole
# table ... unlock), and each call of an add is put to its step by the file and
# range it touches (see bench/compare/floor_import.cpp for the list).
share_steps() {
  awk -v rows="$2" -v base="$SHARE_VENDOR" '
    function put(step, what) { n[step]++; c[step, what]++; if (!((step, what) in seen)) { seen[step, what] = 1; order[step] = order[step] "|" what } }
    index($3, base ".") == 1 {
      ext = substr($3, length(base) + 2); kind = $1; off = $4 + 0; len = $5 + 0
      if (span == "") {
        if (kind == "locks" && ext == "DIA" && off == 3) span = "add"
        else if (kind == "locks" && ext == "DIA" && len == 1 && off < 3 + 1001) span = "lookup"
        else next
      }
      if (kind == "other" || kind == "local") next  # opening and closing, not per row
      if (span == "lookup")
        put("lookup", kind == "locks" ? "lock" : kind == "unlocks" ? "unlock" : ext != "DIA" ? "page read" : off == 0 ? "marker" : "own slot")
      else if (kind == "locks") { put("lock", "lock"); marked = 0 }
      else if (kind == "unlocks") put("publish", "unlock")
      else if (ext == "DIA" && kind == "reads" && off == 0) put("lock", "marker and slot")
      else if (ext == "DAT" && off == 20 && len == 1 && kind == "reads") put("lock", "in-use mark read")
      else if (ext == "DAT" && off == 20 && len == 1 && !marked++) put("lock", "in-use mark")
      else if (ext == "DAT" && off == 20 && len == 1) put("publish", "in-use mark cleared")
      else if (ext == "DAT" && len == 2322) put("record", "record")
      else if (ext == "DAT" && len == 4) put("record", kind == "reads" ? "free-chain read" : "free-chain link")
      else if (ext == "IX" && off == 0) put("keys", "key headers")
      else if (ext == "IX" && kind == "reads") put("keys", "page read")
      else if (ext == "IX" && len == 3608) put("keys", "section growth")
      else if (ext == "IX") put("keys", "page write")
      else if (ext == "DAT" && off == 0) put("publish", "data header")
      else if (ext == "DIA") put("publish", kind == "reads" ? "table read" : "table write")
      else put("publish", kind " " ext)
      if (kind == "unlocks" && ext == "DIA" && ((span == "lookup" && len == 1) || (span == "add" && off == 3))) span = ""
    }
    END {
      print "| step | calls/row | of which |"; print "|---|---:|---|"
      split("lookup lock record keys publish", steps, " ")
      for (i = 1; i <= 5; i++) {
        s = steps[i]; m = split(substr(order[s], 2), ws, "|"); detail = ""
        for (j = 1; j <= m; j++)
          if (c[s, ws[j]] / rows >= 0.005) detail = detail sprintf("%s%s %.2f", detail != "" ? ", " : "", ws[j], c[s, ws[j]] / rows)
        printf "| %s | %.2f | %s |\n", s, n[s] / rows, detail; total += n[s]
      }
      printf "| all | %.2f | |\n", total / rows
    }' "$1"
}

share_main() {
  mkdir -p "$WORK/share"
  local sleep_check
  sleep_check=$("$BIN/bench-sleep-check" 200 300)
  local load_before start elapsed load_after
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  start=$(date +%s)
  [ -n "$SHARE_INTO_ROWS" ] && share_into_company
  for ((r = 1; r <= SHARE_RUNS; r++)); do
    echo "== shared folder, round $r of $SHARE_RUNS ($SHARE_ROWS rows)"
    for d in "${SHARE_DELAYS[@]}"; do
      for way in "${SHARE_WAYS[@]}"; do
        printf '  %-10s %4s ms\n' "$way" "$d"
        share_run "$way" 0 "$d"
        share_run "$way" "$SHARE_ROWS" "$d"
      done
    done
    for d in "${SHARE_BESIDE_DELAYS[@]}"; do
      for way in "${SHARE_BESIDE_WAYS[@]}"; do
        printf '  %-10s %4s ms beside the colleague\n' "$way" "$d"
        share_run "$way" 0 "$d" "" colleague
        share_run "$way" "$SHARE_ROWS" "$d" "" colleague
      done
    done
    for d in "${SHARE_OPENER_DELAYS[@]}"; do
      for way in "${SHARE_BESIDE_WAYS[@]}"; do
        printf '  %-10s %4s ms with an opener\n' "$way" "$d"
        share_run "$way" 0 "$d" "" opener
        share_run "$way" "$SHARE_ROWS" "$d" "" opener
      done
    done
    if [ -n "$SHARE_INTO_ROWS" ]; then
      INTO_COMPANY=1
      for d in "${SHARE_INTO_DELAYS[@]}"; do
        for way in "${SHARE_INTO_WAYS[@]}"; do
          printf '  %-10s %4s ms, %s rows into a company of %s vendors\n' "$way" "$d" "$SHARE_INTO_ROWS" "$SHARE_INTO_COMPANY"
          share_run "$way" 0 "$d"
          share_run "$way" "$SHARE_INTO_ROWS" "$d"
        done
      done
      INTO_COMPANY=
    fi
  done
  if [ -n "$SHARE_COUNT_ROWS" ] && [ "$SHARE_COUNT_ROWS" != "$SHARE_ROWS" ]; then
    echo "== calls on $SHARE_COUNT_ROWS rows (no delay)"
    for way in "${SHARE_WAYS[@]}"; do share_run "$way" "$SHARE_COUNT_ROWS" 0; done
  fi
  echo "== traces of $SHARE_TRACE_ROWS rows, and of ours on $SHARE_ROWS"
  for way in "${SHARE_WAYS[@]}"; do
    share_run "$way" "$SHARE_TRACE_ROWS" trace "$WORK/share/$way.trace"
    share_run "$way" 0 trace "$WORK/share/$way.trace0"
  done
  share_run ours "$SHARE_ROWS" trace "$WORK/share/ours.sheet.trace"
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  elapsed=$(($(date +%s) - start))

  rm -f "$WORK/share/summary"
  for way in "${SHARE_WAYS[@]}"; do
    for d in "${SHARE_DELAYS[@]}"; do
      for n in 0 "$SHARE_ROWS"; do echo "$way $n $d $(share_stat "$WORK/share/$way.$n.$d")"; done
    done
    [ -f "$WORK/share/$way.$SHARE_COUNT_ROWS.0" ] && [ "$SHARE_COUNT_ROWS" != "$SHARE_ROWS" ] &&
      echo "$way $SHARE_COUNT_ROWS 0 $(share_stat "$WORK/share/$way.$SHARE_COUNT_ROWS.0")"
  done >"$WORK/share/summary"
  rm -f "$WORK/share/beside"
  for way in "${SHARE_BESIDE_WAYS[@]}"; do
    for mode_delays in "colleague ${SHARE_BESIDE_DELAYS[*]}" "opener ${SHARE_OPENER_DELAYS[*]}"; do
      set -- $mode_delays
      local mode=$1
      shift
      for d in "$@"; do
        for n in 0 "$SHARE_ROWS"; do echo "$way+$mode $n $d $(share_stat "$WORK/share/$way+$mode.$n.$d")"; done
      done
    done
  done >"$WORK/share/beside"
  if [ -n "$SHARE_INTO_ROWS" ]; then
    for way in "${SHARE_INTO_WAYS[@]}"; do
      for d in "${SHARE_INTO_DELAYS[@]}"; do
        for n in 0 "$SHARE_INTO_ROWS"; do echo "$way@into $n $d $(share_stat "$WORK/share/$way@into.$n.$d")"; done
      done
    done
  fi >>"$WORK/share/beside"

  {
    echo "# Import over a shared folder (delay model)"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $load_before before and $load_after after"\
         "($elapsed s). Every file system call on the way's own files delayed by a sleep of the given time"\
         "(bench-share-delay.so), and every read and write by $SHARE_NS_PER_BYTE ns per byte; $SHARE_ROWS-row sheet, seed $SEED, header-only sheet subtracted, median of"\
         "$SHARE_RUNS runs. rows/s \"at d\" counts every delay served as exactly d (the model);"\
         "\"as run\" is the wall time as measured, late wake-ups included."
    echo
    echo "Sleep of 200 µs on this machine just before (bench-sleep-check, 300 waits):"
    echo
    echo "$sleep_check" | sed 's/^/    /'
    echo
    awk -v rows="$SHARE_ROWS" -v delays="${SHARE_DELAYS[*]}" -v ways="${SHARE_WAYS[*]}" '
      { key = $1 " " $2 " " $3; wall[key] = $4; exact[key] = $5
        for (k = 0; k < 6; k++) cnt[key, k] = $(6 + k); served[$3] += $12; delayed[$3] += $13
        hmax[key] = $14; hp99[key] = $15; holds[key] = $16; per_hold[key] = $17 }
      function per_row(a, way, d) { return (a[way " " rows " " d] - a[way " 0 " d]) / rows }
      function rate(us) { return us > 0 ? 1e6 / us : 0 }
      # A rate or ratio that cannot be told (the sheet took no longer than the
      # header-only run, within the noise) is shown as "-", not as 0 or inf.
      function shown(x, format) { return x > 0 ? sprintf(format, x) : "-" }
      function ratio(a, b) { return (a > 0 && b > 0) ? a / b : 0 }
      END {
        nd = split(delays, ds, " "); nw = split(ways, ws, " ")
        head = "| way | calls/row |"; rule = "|---|---:|"
        for (j = 1; j <= nd; j++) { head = head " rows/s at " ds[j] " ms [as run] |"; rule = rule "---:|" }
        print head; print rule
        for (i = 1; i <= nw; i++) {
          w = ws[i]; line = "| " w " | "
          t = 0; for (k = 0; k < 5; k++) t += cnt[w " " rows " " ds[1], k] - cnt[w " 0 " ds[1], k]
          line = line sprintf("%.1f |", t / rows)
          for (j = 1; j <= nd; j++)
            line = line sprintf(" %s [%s] |", shown(rate(per_row(exact, w, ds[j])), "%.0f"),
                                shown(rate(per_row(wall, w, ds[j])), "%.0f"))
          print line
        }
        print ""
        printf "Ratios of rows/s at d (the model):"
        for (j = 1; j <= nd; j++) {
          o = rate(per_row(exact, "ours", ds[j]))
          printf " %s ms: ours / SQLite rollback %s, ours / floor %s%s", ds[j],
            shown(ratio(o, rate(per_row(exact, "sqlite-rb", ds[j]))), "%.2f"),
            shown(ratio(o, rate(per_row(exact, "floor", ds[j]))), "%.2f"), j < nd ? ";" : ".\n"
        }
        if (("other " rows " " ds[1]) in exact) {
          printf "Ours / other (rows/s at d):"
          for (j = 1; j <= nd; j++)
            printf " %s at %s ms%s",
              shown(ratio(rate(per_row(exact, "ours", ds[j])), rate(per_row(exact, "other", ds[j]))), "%.2f"),
              ds[j], j < nd ? "," : ".\n"
        }
        # The earlier target of 5 x SQLite rollback at 0.5 ms (when that way ran),
        # and the hold: alone on the file a batch may hold the lock about 200 ms
        # (210 counted as met: the clock of the model and the millisecond clock of
        # the program differ by a little); beside others see the table of the runs
        # beside a colleague.
        for (j = 1; j <= nd; j++) if (ds[j] == 0.5) half = ds[j]
        if (half != "" && ("sqlite-rb " rows " " half) in exact) {
          x = ratio(rate(per_row(exact, "ours", half)), rate(per_row(exact, "sqlite-rb", half)))
          printf "- target at 0.5 ms: ours >= 5 x SQLite rollback: %s, %s\n", shown(x, "%.2f"), (x >= 5 ? "met" : "NOT met")
        }
        longest = 0; list = ""
        for (j = 1; j <= nd; j++) {
          h = hmax["ours " rows " " ds[j]] / 1000; if (h > longest) longest = h
          list = list sprintf("%s%.1f at %s ms", j > 1 ? ", " : "", h, ds[j])
        }
        printf "- target alone, a lock hold of about 200 ms at most: longest hold of ours %s, %s\n", list, (longest <= 210 ? "met" : "NOT met")
        printf "Delay served per delayed call (all ways and runs, mean):"
        for (j = 1; j <= nd; j++) if (ds[j] > 0)
          printf " %.3f ms at %s ms%s", served[ds[j]] / delayed[ds[j]] / 1000, ds[j], j < nd ? "," : ".\n"
        print ""
        print "Lock held per hold (ms at d): longest / p99 [holds x round trips per hold], " rows "-row sheet,"
        print "median over the runs of each run'"'"'s figure. A hold is a lock of more than one byte kept from"
        print "the lock call to its unlock (the fileblock lock of the dialog table for ours, other and the"
        print "floor; the shared lock of a transaction for SQLite); single-byte locks are left out."
        print ""
        head = "| way |"; rule = "|---|"
        for (j = 1; j <= nd; j++) { head = head " at " ds[j] " ms |"; rule = rule "---:|" }
        print head; print rule
        for (i = 1; i <= nw; i++) {
          w = ws[i]; line = "| " w " |"
          for (j = 1; j <= nd; j++) {
            key = w " " rows " " ds[j]
            line = line sprintf(" %.2f / %.2f [%d x %.1f] |", hmax[key] / 1000, hp99[key] / 1000, holds[key], per_hold[key])
          }
          print line
        }
        print ""
        print "Calls per row by kind (header-only sheet subtracted; local = answered by the client, not delayed):"
        print ""
        print "| way | rows | reads | writes | locks | unlocks | other | round trips | local |"
        print "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
        for (i = 1; i <= nw; i++) {
          w = ws[i]
          for (key in wall) {
            split(key, f, " ")
            if (f[1] != w || f[2] == 0 || f[3] != ds[1]) continue
            n = f[2]; t = 0; line = sprintf("| %s | %d |", w, n)
            for (k = 0; k < 5; k++) {
              c = (cnt[key, k] - cnt[w " 0 " ds[1], k]) / n
              t += c; line = line sprintf(" %.2f |", c)
            }
            line = line sprintf(" %.2f | %.2f |", t, (cnt[key, 5] - cnt[w " 0 " ds[1], 5]) / n)
            lines[w, n] = line; rowsets[w] = rowsets[w] " " n
          }
          m = split(rowsets[w], ns, " ")
          for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (ns[b] + 0 < ns[a] + 0) { t = ns[a]; ns[a] = ns[b]; ns[b] = t }
          for (a = 1; a <= m; a++) print lines[w, ns[a]]
        }
        # The target: at most 4 calls per row on average on the largest sheet counted.
        big = 0
        for (key in wall) { split(key, f, " "); if (f[1] == "ours" && f[3] == ds[1] && f[2] + 0 > big) big = f[2] + 0 }
        if (big > 0) {
          t = 0; for (k = 0; k < 5; k++) t += (cnt["ours " big " " ds[1], k] - cnt["ours 0 " ds[1], k]) / big
          printf "\n- target at most 4 calls per row at %d rows: %.2f, %s\n", big, t, (t <= 4 ? "met" : "NOT met")
        }
      }' "$WORK/share/summary"
    echo
    share_beside_tables
    echo
    share_user_table
    echo
    echo "Where ours' calls per row go ($SHARE_ROWS rows, from the trace of its calls on the vendor fileblock $SHARE_VENDOR):"
    echo
    share_steps "$WORK/share/ours.sheet.trace" "$SHARE_ROWS"
  } | tee "$WORK/share.md"
}

# The runs beside a colleague and an opener, and this work's targets: alone
# at 0.5 and 1 ms, ours at least SQLite's one-transaction import and at most
# 1 call per row; beside the colleague at 0.5 ms at least 3 x the per-row
# floor alone, the colleague never out of budget and never past two retry
# pauses (3 attempts); the opener in within 1 s every time.
share_beside_tables() {
  cat "$WORK/share/summary" "$WORK/share/beside" | awk -v rows="$SHARE_ROWS" '
    { key = $1 " " $2 " " $3; exact[key] = $5; wall[key] = $4
      for (k = 0; k < 5; k++) cnt[key, k] = $(6 + k)
      hmax[key] = $14; ops[key] = $18; amax[key] = $19; ap99[key] = $20; over2[key] = $21; fails[key] = $22; wmax[key] = $23
      opens[key] = $24; omax[key] = $25; op99[key] = $26; over1s[key] = $27; ofails[key] = $28
      if ($1 ~ /\+/) { split($1, f, "+"); if ($2 != 0) { runs[++nr] = $1 " " $3 } } }
    function per_row(a, w, d) { return (a[w " " rows " " d] - a[w " 0 " d]) / rows }
    function rate(us) { return us > 0 ? 1e6 / us : 0 }
    function calls(w, d,   t, k) { t = 0; for (k = 0; k < 5; k++) t += cnt[w " " rows " " d, k] - cnt[w " 0 " d, k]; return t / rows }
    function mark(ok) { return ok ? "met" : "NOT met" }
    END {
      print "Beside another program (" rows "-row sheet; the colleague/opener figures over all runs and the header-only run):"
      print ""
      print "| way | d ms | rows/s at d [as run] | calls/row | longest hold ms | colleague ops | attempts most / p99 | over 2 pauses | out of budget | longest wait ms | opens | open longest / p99 ms | opens over 1 s |"
      print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
      for (i = 1; i <= nr; i++) {
        split(runs[i], f, " "); w = f[1]; d = f[2]; k = w " " rows " " d; k0 = w " 0 " d
        printf "| %s | %s | %.0f [%.0f] | %.2f | %.1f | %d | %d / %d | %d | %d | %.1f | %d | %.0f / %.0f | %d |\n", w, d,
          rate(per_row(exact, w, d)), rate(per_row(wall, w, d)), calls(w, d), hmax[k] / 1000, ops[k] + ops[k0],
          (amax[k] > amax[k0] ? amax[k] : amax[k0]), (ap99[k] > ap99[k0] ? ap99[k] : ap99[k0]),
          over2[k] + over2[k0], fails[k] + fails[k0], (wmax[k] > wmax[k0] ? wmax[k] : wmax[k0]),
          opens[k] + opens[k0], (omax[k] > omax[k0] ? omax[k] : omax[k0]), (op99[k] > op99[k0] ? op99[k] : op99[k0]),
          over1s[k] + over1s[k0] + ofails[k] + ofails[k0]
      }
      print ""
      for (dd = 1; dd <= 2; dd++) {
        d = dd == 1 ? "0.5" : "1"
        if (!(("ours " rows " " d) in exact)) continue
        o = rate(per_row(exact, "ours", d))
        if (("sqlite-rb1 " rows " " d) in exact) {
          q = rate(per_row(exact, "sqlite-rb1", d))
          printf "- target alone at %s ms: ours (%.0f rows/s) >= SQLite one transaction (%.0f): %.2f x, %s\n", d, o, q,
            (q > 0 ? o / q : 0), mark(o >= q)
        }
        printf "- target alone at %s ms: at most 1 call per row at %d rows: %.2f, %s\n", d, rows, calls("ours", d),
          mark(calls("ours", d) <= 1)
      }
      for (i = 1; i <= nr; i++) {
        split(runs[i], f, " "); w = f[1]; d = f[2]; k = w " " rows " " d; k0 = w " 0 " d
        if (w == "ours+colleague") {
          o = rate(per_row(exact, w, d)); fl = rate(per_row(exact, "floor", d))
          if (fl > 0) printf "- target beside the colleague at %s ms: ours >= 3 x the per-row floor alone (%.0f rows/s): %.2f x, %s\n",
            d, fl, o / fl, mark(o >= 3 * fl)
          a = amax[k] > amax[k0] ? amax[k] : amax[k0]
          printf "- target beside the colleague at %s ms: never out of budget (%d), at most 2 retry pauses per operation (most attempts %d): %s\n",
            d, fails[k] + fails[k0], a, mark(fails[k] + fails[k0] == 0 && a <= 3)
        }
        if (w == "ours+opener") {
          m = omax[k] > omax[k0] ? omax[k] : omax[k0]
          printf "- target an opener at %s ms gets in within 1 s every time: %d opens, longest %.0f ms, %d over 1 s or failed, %s\n",
            d, opens[k] + opens[k0], m, over1s[k] + over1s[k0] + ofails[k] + ofails[k0],
            mark(opens[k] + opens[k0] > 0 && m <= 1000 && ofails[k] + ofails[k0] == 0)
        }
      }
    }'
}

# The cases as a user waits for them: whole runs (start to exit, at d) next to
# the marginal rows/s (header-only run subtracted), calls per sheet row with
# the sheet's refused and skipped rows counted in, against SQLite's
# one-transaction import in the same run; then this work's targets, each met
# or missed with what was measured: alone (SHARE_ROWS rows) at 0.5 and 1 ms at
# least 5 x SQLite, into the company at 0.5 ms at least 2 x, beside the
# colleague at 0.5 ms at least SQLite alone with the colleague never out of
# budget and never past two retry pauses.
share_user_table() {
  local refused
  refused=$(for f in "$WORK/out/ours.$SHARE_ROWS.summary" "$WORK/out/ours.$SHARE_INTO_ROWS@into.summary"; do
    [ -f "$f" ] && awk -v f="$(basename "$f" .summary)" -F': ' '
      /^rows read/ { r = $2 } /^vendors added/ { a = $2 } /^refused by the engine/ { x = $2 } /already stored/ { s = $2 }
      END { printf "%s rows=%d added=%d refused=%d stored=%d\n", f, r, a, x, s }' "$f"
  done)
  echo "What the sheets hold (ours' summary): $(echo "$refused" | tr '\n' ';' | sed 's/;$//; s/;/; /g')"
  echo
  # The flush of the vendor file before the ending (what the run reports
  # stored is on the disk): its calls in ours' trace of the whole sheet.
  if [ -f "$WORK/share/ours.sheet.trace" ]; then
    awk '$2 == "fsync" || $2 == "fdatasync" { n++; f[$3]++ }
      END { list = ""; for (k in f) list = list sprintf("%s%s %d", list != "" ? ", " : "", k, f[k])
            printf "Flushes before the ending in ours'"'"' run: %d calls (%s), %d round trips on top of the rows whatever their number.\n\n", n, list, n }' \
      "$WORK/share/ours.sheet.trace"
  fi
  cat "$WORK/share/summary" "$WORK/share/beside" | awk -v rows="$SHARE_ROWS" -v into_rows="$SHARE_INTO_ROWS" \
      -v company="$SHARE_INTO_COMPANY" '
    { key = $1 " " $2 " " $3; exact[key] = $5; have[key] = 1
      for (k = 0; k < 5; k++) cnt[key, k] = $(6 + k)
      ops[key] = $18; amax[key] = $19; fails[key] = $22 }
    function whole(w, n, d) { return exact[w " " n " " d] > 0 ? n * 1e6 / exact[w " " n " " d] : 0 }
    function marginal(w, n, d,   us) { us = (exact[w " " n " " d] - exact[w " 0 " d]) / n; return us > 0 ? 1e6 / us : 0 }
    function calls(w, n, d,   t, k) { t = 0; for (k = 0; k < 5; k++) t += cnt[w " " n " " d, k] - cnt[w " 0 " d, k]; return t / n }
    function line(label, w, n, d, q) {
      if (!((w " " n " " d) in have)) return
      printf "| %s | %s | %.0f | %.0f | %.2f | %.0f / %.0f | %s |\n", label, w, whole(w, n, d), marginal(w, n, d),
        calls(w, n, d), whole(q, n, d), marginal(q, n, d), (whole(q, n, d) > 0 ? sprintf("%.2f", whole(w, n, d) / whole(q, n, d)) : "-")
    }
    function target(label, w, n, d, q, at_least, extra_ok, extra,   x, o, s) {
      if (!((w " " n " " d) in have) || !((q " " n " " d) in have)) { printf "- target %s: not run\n", label; return }
      o = whole(w, n, d); s = whole(q, n, d); x = s > 0 ? o / s : 0
      if (x >= at_least && extra_ok) { printf "- target %s: %.2f x (%.0f against %.0f rows/s, whole runs)%s, met\n", label, x, o, s, extra; return }
      printf "- target %s: %.2f x (%.0f against %.0f rows/s, whole runs)%s, NOT met: ours makes %.2f calls per sheet row (%.2f ms of round trips at %s ms; SQLite %.2f calls), and %.0f ms of its run are start, open, close and flush (the header-only run)\n",
        label, x, o, s, extra, calls(w, n, d), calls(w, n, d) * d, d, calls(q, n, d), exact[w " 0 " d] / 1000
    }
    END {
      print "As a user waits for it (rows/s at d; whole = the whole run from start to exit, marginal = header-only run subtracted):"
      print ""
      print "| case | way | rows/s whole | rows/s marginal | calls per sheet row | SQLite one transaction whole / marginal | ours / SQLite whole |"
      print "|---|---|---:|---:|---:|---:|---:|"
      split("ours other", ws, " ")
      for (dd = 1; dd <= 2; dd++) {
        d = dd == 1 ? "0.5" : "1"
        for (i = 1; i <= 2; i++) line(rows " rows alone, " d " ms", ws[i], rows, d, "sqlite-rb1")
        for (i = 1; i <= 2; i++) line(into_rows " rows into " company " vendors, " d " ms", ws[i] "@into", into_rows, d, "sqlite-rb1@into")
        for (i = 1; i <= 2; i++) line(rows " rows beside the colleague, " d " ms", ws[i] "+colleague", rows, d, "sqlite-rb1")
      }
      print ""
      target("alone at 0.5 ms, " rows " rows: ours >= 5 x SQLite one transaction", "ours", rows, "0.5", "sqlite-rb1", 5, 1, "")
      target("alone at 1 ms, " rows " rows: ours >= 5 x SQLite one transaction", "ours", rows, "1", "sqlite-rb1", 5, 1, "")
      if (into_rows != "")
        target(into_rows " rows into a company of " company " vendors at 0.5 ms: ours >= 2 x SQLite one transaction into the same",
          "ours@into", into_rows, "0.5", "sqlite-rb1@into", 2, 1, "")
      k = "ours+colleague " rows " 0.5"; k0 = "ours+colleague 0 0.5"
      a = amax[k] > amax[k0] ? amax[k] : amax[k0]; f = fails[k] + fails[k0]
      target("beside the colleague at 0.5 ms, " rows " rows: ours >= 1 x SQLite one transaction alone, the colleague never out of budget and at most two retry pauses",
        "ours+colleague", rows, "0.5", "sqlite-rb1", 1, f == 0 && a <= 3,
        sprintf("; colleague: %d operations, %d out of budget, most attempts %d", ops[k] + ops[k0], f, a))
    }'
}
