#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs every test: the unit, GUI and
# install tests, then the core under AddressSanitizer, UBSan and ThreadSanitizer, then each
# fuzzing target for FUZZ_SECONDS (60 by default).
#   bash scripts/test.sh           everything
#   bash scripts/test.sh quick     the plain build's tests only
set -euo pipefail
cd "$(dirname "$0")/.."
stage() { printf '\n==== %s (%s)\n' "$1" "$(date -u +%T)"; }

stage "build and test"
bash scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" --timeout 600
[ "${1:-}" = quick ] && exit 0

stage "sanitizers"
bash scripts/sanitize.sh
stage "fuzzing"
bash scripts/fuzz.sh
stage "done"
