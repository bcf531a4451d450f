#!/usr/bin/env bash
# The Windows suite: cross-builds the module and its tests with MinGW-w64
# (Debug, no sanitizers) and runs them under Wine through CTest. The Wine
# prefix is a fresh headless one inside the build folder; nothing outside
# build/windows is touched. Exits non-zero when anything fails.
# Usage: test-windows.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows

jobs=${1:-$(nproc 2>/dev/null || echo 2)}
build=build/windows
mkdir -p "$build"
scripts/build-windows-deps.sh "$build/deps" "$jobs"
deps=$(cd "$build/deps/prefix" && pwd)

export WINEPREFIX="$(pwd)/$build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: the tests need neither, and no install dialog may wait.
# No crash debugger either: a crashed test exits at once with its failure
# instead of being held by winedbg.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
if [ ! -f "$WINEPREFIX/.no-crash-debugger" ]; then
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
  wineserver -w
  touch "$WINEPREFIX/.no-crash-debugger"
fi

# Wine's GDI needs a display; a private Xvfb serves it when none is set.
xvfb=
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    break
  done
fi
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

cmake -S . -B "$build/tallyhawk" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DTALLYHAWK_BUILD_QT=OFF \
  -DGTest_DIR="$deps/lib/cmake/GTest" -Djsoncpp_DIR="$deps/lib/cmake/jsoncpp"
# Every target that builds is built and its tests run, so one run shows the
# whole state; a build failure still fails the script.
status=0
cmake --build "$build/tallyhawk" -j "$jobs" -- -k 0 || status=1
# No test program may hold the run: each is stopped after the timeout.
ctest --test-dir "$build/tallyhawk" --output-on-failure -j "$jobs" --timeout 600 || status=1
[ "$status" -eq 0 ] && echo "Windows tests passed."
exit "$status"
