#!/usr/bin/env bash
# Builds the Qt-free core and its tests with sanitizers and runs them; any finding fails.
#   bash scripts/sanitize.sh          both runs
#   bash scripts/sanitize.sh asan     AddressSanitizer + UndefinedBehaviorSanitizer (and
#                                     LeakSanitizer where it can run): every test, in build-asan/
#   bash scripts/sanitize.sh tsan     ThreadSanitizer: the tests that use threads, in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."

which="${1:-all}"
case "$which" in
  all | asan | tsan) ;;
  *)
    echo "usage: $0 [asan|tsan]" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh
jobs="${JOBS:-$(nproc)}"  # JOBS=4 on a machine shared with other builds

# configure FOLDER SANITIZERS OPTIMISATION: line tables for the reports, no full debug
# information. The instrumented test programs are slow to compile; -O0 halves that, and the
# tests still run in seconds.
configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$3 -g1" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$3 -g1" -DMARVIK_BUILD_GUI=OFF -DMARVIK_BUILD_BENCH=OFF \
    -DMARVIK_SANITIZE="$2" >/dev/null
}

# The test cases that run threads: the concurrency program (CTest label "concurrency") and the
# threaded cases of the other programs.
threaded_tests='^(concurrency_tests\..*'
threaded_tests+='|index_tests\.IndexStoreTest\.ReadersNeverSeeAHalfAddedArticle'
threaded_tests+='|index_tests\.ArchiveLoaderTest\.(ParallelRangeLoadEqualsMonthByMonth|ShutdownEndsTheLoadQuietly|CancelKeepsTheMonthsDoneAndNoHalfWrittenCopy|JobsBoundTheDownloadsUnderWay)'
threaded_tests+='|index_tests\.RevalidationTest\.UnchangedPagesAreAnswered304AndGiveTheArticlesOfAFreshDownload'
threaded_tests+='|index_tests\.NetDownloaderTest\.(AbortEndsARunningTransferQuickly|ShutdownAbortsRunningAndRefusesNewTransfers)'
threaded_tests+='|index_tests\.HostileAnswerTest\..*|index_tests\.ArchiveLoaderTest\.DrippingMonthFailsAndTheOthersLoad'
threaded_tests+='|settings_tests\.AppSettingsThreadsTest\..*'
threaded_tests+='|engine_tests\.GoldenPage\.SameResultsFromManyThreads'
threaded_tests+='|state_tests\.(StateDatabaseThreadsTest|StateWriterTest)\..*'
threaded_tests+='|state_problem_tests\..*'
threaded_tests+='|noticeworker_tests\..*'
threaded_tests+='|tree_core_tests\..*)$'

run_asan() {
  configure build-asan address,undefined -O0
  cmake --build build-asan --parallel "$jobs"
  # LeakSanitizer stops the world through ptrace, which fails when this runs under a tracer;
  # leaks are then left unchecked rather than every test failing.
  local leaks=1
  if ! ASAN_OPTIONS=detect_leaks=1 build-asan/bin/util_tests --gtest_filter=-* >/dev/null 2>&1; then
    leaks=0
    echo "sanitize.sh: LeakSanitizer cannot run here; leaks are not checked" >&2
  fi
  ASAN_OPTIONS="detect_leaks=$leaks:halt_on_error=1:abort_on_error=0:strict_string_checks=1" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600
}

run_tsan() {
  configure build-tsan thread -O1
  cmake --build build-tsan --parallel "$jobs" --target concurrency_tests index_tests settings_tests engine_tests tree_core_tests state_tests \
    state_problem_tests noticeworker_tests
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/sanitize-tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" --timeout 600 \
    --no-tests=error -R "$threaded_tests"
}

[ "$which" = tsan ] || run_asan
[ "$which" = asan ] || run_tsan
