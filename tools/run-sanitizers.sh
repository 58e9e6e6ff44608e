#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, leaks checked.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh xvfb xauth openbox
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRTR_WERROR=ON -DRTR_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-asan -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" tools/loopback-only.sh \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
