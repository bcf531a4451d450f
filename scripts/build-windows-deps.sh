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

# Debian's libjsoncpp source package, unpacked into DIR/jsoncpp-src. apt-get
# source needs a deb-src entry; one is added for the download and removed
# after, whatever happens.
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
source_list=/etc/apt/sources.list.d/tallyhawk-jsoncpp-src.sources
remove_source_list() {
  [ -e "$source_list" ] || return 0
  "${sudo[@]}" rm -f "$source_list"
  "${sudo[@]}" apt-get update -qq >/dev/null 2>&1 || true
}
fetch_jsoncpp_source() {
  [ -d "$dir/jsoncpp-src" ] && return 0
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  trap remove_source_list EXIT
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | "${sudo[@]}" tee "$source_list" >/dev/null
  "${sudo[@]}" apt-get update -qq
  mkdir -p "$dir/download"
  (cd "$dir/download" && apt-get source --download-only libjsoncpp)
  remove_source_list
  rm -rf "$dir/unpack"
  dpkg-source -x "$(ls "$dir"/download/libjsoncpp_*.dsc | head -1)" "$dir/unpack" >/dev/null
  mv "$dir/unpack" "$dir/jsoncpp-src"
}

fetch_jsoncpp_source
build jsoncpp "$dir/jsoncpp-src" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
  -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON
