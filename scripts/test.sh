#!/usr/bin/env bash
# The whole test suite, from a fresh Debian machine: installs what is
# missing, builds under AddressSanitizer + UBSan and runs every test, then
# builds under ThreadSanitizer and runs the tests that involve threads, then
# runs each fuzz target for about 20 s, then cross-builds the Windows DLL and
# runs the suites under Wine.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLYHAWK_SANITIZE=address
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLYHAWK_SANITIZE=thread
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan --output-on-failure -L threaded -j "$jobs"

# A warnings-as-errors Release build, installed the way a distribution
# installs it, with the example host built and run against the install.
scripts/check-package.sh "$jobs"

# Every fuzz target for a short time from its seeds: a harness, a seed or a
# property that regressed fails here.
scripts/fuzz.sh 20

# The Windows DLL and the same suites, cross-built with MinGW-w64 and run
# under Wine.
scripts/test-windows.sh "$jobs"

echo "All tests passed."
