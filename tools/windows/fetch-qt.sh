#!/usr/bin/env bash
# Puts Qt 6.4.2 for Windows (mingw-w64) in the cache folder: unpacked from ../shared/windows after
# its checksum is checked, or, where that folder holds no tarball, built from Qt's sources with
# tools/windows/build-qt.sh (5 min 30 s on 15 cores, about half an hour on 2).
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/windows/env.sh
[ -f "$RTR_WINDOWS_QT/lib/cmake/Qt6/qt.toolchain.cmake" ] && exit 0
shared=$PWD/../shared/windows
tarball=qt6.4.2-mingw-w64-x86_64.tar.xz
# The tarball's SHA-256 as the project knows it, not as the folder beside it says.
sha256=0002a8a01f78c3ddbf2c9c0916ddb16dc0628d43dd2d5d9461f73e14aaee7c47
mkdir -p "$RTR_WINDOWS_CACHE"
if [ -f "$shared/$tarball" ]; then
    echo "$sha256  $shared/$tarball" | sha256sum --check --quiet
    tar -xJf "$shared/$tarball" -C "$RTR_WINDOWS_CACHE"
else
    here=$PWD/tools/windows
    (cd "$RTR_WINDOWS_CACHE" && "$here/build-qt.sh" && tar -xJf "$tarball" && rm "$tarball")
fi
