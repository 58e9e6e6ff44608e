#!/usr/bin/env bash
# Builds the panel and the simulated router, starts the router on 127.0.0.1 and opens the panel
# with the router's port in "TCP Port". Closing the panel stops the router.
set -euo pipefail
cd "$(dirname "$0")/.."
# The panel is a window: with no display Qt aborts (exit 134) without a sentence of its own.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display to open the panel on: run this from a desktop session, or with one" \
        "given (DISPLAY, WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen for no window at all)." >&2
    exit 1
fi
source tools/waits.sh
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRTR_BUILD_TESTS=OFF -DRTR_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)" --target rtrpanel rtrsim

log=$(mktemp)
build/tools/rtrsim --address 127.0.0.1 >"$log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; rm -f "$log"' EXIT
port=$(simulator_port "$log" 5 "$sim")
echo "The simulated router listens on 127.0.0.1:$port (its log: $log); the panel has that port."
build/src/rtrpanel --port "$port"
