#!/usr/bin/env bash
# Installs the Debian packages the panel needs to build, run and test, and those named as
# arguments (a script's own), when any is missing; with --only, just those named.
set -euo pipefail
. "$(dirname "$0")/apt.sh"

if [ "${1:-}" = "--only" ]; then
    shift
    packages=("$@")
else
    packages=(cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev libxkbcommon-dev
              fonts-dejavu-core iproute2 util-linux "$@")
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
