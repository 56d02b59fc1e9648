#!/bin/sh
# Runs every fuzz target the build made for a while:
# fuzz/run.sh <build dir> <seconds>; fails when any target fails.
# Inputs the fuzzer finds go to <build dir>/fuzz-corpus/<target> (the seeds
# in fuzz/corpus stay as they are); an input that makes a target fail is
# kept in fuzz/regressions/<target>/, where the stress tests replay it.
set -u
BUILD=${1:?build dir}
SECONDS_EACH=${2:-60}
HERE=$(cd "$(dirname "$0")" && pwd)
failed=0
found=0
for exe in "$BUILD"/fuzz/*_fuzzer; do
  [ -x "$exe" ] || continue
  found=1
  target=$(basename "$exe" _fuzzer)
  work="$BUILD/fuzz-corpus/$target"
  crashes="$BUILD/fuzz-crashes/$target"
  mkdir -p "$work" "$crashes"
  log="$BUILD/fuzz-$target.log"
  seeds="$HERE/corpus/$target"
  [ -d "$seeds" ] || seeds=
  # shellcheck disable=SC2086 # no seeds: no second folder
  "$exe" "$work" $seeds \
    -max_total_time="$SECONDS_EACH" -max_len=20000 -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$crashes/" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  echo "$target: ${runs:-?} executions in ${SECONDS_EACH} s, $cov, exit $status"
  if [ "$status" -ne 0 ]; then
    failed=1
    mkdir -p "$HERE/regressions/$target"
    for input in "$crashes"/*; do
      [ -f "$input" ] && cp "$input" "$HERE/regressions/$target/" && echo "  kept $(basename "$input")"
    done
    grep -m5 -E 'ERROR|SUMMARY|fuzz' "$log" | sed 's/^/  /'
  fi
done
[ "$found" -eq 1 ] || { echo "no fuzz targets in $BUILD/fuzz"; exit 1; }
exit $failed
