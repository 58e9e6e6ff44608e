#!/usr/bin/env bash
# Drives a Windows panel under Wine in a real window (Xvfb), as an operator would: connects it
# to the simulated router (the Windows one, from build-windows/) over TCP, takes source 1 to
# destination 1 and downloads source name 1; with a second argument, a picture of the window
# after the take. Ends the panel and the simulator afterwards.
#   tools/windows/drive-panel.sh PANEL.EXE [PICTURE.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
source "$here/../waits.sh"
panel=$1
picture=${2:-}
build=$(cd "$here/../.." && pwd)/build-windows
work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
unset QT_QPA_PLATFORM # the real Windows platform, in a window
start_wineserver

"$here/wine-run.sh" "$build/rtrsim.exe" --port 0 </dev/null >"$work/sim.log" 2>&1 &
pids+=($!)
port=$(simulator_port "$work/sim.log" 10)

"$here/wine-run.sh" "$panel" --port "$port" </dev/null >"$work/panel.log" 2>&1 &
pids+=($!)
wid=$(panel_window 15 "$work/panel.log")
sleep 1

# Client-area pixels of the controls (the window is laid out in twips / 15).
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.3; }
click 101 182 # Connect
sleep 1.5     # monitor ticks
click 459 454 # Take
sleep 1
if [ -n "$picture" ]; then
    import -window "$wid" "$picture"
fi
click 99 671  # Download (source names, 0001 to 0001)
sleep 1.5
grep -qF 'tcp#1 <- ".SVAB1,1' "$work/sim.log" ||
    { echo "the take did not reach the simulator" >&2; cat "$work/sim.log" >&2; exit 1; }
