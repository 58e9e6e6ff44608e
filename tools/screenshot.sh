#!/usr/bin/env bash
# Remakes docs/panel.png: the panel under Xvfb, connected to the simulated router, after a take.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/waits.sh
tools/setup.sh xvfb xauth xdotool imagemagick
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRTR_BUILD_TESTS=OFF -DRTR_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target rtrpanel rtrsim >/dev/null

work=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
build/tools/rtrsim --port 0 >"$work/sim.log" 2>&1 &
pids+=($!)
port=$(simulator_port "$work/sim.log" 5)

build/src/rtrpanel &
pids+=($!)
wid=$(panel_window 5)
sleep 0.5

# Client-area pixels of the controls (the window is laid out in twips / 15).
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.2; }
click 163 156                       # TCP Port
xdotool key --window "$wid" ctrl+a
xdotool type --window "$wid" "$port"
click 101 182                       # Connect
sleep 1.2                           # two monitor ticks
click 459 454                       # Take
sleep 0.7
mkdir -p docs
import -window "$wid" docs/panel.png
echo "wrote docs/panel.png"
