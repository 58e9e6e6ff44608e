#!/usr/bin/env bash
# Remakes docs/panel.png: the panel under Xvfb, connected to the simulated router, after a take.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/waits.sh
tools/setup.sh xvfb xauth xdotool imagemagick
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRTR_BUILD_TESTS=OFF -DRTR_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target rtrpanel rtrsim rtrgrab >/dev/null

work=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

start_xvfb
export QT_QPA_PLATFORM=xcb
# Where to click: the controls' centres, as this build lays them out.
QT_QPA_PLATFORM=offscreen build/tools/rtrgrab --centres >"$work/centres"
build/tools/rtrsim --port 0 >"$work/sim.log" 2>&1 &
pids+=($!)
port=$(simulator_port "$work/sim.log" 5)

build/src/rtrpanel --port "$port" --log "$work/panel.log" &
pids+=($!)
wid=$(panel_window 5)
click_until "$work/centres" cmdConnect "$work/panel.log" $'\tconnected' 5
# Take is enabled at the next monitor tick.
click_until "$work/centres" cmdTake "$work/sim.log" 'crosspoint' 5
wait_for_line "$work/panel.log" $'\treceived\tOK' 5
mkdir -p docs
settled_picture "$wid" docs/panel.png
echo "wrote docs/panel.png"
