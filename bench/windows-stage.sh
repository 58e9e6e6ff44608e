#!/usr/bin/env bash
# Times CI's Windows stage as CI meets it: a fresh clone, an empty cache (the Qt for Windows
# unpacked from ../shared/windows, a new Wine prefix), pinned to two cores. Prints its table
# rows: the stage's time and the sizes of the zip and the installer it made.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q . "$work/main"
ln -s "$(cd .. && pwd)/shared" "$work/shared"
cores=0,1
start=$(date +%s)
(cd "$work/main" && export RTR_WINDOWS_CACHE="$work/cache" QT_QPA_PLATFORM=offscreen &&
    taskset -c "$cores" tools/windows/build.sh --package &&
    taskset -c "$cores" tools/windows/check-packages-home.sh) >"$work/log" 2>&1 ||
    { tail -20 "$work/log" >&2; echo "| Windows stage of CI, 2 cores | failed | | over |"; exit 0; }
seconds=$(($(date +%s) - start))
verdict=ok
[ "$seconds" -le 360 ] || verdict=over
printf '| Windows stage of CI, 2 cores, fresh cache: cross-build, suite under Wine, zip and installer checked | %d min %02d s | <= 6 min | %s |\n' \
    $((seconds / 60)) $((seconds % 60)) "$verdict"
megabytes() { awk -v bytes="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", bytes / 1e6 }'; }
zip=$(ls "$work"/main/build-windows/routerpanel-*-windows-x64.zip)
installer=$(ls "$work"/main/build-windows/routerpanel-*-windows-x64-setup.exe)
printf '| Windows bundle sizes: portable zip (installer) | %s MB (%s MB) | | |\n' \
    "$(megabytes "$zip")" "$(megabytes "$installer")"
