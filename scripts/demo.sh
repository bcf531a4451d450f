#!/usr/bin/env bash
# Builds the simulator in a plain Release build and plays a scenario with it:
# the built-in session of a video client unless arguments say otherwise
# (they are passed to tallyhawk-sim as they are, e.g. --json or a file).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYHAWK_SANITIZE= >/dev/null
cmake --build build/release --target tallyhawk-sim tallyhawk-inspect >/dev/null

exec build/release/tools/sim/tallyhawk-sim "$@"
