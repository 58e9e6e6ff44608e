#!/usr/bin/env bash
# Runs a command (the Windows test suite) with what its tests need of the machine, mapped into the
# Wine prefix as a Windows desk would have it:
#   COM31 and COM32: the two ends of one pseudo-terminal pair, a null-modem cable between two
#                    COM ports (RTR_TEST_SERIAL_LINE=COM31,COM32);
#   S:               a 64 KiB tmpfs, a disk to fill (RTR_TEST_SMALL_DRIVE);
#   R:               an empty folder mounted read-only (RTR_TEST_READONLY_DRIVE).
# The drives need mounts, so root; without them their tests skip and say why.
set -euo pipefail
source "$(dirname "$0")/env.sh"
devices=$RTR_WINEPREFIX/dosdevices
work=$(mktemp -d)
pids=()
mounts=()
cleanup() {
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
    rm -f "$devices/com31" "$devices/com32" "$devices/s:" "$devices/r:"
    rm -rf "$work"
}
trap cleanup EXIT

# One Wine server and its services for the whole run, started here with no output of theirs:
# started by the first test instead, they would hold that test's output open until they end.
start_wineserver
WINEPREFIX="$RTR_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1

# The cable: socat joins two pseudo-terminals; a holder keeps each far end open, so a port closed
# by one test and opened by the next is the same line.
socat pty,raw,echo=0,link="$work/com31" pty,raw,echo=0,link="$work/com32" </dev/null &
pids+=($!)
for _ in $(seq 100); do
    [ -e "$work/com31" ] && [ -e "$work/com32" ] && break
    sleep 0.05
done
for end in com31 com32; do
    device=$(readlink -f "$work/$end")
    sleep infinity <>"$device" &
    pids+=($!)
    ln -sfn "$device" "$devices/$end"
done
export RTR_TEST_SERIAL_LINE=COM31,COM32

mkdir -p "$work/small" "$work/readonly"
if mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
    mounts+=("$work/small")
    ln -sfn "$work/small" "$devices/s:"
    export RTR_TEST_SMALL_DRIVE=S:
else
    echo "No small disk for the tests (mounting needs root): their full-disk cases skip."
fi
if mount --bind "$work/readonly" "$work/readonly" 2>/dev/null; then
    mounts+=("$work/readonly")
    if mount -o remount,bind,ro "$work/readonly" 2>/dev/null; then
        ln -sfn "$work/readonly" "$devices/r:"
        export RTR_TEST_READONLY_DRIVE=R:
    fi
fi
[ -n "${RTR_TEST_READONLY_DRIVE:-}" ] ||
    echo "No read-only disk for the tests (mounting needs root): their read-only cases skip."

"$@"
