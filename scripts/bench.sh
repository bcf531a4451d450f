#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them all (medians of 5 repetitions)
# into bench-results.json and prints the goal ratios. BENCH_BUILD_DIR picks
# the build directory (default build/bench); extra arguments go to the
# benchmark binary (e.g. --benchmark_filter=Rescan). Then the host-report
# benchmarks into bench-host-results.json, with their own table, and, when
# the build found Qt 6, the Qt host benchmarks into bench-qt-results.json.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build="${BENCH_BUILD_DIR:-build/bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYHAWK_BUILD_TESTS=OFF \
  -DTALLYHAWK_BUILD_BENCH=ON
targets=(tallyhawk_bench tallyhawk_host_bench)
with_qt=$(grep -Eqix 'TALLYHAWK_BUILD_QT:BOOL=(ON|TRUE|YES|Y|1)' "$build/CMakeCache.txt" && echo 1 || true)
[ -z "$with_qt" ] || targets+=(tallyhawk_qt_bench)
cmake --build "$build" --target "${targets[@]}" -j "$(nproc 2>/dev/null || echo 2)"

"$build"/bench/tallyhawk_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out=bench-results.json --benchmark_out_format=json "$@" >/dev/null

/usr/bin/python3 scripts/bench_table.py bench-results.json

# The host-report benchmarks: a host process per desktop, bursts of 200 000 events.
"$build"/bench/tallyhawk_host_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out=bench-host-results.json --benchmark_out_format=json >/dev/null
/usr/bin/python3 scripts/host_bench_table.py bench-host-results.json

# The Qt host benchmarks: real widgets on Qt's offscreen platform, the
# reporter's settings file in a folder of their own. The offscreen platform
# warns at every window it resizes; those lines are dropped.
if [ -n "$with_qt" ]; then
  qt_config=$(mktemp -d)
  trap 'rm -rf "$qt_config"' EXIT
  XDG_CONFIG_HOME=$qt_config QT_QPA_PLATFORM=offscreen "$build"/adapters/qt/tallyhawk_qt_bench \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json \
    --benchmark_out=bench-qt-results.json --benchmark_out_format=json >/dev/null \
    2> >(grep -v -e 'does not support propagateSizeHints' -e 'XDG_RUNTIME_DIR not set' >&2)
  /usr/bin/python3 scripts/qt_bench_table.py bench-qt-results.json
fi
