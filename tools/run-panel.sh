#!/usr/bin/env bash
# Builds the panel and the simulated router, starts the router on 127.0.0.1 and opens the panel
# with the router's port in "TCP Port". Closing the panel stops the router.
set -euo pipefail
cd "$(dirname "$0")/.."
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
