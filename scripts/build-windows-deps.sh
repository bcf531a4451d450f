#!/usr/bin/env bash
# Builds the Windows build's libraries with the MinGW-w64 cross compiler
# from Debian's own sources: GoogleTest from /usr/src/googletest (the
# googletest package) and JsonCpp from the libjsoncpp source package.
# Installs them under DIR/prefix; a library already installed is kept.
# Usage: build-windows-deps.sh DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-4}
prefix=$dir/prefix
toolchain=$root/cmake/toolchain-mingw64.cmake

build() {  # name source-dir cmake-args...
  local name=$1 src=$2
  shift 2
  [ -f "$dir/$name.installed" ] && return 0
  rm -rf "$dir/$name-build"
  cmake -S "$src" -B "$dir/$name-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$dir/$name.log"
  cmake --build "$dir/$name-build" -j "$jobs" >>"$dir/$name.log"
  cmake --install "$dir/$name-build" >>"$dir/$name.log"
  touch "$dir/$name.installed"
}

build googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

scripts/install-deps-windows.sh jsoncpp-source "$dir"
build jsoncpp "$dir/jsoncpp-src" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
  -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON
