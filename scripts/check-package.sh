#!/usr/bin/env bash
# The module as a distribution builds and ships it: a Release build with
# warnings as errors and the tests off (GoogleTest is not looked for),
# installed into a DESTDIR with --prefix /usr on Debian's multiarch layout.
# Hosts are then built against that install only: the consumer through
# find_package and through pkg-config, and examples/glib-host, which must
# deliver zr_pgin, zr_imp and zr_clck, with nothing else on its stdout and
# nothing on its stderr.
# Usage: scripts/check-package.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${1:-$(nproc 2>/dev/null || echo 2)}
build=$PWD/build/package
stage=$build/stage
libdir=lib/x86_64-linux-gnu
fail() { echo "check-package: $*" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTALLYHAWK_BUILD_TESTS=OFF -DTALLYHAWK_SANITIZE= \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_LIBDIR=$libdir >/dev/null
cmake --build "$build" -j "$jobs"

rm -rf "$stage" "$build/tools-only" "$build/hosts"
DESTDIR=$stage cmake --install "$build" >/dev/null
DESTDIR=$build/tools-only cmake --install "$build" --component tools >/dev/null
for f in usr/bin/tallyhawk-sim usr/bin/tallyhawk-inspect usr/share/man/man1/tallyhawk-sim.1 \
         usr/share/man/man1/tallyhawk-inspect.1; do
  [ -s "$stage/$f" ] || fail "$f is not installed"
  [ -s "$build/tools-only/$f" ] || fail "$f is not in component tools"
done
[ ! -e "$build/tools-only/usr/include" ] || fail "component tools holds the headers"
grep -q '^\.SH SCENARIO FILES' "$stage/usr/share/man/man1/tallyhawk-sim.1" \
  || fail "the simulator's manual page lacks the scenario format"
pc=$stage/usr/$libdir/pkgconfig/tallyhawk.pc
grep -qx 'prefix=/usr' "$pc" || fail "tallyhawk.pc: $(head -1 "$pc")"
grep -q 'INTERFACE_COMPILE_FEATURES "cxx_std_17"' \
  "$stage/usr/$libdir/cmake/tallyhawk/tallyhawkTargets.cmake" \
  || fail "the imported target does not carry its C++ standard"

mkdir -p "$build/hosts"
export LD_LIBRARY_PATH=$stage/usr/$libdir
flags=$(PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_LIBDIR=$stage/usr/$libdir/pkgconfig \
        pkg-config --cflags --libs tallyhawk)
# shellcheck disable=SC2086
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/module/consumer/main.cc $flags \
  -o "$build/hosts/consumer-pc"
"$build/hosts/consumer-pc" >/dev/null

cmake -S examples/glib-host -B "$build/hosts/glib-host" -G Ninja \
  -DCMAKE_PREFIX_PATH="$stage/usr" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic" >/dev/null
cmake --build "$build/hosts/glib-host" >/dev/null
out=$build/hosts/glib-host.out
XDG_CONFIG_HOME=$build/hosts/config TALLYHAWK_LOG=$build/hosts/glib-host.log \
  timeout 30 "$build/hosts/glib-host/glib-host" >"$out" 2>"$out.err" || fail "glib-host failed"
[ ! -s "$out.err" ] || fail "the module wrote to the host's stderr: $(head -3 "$out.err")"
for event in zr_pgin zr_imp zr_clck; do
  grep -q "^$event " "$out" || fail "glib-host did not deliver $event"
done
! grep -qv '^zr_' "$out" || fail "glib-host's stdout holds more than its events"
grep -qx 'start\.\.\.' "$build/hosts/glib-host.log" || fail "TALLYHAWK_LOG got no worker line"
echo "Package checks passed."
