#!/usr/bin/env bash
# Builds in release mode (into build-release/), runs every benchmark and prints one table of all
# their figures: each next to its floor or peer measured in the same run, with the ratio, the
# target and whether it holds. Exits non-zero when a figure misses its target or a benchmark fails.
# Each benchmark's full output is kept in build-release/bench-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-release BUILD_TYPE=Release bash scripts/build.sh
bin=build-release/bin
logs=build-release/bench-logs
mkdir -p "$logs"
export MARVIK_BENCH_ROWS="$PWD/build-release/bench-rows.tsv"
: >"$MARVIK_BENCH_ROWS"
status=0
for bench in marvik_bench tree_bench rangeload_bench archive_bench marvik_startup_bench state_bench scale_bench; do
  echo "== $bench (log: $logs/$bench.log)"
  if ! "$bin/$bench" "$@" >"$logs/$bench.log" 2>&1; then
    echo "$bench exited with an error; the end of its log:"
    tail -n 20 "$logs/$bench.log"
    status=1
  fi
done

echo
awk -F'\t' '
  BEGIN { n = 0; split("figure\tours\tfloor/peer\tratio\ttarget\tholds", head, "\t")
          for (c = 1; c <= 6; ++c) { cell[0, c] = head[c]; width[c] = length(head[c]) } }
  NF == 6 { ++n; for (c = 1; c <= 6; ++c) { cell[n, c] = $c; if (length($c) > width[c]) width[c] = length($c) } }
  END {
    for (r = 0; r <= n; ++r) {
      line = sprintf("%-" width[1] "s", cell[r, 1])
      for (c = 2; c <= 6; ++c) line = line sprintf("  %" width[c] "s", cell[r, c])
      print line
    }
  }' "$MARVIK_BENCH_ROWS"
if [ ! -s "$MARVIK_BENCH_ROWS" ]; then
  echo "no benchmark wrote a row"
  status=1
elif awk -F'\t' 'NF != 6 || $6 != "yes" { bad = 1 } END { exit !bad }' "$MARVIK_BENCH_ROWS"; then
  echo "some figures miss their targets"
  status=1
fi
exit $status
