#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows (Qt Base and Qt Serial Port; shared, Release, DLLs stripped)
# with Debian's mingw-w64, and packs it as qt6.4.2-mingw-w64-x86_64.tar.xz in the current folder:
# the Qt that tools/windows/fetch-qt.sh otherwise takes from ../shared/windows. 5 min 30 s on 15
# cores (45 minutes of CPU time). Needs root (it installs packages and adds Debian's source
# archive to apt's sources) and 6 GB of disk.
# The sources, each checked before it is used:
#   Qt Base: Debian's qt6-base 6.4.2+dfsg-10 source package (apt checks it against the archive's
#     signed index);
#   Qt Serial Port 6.4.2 (Debian's archive has no source of that version): the tarball in
#     ../shared/windows, checked against its SHA-256 here, or else Qt's own repository at tag
#     v6.4.2, checked to be the commit that tarball was made from.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../apt.sh"
name=qt6.4.2-mingw-w64-x86_64
serialport=qtserialport-6.4.2
serialport_sha256=55057973ea7a3de4eefcde242d7c293d534246ab2659904645bba2d92a639cea
serialport_commit=a29d4f9bb7f6145a6bfe0a0bb3889412a7032bfb
serialport_repository=https://code.qt.io/qt/qtserialport.git
shared=$here/../../../shared/windows
out=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

enable_source_packages
apt_get update -qq
apt_get install -y -qq --no-install-recommends dpkg-dev cmake ninja-build xz-utils git \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools >/dev/null
cd "$work"
apt-get source -qq qt6-base=6.4.2+dfsg-10 >/dev/null

if [ -f "$shared/$serialport-src.tar.xz" ]; then
    echo "$serialport_sha256  $shared/$serialport-src.tar.xz" | sha256sum --check --quiet
    tar -xJf "$shared/$serialport-src.tar.xz"
else
    git clone -q --depth 1 --branch v6.4.2 "$serialport_repository" "$serialport"
    [ "$(git -C "$serialport" rev-parse HEAD)" = "$serialport_commit" ] || {
        echo "build-qt: tag v6.4.2 of $serialport_repository is not commit $serialport_commit" >&2
        exit 1
    }
fi

prefix=$work/$name
mkdir -p "$prefix"
cat >"$prefix/mingw-w64-x86_64.cmake" <<'TC'
# Cross toolchain for 64-bit Windows with Debian's mingw-w64 (posix thread model), finding this
# Qt beside it. Use with -DCMAKE_TOOLCHAIN_FILE=<this folder>/lib/cmake/Qt6/qt.toolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-ar)
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${CMAKE_CURRENT_LIST_DIR}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
# No OpenGL, SQL, D-Bus, printing or TLS through OpenSSL; the third-party libraries Qt bundles.
# Debian's source drops the tablet library the Windows platform plugin would use, so tablet
# events are off.
cmake -S qt6-base-6.4.2+dfsg -B build-qtbase -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DINPUT_opengl=no -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_freetype=ON >qtbase-configure.log
cmake --build build-qtbase --parallel "$(nproc)" >qtbase-build.log
cmake --install build-qtbase >/dev/null
"$prefix/bin/qt-cmake" -S "$serialport" -B build-qtserialport -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF >serialport-configure.log
cmake --build build-qtserialport --parallel "$(nproc)" >serialport-build.log
cmake --install build-qtserialport >/dev/null
# Relocatable: the Qt toolchain file finds the mingw one beside it, wherever the folder is.
sed -i "s|set(__qt_initially_configured_toolchain_file \".*\")|set(__qt_initially_configured_toolchain_file \"\${CMAKE_CURRENT_LIST_DIR}/../../../mingw-w64-x86_64.cmake\")|" \
    "$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
find "$prefix" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
tar -C "$work" -cf - "$name" | xz -9 -T0 >"$out/$name.tar.xz"
echo "$out/$name.tar.xz"
