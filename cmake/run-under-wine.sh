#!/usr/bin/env bash
# How ctest runs a Windows test program: run-under-wine.sh WINE PROGRAM [ARGS...]
#
# The program's output goes to a file of its own and is passed on when the
# program has ended. Wine's services, when a program starts them, live as
# long as the wineserver and keep the standard handles they inherited; had
# they inherited ctest's pipe, ctest would wait for its end for ever.
#
# Wine now and then fails to start a program at all: it ends at once, failing,
# without a byte of output, before the program's main runs (every test
# program prints its first line on entry). Only such a start is tried again,
# twice at most, and said so; a program that ran and failed fails.
set -u
wine=$1
shift
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
for attempt in 1 2 3; do
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then break; fi
  echo "Wine did not start $(basename "$1") (attempt $attempt: status $status, no output)" >&2
done
# Apart, as the program wrote them: ctest reads the list of a program's cases
# from its standard output alone.
cat "$out"
cat "$err" >&2
exit "$status"
