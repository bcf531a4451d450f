#!/usr/bin/env bash
# The module as a distribution builds and ships it: a Release build with
# warnings as errors and the tests off (GoogleTest is not looked for),
# installed into a DESTDIR with --prefix /usr on Debian's multiarch layout.
# Hosts are then built against that install only: the consumer through
# find_package and through pkg-config, the vtable host of tests/module/abi_host
# through pkg-config, and examples/glib-host, which must
# deliver zr_pgin, zr_imp and zr_clck, with nothing else on its stdout and
# nothing on its stderr; with Qt 6, the Qt adapter and its plugin likewise.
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
# The vtable host against the install alone, loading the installed module by path.
# shellcheck disable=SC2086
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -Itests/module/abi_host tests/module/abi_host/main.cc \
  tests/module/abi_host/posix/module_entries.cc $flags -ldl -o "$build/hosts/abi-host"
XDG_CONFIG_HOME=$build/hosts/config "$build/hosts/abi-host" "$stage/usr/$libdir/libtallyhawk.so.1" >/dev/null \
  || fail "the vtable host failed on the installed module"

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

# The Qt adapter, when the build found Qt 6: installed where a host finds it
# (find_package(tallyhawk COMPONENTS qt), tallyhawk-qt.pc), a host built
# against it delivers its page, impression and app out, and the generic
# plugin from the installed plugin folder does the same for that host when
# it does not attach itself.
if grep -Eqix 'TALLYHAWK_BUILD_QT:BOOL=(ON|TRUE|YES|Y|1)' "$build/CMakeCache.txt"; then
  plugins=$stage/usr/$libdir/qt6/plugins
  for f in usr/$libdir/libtallyhawk-qt.a usr/include/tallyhawk/qt/tallyhawk_qt.h \
           usr/include/tallyhawk/qt/channels.h usr/$libdir/cmake/tallyhawk/tallyhawkQtTargets.cmake \
           usr/$libdir/pkgconfig/tallyhawk-qt.pc usr/$libdir/qt6/plugins/generic/libtallyhawkqtplugin.so; do
    [ -s "$stage/$f" ] || fail "$f is not installed"
  done
  consumer=$build/hosts/qt-consumer
  cmake -S tests/module/qt-consumer -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$stage/usr" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic" >/dev/null
  cmake --build "$consumer" >/dev/null
  # Qt's own .pc files are the system's, so no sysroot: the staged files,
  # moved to the stage's prefix, are found before the system's folders.
  mkdir -p "$build/hosts/pc"
  for name in tallyhawk tallyhawk-qt; do
    sed "s|^prefix=/usr\$|prefix=$stage/usr|" "$stage/usr/$libdir/pkgconfig/$name.pc" \
      >"$build/hosts/pc/$name.pc"
  done
  grep -qx 'prefix=/usr' "$stage/usr/$libdir/pkgconfig/tallyhawk-qt.pc" || fail "tallyhawk-qt.pc has another prefix"
  flags=$(PKG_CONFIG_PATH=$build/hosts/pc pkg-config --cflags --libs tallyhawk-qt)
  # shellcheck disable=SC2086
  c++ -std=c++20 -fPIC -Wall -Wextra -Wpedantic -Werror tests/module/qt-consumer/main.cc $flags \
    -o "$build/hosts/qt-consumer-pc"
  held="ids('zr_pgin', 'zr_pgid') == ['home'] and ids('zr_imp') == ['tile']"
  held="$held and ids('zr_appout', 'zr_window_name') == ['main']"
  run_qt_host() {  # EVENTS COMMAND...: runs a host on the offscreen platform, checks its events
    local events=$1; shift
    XDG_CONFIG_HOME=$build/hosts/config QT_QPA_PLATFORM=offscreen timeout 30 "$@" \
      >"$events.out" 2>"$events.err" || fail "$* failed: $(head -3 "$events.err")"
    /usr/bin/python3 adapters/qt/tests/programs/events_hold.py "$events" "$held" \
      || fail "$* did not deliver the page, the tile and app out: $(head -c 600 "$events")"
  }
  run_qt_host "$build/hosts/qt-cmake.jsonl" "$consumer/qt-consumer" "$build/hosts/qt-cmake.jsonl"
  run_qt_host "$build/hosts/qt-pc.jsonl" "$build/hosts/qt-consumer-pc" "$build/hosts/qt-pc.jsonl"
  QT_PLUGIN_PATH=$plugins QT_QPA_GENERIC_PLUGINS=tallyhawk TALLYHAWK_QT_MAIN_WINDOWS=main \
    TALLYHAWK_QT_OUTPUT=$build/hosts/qt-plugin.jsonl \
    run_qt_host "$build/hosts/qt-plugin.jsonl" "$consumer/qt-consumer" --by-plugin
fi
echo "Package checks passed."
