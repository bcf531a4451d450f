#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, asking
# apt-get only for packages that are missing (as root, or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libjsoncpp-dev libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libx11-6 xvfb x11-xserver-utils
  dbus dbus-daemon python3 python3-dbus python3-dbusmock python3-gi
  librsvg2-bin binutils file
  qt6-base-dev qt6-tools-dev-tools libglib2.0-dev libgl-dev xauth xdotool
  clang-14 libclang-rt-14-dev
)

# `install-deps.sh demo`: only what scripts/demo.sh needs to build and run
# the simulator.
if [ "${1:-}" = demo ]; then
  packages=(build-essential cmake ninja-build libjsoncpp-dev)
fi
# `install-deps.sh windows`: what scripts/test-windows.sh needs for the
# cross build and its tests under Wine (dpkg-dev unpacks Debian's jsoncpp
# source for it).
if [ "${1:-}" = windows ]; then
  packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
            wine64 wine xvfb xauth googletest cmake ninja-build dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
