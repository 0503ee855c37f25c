#!/usr/bin/env bash
# Builds in release mode (into build-release/) and runs every benchmark; each prints its figures
# next to its floor or peer, measured in the same run, with the ratio and the target.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-release BUILD_TYPE=Release bash scripts/build.sh
bin=build-release/bin
status=0
for bench in marvik_bench tree_bench rangeload_bench marvik_startup_bench; do
  echo "== $bench"
  "$bin/$bench" "$@" 2>&1 | sed -n '/^figure/,$p' || status=1
done
exit $status
