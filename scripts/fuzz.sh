#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) and runs
# every one of them at once for SECONDS each (default 60), starting from its
# seed corpus fuzz/corpus/<target>; new inputs go to <build>/corpus/<target>.
# Exits non-zero when a target crashes, leaks, times out or breaks its
# property; the input that did it is kept in <build>/findings/.
# Usage: scripts/fuzz.sh [SECONDS]   (FUZZ_BUILD_DIR, default build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build/fuzz}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DTALLYHAWK_BUILD_TESTS=OFF -DTALLYHAWK_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

mkdir -p "$build/findings" "$build/logs"
declare -A pids
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  mkdir -p "$build/corpus/$target"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
    "$build/corpus/$target" "$seeds" >"$build/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
for target in $(printf '%s\n' "${!pids[@]}" | sort); do
  if wait "${pids[$target]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $target: ok, $runs runs in ${seconds} s"
  else
    failed=1
    echo "fuzz $target: FAILED (log $build/logs/$target.log)"
    tail -n 40 "$build/logs/$target.log"
  fi
done
exit "$failed"
