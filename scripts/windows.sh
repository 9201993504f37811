#!/usr/bin/env bash
# Builds wortreg.exe, the 32-bit Windows console program, from the same
# source with mingw-w64 in build-win/, and tests it under Wine: the unit
# tests that hold on both platforms, and the end-to-end suite of the Linux
# build run against wortreg.exe. Installs the cross compiler and Wine (with
# Debian's i386 architecture) when run as root.
#
#   scripts/windows.sh            build and test
#   scripts/windows.sh --build    build only: build-win/wortreg.exe
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

missing=""
for p in g++-mingw-w64-i686 wine wine32:i386; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing" >&2
    dpkg --add-architecture i386
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq g++-mingw-w64-i686 wine wine32 >&2
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo dpkg --add-architecture i386 && sudo apt-get update && sudo apt-get install g++-mingw-w64-i686 wine wine32" >&2
    exit 1
  fi
fi

if [ ! -f build-win/build.ninja ]; then
  cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C build-win
[ "${1:-}" = "--build" ] && exit 0

export WINEPREFIX=$PWD/build-win/wine WINEDEBUG=-all
wine wineboot --init >/dev/null 2>&1 || true
wine build-win/wortreg_unit_tests.exe

wortreg_configure
ninja -C build wortreg_e2e_tests
WORTREG_E2E_WINDOWS_EXE=$PWD/build-win/wortreg.exe WORTREG_E2E_HOLD_OPEN=$PWD/build-win/hold_open.exe \
  build/wortreg_e2e_tests
