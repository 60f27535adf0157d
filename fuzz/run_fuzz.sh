#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS seconds.
#
#   fuzz/run_fuzz.sh SECONDS [TARGET...]
#
# Targets: sheet user_settings install_settings company_list message_file
# fileblock (all when none is named). Each starts from its seed corpus in
# fuzz/corpus/<target>/ and keeps what it learns in the build directory
# (FUZZ_BUILD_DIR, default /tmp/impvnd-fuzz-build), never in the repository.
# A crash, hang, leak or sanitizer report leaves the input in
# $FUZZ_BUILD_DIR/fuzz-work/<target>/ and makes the script fail; keep it as a
# regression case by copying it to fuzz/regressions/<target>/ (the test
# "fuzz_regression_test" replays those).
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-/tmp/impvnd-fuzz-build}
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(sheet user_settings install_settings company_list message_file fileblock)

if [[ ! -f $build_dir/build.ninja ]]; then
  CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja -DIMPVND_FUZZ=ON -DIMPVND_WITH_QT=OFF \
    -DIMPVND_TEST_FOLDERS="" >/dev/null
fi
cmake --build "$build_dir" --target fuzz_targets

# Longest input per target: fileblocks need room for a data and an index file.
max_len() { [[ $1 == fileblock ]] && echo 65536 || echo 8192; }

failed=()
for target in "${targets[@]}"; do
  work=$build_dir/fuzz-work/$target
  mkdir -p "$work/corpus"
  echo "== $target: $seconds s"
  log=$work/last.log
  if "$build_dir/fuzz/fuzz_$target" "$work/corpus" "$source_dir/fuzz/corpus/$target" \
       -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$target")" \
       -artifact_prefix="$work/" -print_final_stats=1 >"$log" 2>&1; then
    grep -E "^(Done|stat::number_of_executed_units)" "$log" || true
  else
    failed+=("$target")
    grep -E "ERROR|SUMMARY|Test unit written|fuzz property failed" "$log" | head -20 || true
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "findings in: ${failed[*]} (inputs in $build_dir/fuzz-work/<target>/, logs in last.log)" >&2
  exit 1
fi
echo "no findings"
