#!/usr/bin/env bash
# Cross-builds Dossaro for Windows with mingw-w64 in build-windows/ and runs its tests under Wine. Installs
# what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-packages.sh
install_missing cmake make googletest g++-mingw-w64-x86-64-posix wine wine64

# Lightly optimised: this build is for the tests, and compiles in two thirds of the time. The one to hand out
# is made with -DCMAKE_BUILD_TYPE=Release (see README.md).
scripts/sqlite-for-windows.sh build-windows/sqlite
cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DDOSSARO_SQLITE_AMALGAMATION="$PWD/build-windows/sqlite"
cmake --build build-windows -j"$(nproc)"

# A prefix of the build's own, made once; no Mono or Gecko to offer, since nothing here needs them.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # Without the 32-bit Wine it fails to start a 32-bit helper, yet the 64-bit prefix is made once its
    # server has written it.
    wineboot -i || true
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ]
fi
# One server for every test, so that each does not pay Wine's start.
wineserver -p || true # one may be running already
# Names starting with a dot are hidden only by their attribute, as on Windows.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
trap 'wineserver -k || true' EXIT
cd build-windows
ctest --output-on-failure --timeout 600
