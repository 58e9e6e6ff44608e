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

start_xvfb
unset QT_QPA_PLATFORM # the real Windows platform, in a window
start_wineserver
# Where to click: the controls' centres, as the Windows build lays them out.
QT_QPA_PLATFORM=offscreen "$here/wine-run.sh" "$build/rtrgrab.exe" --centres </dev/null |
    tr -d '\r' >"$work/centres"

"$here/wine-run.sh" "$build/rtrsim.exe" --port 0 </dev/null >"$work/sim.log" 2>&1 &
pids+=($!)
port=$(simulator_port "$work/sim.log" 10)

# The log is the panel's own account of what it did; Wine shows the Unix files as drive Z:.
# A bundled panel (its Qt beside it) runs with only its own DLLs, so that one missing fails here.
bundled=0
[ -f "$(dirname "$panel")/Qt6Core.dll" ] && bundled=1
RTR_WINE_BUNDLED=$bundled "$here/wine-run.sh" "$panel" --port "$port" --log "Z:$work/panel.log" </dev/null >"$work/panel.out" 2>&1 &
pids+=($!)
wid=$(panel_window 15 "$work/panel.out")
click_until "$work/centres" cmdConnect "$work/panel.log" $'\tconnected' 15
# Take is enabled at the next monitor tick.
click_until "$work/centres" cmdTake "$work/sim.log" 'tcp#1 <- ".SVAB1,1' 15
wait_for_line "$work/panel.log" $'\treceived\tOK' 15
if [ -n "$picture" ]; then
    settled_picture "$wid" "$picture"
fi
click_until "$work/centres" cmdSrcDownload "$work/panel.log" $'\tdownload started' 15
wait_for_line "$work/panel.log" $'\tfile written\t' 15
