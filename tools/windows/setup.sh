#!/usr/bin/env bash
# Installs the Debian packages the Windows build, its tests and its packages need, when any is
# missing: the panel's own build packages, mingw-w64, the host Qt tools, Wine and its fonts,
# socat (the serial line), NSIS, zip, wixl and msitools (the MSI), osslsigncode and OpenSSL for signing,
# Xvfb, xdotool and ImageMagick for the window, and the packages whose licence texts the bundle
# ships (the mingw-w64 runtime's, Qt's, base-files').
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup.sh ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    qt6-base-dev-tools wine64 fonts-wine socat nsis zip xz-utils xvfb xauth xdotool imagemagick \
    gcc-mingw-w64-x86-64-posix-runtime mingw-w64-common libqt6core6 libqt6serialport6 base-files \
    osslsigncode openssl wixl msitools
