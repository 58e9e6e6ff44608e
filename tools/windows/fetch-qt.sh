#!/usr/bin/env bash
# Puts Qt 6.4.2 for Windows (mingw-w64) in the cache folder: unpacked from ../shared/windows after
# its checksum is checked, or, where that folder is absent, built with its script (about 5
# minutes on 15 cores, much longer on 2).
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/windows/env.sh
[ -f "$RTR_WINDOWS_QT/lib/cmake/Qt6/qt.toolchain.cmake" ] && exit 0
shared=$PWD/../shared/windows
tarball=qt6.4.2-mingw-w64-x86_64.tar.xz
mkdir -p "$RTR_WINDOWS_CACHE"
if [ -f "$shared/$tarball" ]; then
    (cd "$shared" && sha256sum --check --ignore-missing --quiet SHA256SUMS)
    tar -xJf "$shared/$tarball" -C "$RTR_WINDOWS_CACHE"
elif [ -x "$shared/build-qt.sh" ]; then
    (cd "$RTR_WINDOWS_CACHE" && "$shared/build-qt.sh" && tar -xJf "$tarball" && rm "$tarball")
else
    echo "No Qt for Windows: ../shared/windows holds neither $tarball nor build-qt.sh" >&2
    exit 1
fi
