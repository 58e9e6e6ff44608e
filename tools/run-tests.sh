#!/usr/bin/env bash
# Builds with every warning an error and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug -DRTR_WERROR=ON
cmake --build build-tests -j "$(nproc)"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" tools/loopback-only.sh \
    ctest --test-dir build-tests --output-on-failure -j "$(nproc)"
