#!/usr/bin/env bash
# Builds the simulator in a plain Release build and plays a scenario with it:
# the built-in session of a video client unless arguments say otherwise
# (they are passed to tallyhawk-sim as they are, e.g. --json or a file).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh demo

# The build's progress goes to stderr, so that the simulator's output
# (e.g. --json) stays clean on stdout.
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYHAWK_SANITIZE= \
  -DTALLYHAWK_BUILD_TESTS=OFF >&2
cmake --build build/demo --target tallyhawk-sim tallyhawk-inspect >&2

exec build/demo/tools/sim/tallyhawk-sim "$@"
