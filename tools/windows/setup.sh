#!/usr/bin/env bash
# Installs the Debian packages the Windows build, its tests and its packages need, when any is
# missing: the panel's own build packages, mingw-w64, the host Qt tools, Wine and its fonts,
# socat (the serial line), NSIS and zip, and Xvfb, xdotool and ImageMagick for the window.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup.sh ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    qt6-base-dev-tools wine64 fonts-wine socat nsis zip xz-utils xvfb xauth xdotool imagemagick
