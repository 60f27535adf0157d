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

SHARE_ROWS="${BENCH_SHARE_ROWS:-2000}"
SHARE_COUNT_ROWS="${BENCH_SHARE_COUNT_ROWS-100000}"
SHARE_DELAYS=(${BENCH_SHARE_DELAYS:-0 0.2 0.5 1})
SHARE_RUNS="${BENCH_SHARE_RUNS:-$RUNS}"
SHARE_TRACE_ROWS=20
SHARE_VENDOR=APFILE01  # the vendor fileblock of the company
SHARE_WAYS=(ours floor sqlite-rb)
[ -n "$OTHER_CLI" ] && SHARE_WAYS=(ours other floor sqlite-rb)

# The sheets this mode needs, besides the header-only one.
share_sheet_rows() { printf '%s\n' "$SHARE_ROWS" $SHARE_COUNT_ROWS "$SHARE_TRACE_ROWS" | sort -un | tr '\n' ' '; }

# share_run WAY ROWS DELAY_MS [TRACE_FILE]: one run with the model preloaded;
# appends "<bench-measure line> <counts line> delay_us=D" to share/WAY.ROWS.DELAY.
share_run() {
  local way=$1 n=$2 d=$3 trace=${4:-} tag="$1.$2.$3"
  local delay_us
  delay_us=$(awk -v d="$d" 'BEGIN { printf "%g", d * 1000 }')
  prepare "$way" "$WORK/sheet$n.csv"
  rm -f "$WORK/share/run.time" "$WORK/share/run.calls"
  if ! "$BIN/bench-measure" "$WORK/share/run.time" env LD_PRELOAD="$BIN/bench-share-delay.so" \
      BENCH_SHARE_PREFIX="$SHARE_DIR" BENCH_SHARE_DELAY_US="$delay_us" BENCH_SHARE_REPORT="$WORK/share/run.calls" \
      ${trace:+BENCH_SHARE_TRACE="$trace"} "${CMD[@]}" >"$WORK/out/$tag.out" 2>"$WORK/out/$tag.err"; then
    echo "$way failed on $n rows at $d ms:" >&2
    cat "$WORK/out/$tag.err" >&2
    exit 1
  fi
  check_summary "$way" "$n" "$WORK/out/$tag.out"
  [ -s "$WORK/share/run.calls" ] || { echo "$way: the delay library reported nothing" >&2; exit 1; }
  echo "$(cat "$WORK/share/run.time") $(cat "$WORK/share/run.calls") delay_us=$delay_us" >>"$WORK/share/$tag"
  cleanup
}

# share_stat FILE: the median over the runs of the wall time and of the wall
# time at exactly the model's delay, in µs, the counts of the first run, the
# delay served and the delayed calls of all runs, and the lock holds: the
# median over the runs of each run's longest hold at d, its 99th percentile at
# d (µs), its number of holds and its round trips per hold.
share_stat() {
  awk '{ delete v; for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
         wall[NR] = v["wall_us"]; exact[NR] = v["wall_us"] - v["served_us"] + v["delayed"] * v["delay_us"]
         if (NR == 1) counts = v["reads"] " " v["writes"] " " v["locks"] " " v["unlocks"] " " v["other"] " " v["local"]
         served += v["served_us"]; delayed += v["delayed"]
         hmax[NR] = v["hold_max_us"] + 0; hp99[NR] = v["hold_p99_us"] + 0; holds[NR] = v["holds"] + 0
         per[NR] = v["holds"] > 0 ? v["hold_calls"] / v["holds"] : 0 }
       function median(a, n,   i, j, t) {
         for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
         return a[int((n + 1) / 2)] }
       END { print median(wall, NR), median(exact, NR), counts, served, delayed,
                   median(hmax, NR), median(hp99, NR), median(holds, NR), median(per, NR) }' "$1"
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
  for ((r = 1; r <= SHARE_RUNS; r++)); do
    echo "== shared folder, round $r of $SHARE_RUNS ($SHARE_ROWS rows)"
    for d in "${SHARE_DELAYS[@]}"; do
      for way in "${SHARE_WAYS[@]}"; do
        printf '  %-10s %4s ms\n' "$way" "$d"
        share_run "$way" 0 "$d"
        share_run "$way" "$SHARE_ROWS" "$d"
      done
    done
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

  {
    echo "# Import over a shared folder (delay model)"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $load_before before and $load_after after"\
         "($elapsed s). Every file system call on the way's own files delayed by a sleep of the given time"\
         "(bench-share-delay.so); $SHARE_ROWS-row sheet, seed $SEED, header-only sheet subtracted, median of"\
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
        # The targets: at 0.5 ms per call, rows/s at least 4 x the import as it was
        # before batches (way "other", when given) and 5 x SQLite rollback; every
        # hold of ours about 20 ms at most (21 ms counted as met: the clock of the model
        # and the millisecond clock of the program differ by a little).
        for (j = 1; j <= nd; j++) if (ds[j] == 0.5) half = ds[j]
        if (half != "") {
          o = rate(per_row(exact, "ours", half))
          if (("other " rows " " half) in exact) {
            x = ratio(o, rate(per_row(exact, "other", half)))
            printf "- target at 0.5 ms: ours >= 4 x before batches (other): %s, %s\n", shown(x, "%.2f"), (x >= 4 ? "met" : "NOT met")
          }
          x = ratio(o, rate(per_row(exact, "sqlite-rb", half)))
          printf "- target at 0.5 ms: ours >= 5 x SQLite rollback: %s, %s\n", shown(x, "%.2f"), (x >= 5 ? "met" : "NOT met")
        }
        longest = 0; list = ""
        for (j = 1; j <= nd; j++) {
          h = hmax["ours " rows " " ds[j]] / 1000; if (h > longest) longest = h
          list = list sprintf("%s%.1f at %s ms", j > 1 ? ", " : "", h, ds[j])
        }
        printf "- target lock held about 20 ms at most: longest hold of ours %s, %s\n", list, (longest <= 21 ? "met" : "NOT met")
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
    echo "Where ours' calls per row go ($SHARE_ROWS rows, from the trace of its calls on the vendor fileblock $SHARE_VENDOR):"
    echo
    share_steps "$WORK/share/ours.sheet.trace" "$SHARE_ROWS"
  } | tee "$WORK/share.md"
}
