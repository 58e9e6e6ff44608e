#!/usr/bin/env bash
# Builds the panel and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRTR_BUILD_TESTS=OFF -DRTR_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)" --target rtrpanel
exec build/src/rtrpanel
