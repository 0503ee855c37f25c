#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ with clang, AddressSanitizer and UBSan, then runs
# each for FUZZ_SECONDS (default 60) on its seeds. Prints the executions and the coverage of each
# target; exits non-zero when one crashed, keeping the input under build-fuzz/fuzz/crashes/.
# The corpus each run grows stays in build-fuzz/fuzz/corpus/ for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build-fuzz
seconds="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMARVIK_FUZZ=ON -DMARVIK_BUILD_GUI=OFF -DMARVIK_BUILD_TESTS=OFF -DMARVIK_BUILD_BENCH=OFF \
  -DMARVIK_SANITIZE=address,undefined >/dev/null
cmake --build "$build" --target fuzz_targets --parallel

# Longest input per target: a few lines past the classifier's 1024-byte buffer; whole pages;
# a download name well past the file system's 255 bytes; a validator file past its 4096-byte limit.
targets=(zelanalysis indexstore noticeoutline inidocument downloadname copyvalidators)
declare -A max_len=([zelanalysis]=4096 [indexstore]=32768 [noticeoutline]=16384 [inidocument]=4096 [downloadname]=1024 [copyvalidators]=8192)
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=0
report=()
for target in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$target"
  crashes="$build/fuzz/crashes/$target"
  log="$build/fuzz/$target.log"
  mkdir -p "$corpus" "$crashes"
  seeds=()
  for dir in "$build/fuzz/seeds/$target" "fuzz/corpus/$target"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  echo "fuzzing $target for ${seconds}s (log: $log)"
  status=0
  "$build/bin/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -max_len="${max_len[$target]}" -timeout=30 -rss_limit_mb=4096 \
    -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  result=ok
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    result="CRASH (exit $status), input: ${artifact:-none written}"
    grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -5 || true
  fi
  report+=("$(printf '%-15s %12s %7s %7s  %s' "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" "$result")")
done

printf '\n%-15s %12s %7s %7s  %s\n' target executions cov ft result
printf '%s\n' "${report[@]}"
echo "$(( ${#targets[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
