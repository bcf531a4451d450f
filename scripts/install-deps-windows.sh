#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need on a
# Debian machine: the MinGW-w64 compiler with POSIX threads, Wine, Xvfb and
# the GoogleTest sources. Asks apt-get only for packages that are missing.
# `install-deps-windows.sh jsoncpp-source DIR` unpacks Debian's jsoncpp
# source package into DIR (a deb-src entry is added for the download only).
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  sudo=(false)
fi

if [ "${1:-}" = jsoncpp-source ]; then
  dest=$2
  [ -d "$dest/jsoncpp-src" ] && exit 0
  list=/etc/apt/sources.list.d/tallyhawk-jsoncpp-src.sources
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cleanup() { "${sudo[@]}" rm -f "$list"; "${sudo[@]}" apt-get update -qq >/dev/null 2>&1 || true; }
  trap cleanup EXIT
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | "${sudo[@]}" tee "$list" >/dev/null
  "${sudo[@]}" apt-get update -qq
  mkdir -p "$dest/download"
  (cd "$dest/download" && apt-get source --download-only libjsoncpp)
  dsc=$(ls "$dest"/download/libjsoncpp_*.dsc | head -1)
  rm -rf "$dest/unpack" && dpkg-source -x "$dsc" "$dest/unpack" >/dev/null
  mv "$dest/unpack" "$dest/jsoncpp-src"
  exit 0
fi

packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine64 wine xvfb xauth googletest cmake ninja-build dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
