#!/usr/bin/env bash
# Builds Qt Base and Qt Serial Port 6.4.2 with ThreadSanitizer into the cache folder
# (RTR_TSAN_QT, ~/.cache/rtrpanel-tsan/qt6.4.2-tsan unless given), for tools/run-tsan.sh: with
# Debian's Qt, which is not built for it, TSan cannot see the ordering that Qt's event queue gives
# a queued call, and reports every hand-off between threads as a race. By hand, not in CI.
# The sources are those the Windows build uses: Debian's qt6-base 6.4.2+dfsg-10 source package
# (apt checks it against the archive's signed index) and the Qt Serial Port 6.4.2 tarball in
# ../shared/windows, checked against its SHA-256. Needs root (packages, Debian's source archive)
# and about 6 GB of disk.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/apt.sh
source "$here/apt.sh"
prefix="${RTR_TSAN_QT:-${XDG_CACHE_HOME:-$HOME/.cache}/rtrpanel-tsan/qt6.4.2-tsan}"
serialport=qtserialport-6.4.2
serialport_sha256=55057973ea7a3de4eefcde242d7c293d534246ab2659904645bba2d92a639cea
shared=$here/../../shared/windows
[ -f "$prefix/lib/cmake/Qt6SerialPort/Qt6SerialPortConfig.cmake" ] && {
    echo "Qt with ThreadSanitizer is in $prefix already."
    exit 0
}
[ -f "$shared/$serialport-src.tar.xz" ] || {
    echo "The Qt Serial Port sources \"$shared/$serialport-src.tar.xz\" are not there." >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

enable_source_packages
apt_get update -qq
apt_get install -y -qq --no-install-recommends dpkg-dev cmake ninja-build xz-utils g++ \
    libfontconfig-dev libfreetype-dev libxkbcommon-dev libudev-dev >/dev/null
cd "$work"
apt-get source -qq qt6-base=6.4.2+dfsg-10 >/dev/null
echo "$serialport_sha256  $shared/$serialport-src.tar.xz" | sha256sum --check --quiet
tar -xJf "$shared/$serialport-src.tar.xz"

started=$(date +%s)
# What the suite needs: Core, Gui (the offscreen platform, fontconfig fonts), Widgets, Network,
# Test; no X, OpenGL, D-Bus, SQL or printing.
cmake -S qt6-base-6.4.2+dfsg -B build-qtbase -G Ninja \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_sanitize_thread=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_xcb=OFF -DINPUT_opengl=no -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_glib=OFF -DFEATURE_openssl=OFF -DFEATURE_fontconfig=ON \
    -DFEATURE_system_freetype=ON -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF >build-qtbase.log 2>&1 ||
    { tail -40 build-qtbase.log; exit 1; }
cmake --build build-qtbase -j "$(nproc)" >>build-qtbase.log 2>&1 || { tail -40 build-qtbase.log; exit 1; }
cmake --install build-qtbase >/dev/null
cmake -S "$serialport" -B build-serialport -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    >build-serialport.log 2>&1 || { tail -40 build-serialport.log; exit 1; }
cmake --build build-serialport -j "$(nproc)" >>build-serialport.log 2>&1 ||
    { tail -40 build-serialport.log; exit 1; }
cmake --install build-serialport >/dev/null
echo "Qt with ThreadSanitizer is in $prefix: built in $(($(date +%s) - started)) s on $(nproc) cores."
