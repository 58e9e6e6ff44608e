#!/usr/bin/env bash
# Installs the Debian packages the Windows build, its tests and its packages need, when any is
# missing: the panel's own build packages, mingw-w64, the host Qt tools, Wine and its fonts,
# socat (the serial line), NSIS and zip, and Xvfb, xdotool and ImageMagick for the window.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/setup.sh
packages=(ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix qt6-base-dev-tools
          wine64 fonts-wine socat nsis zip xz-utils xvfb xauth xdotool imagemagick)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
