#!/usr/bin/env bash
# Rewrites the expected event streams of the end-to-end scenarios from what
# the simulator delivers now, then shows what changed. Review the diff
# before committing: an expectation changes only on purpose.
#   scripts/update-expectations.sh [BUILD_DIR] [SCENARIO_NAME ...]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
shift || true
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tallyhawk-sim >/dev/null
sim="$build/tools/sim/tallyhawk-sim"

dir=tests/e2e/scenarios
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$dir"/*.scn; do names+=("$(basename "$f" .scn)"); done
fi
for name in "${names[@]}"; do
  "$sim" --stable "$dir/$name.scn" >"$dir/$name.expected"
  echo "wrote $dir/$name.expected"
done
git --no-pager diff --stat -- "$dir"
