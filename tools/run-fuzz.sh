#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (FUZZ_SECONDS, 60 by
# default) from its seed corpus. A crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh clang libclang-rt-14-dev
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRTR_FUZZ=ON
cmake --build build-fuzz -j "$(nproc)"

seconds=${FUZZ_SECONDS:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for corpus in tests/fuzz/corpus/*/; do
    target=$(basename "$corpus")
    mkdir -p "$work/$target"
    # New inputs go to the scratch folder; the committed seeds are only read.
    (cd "$work" && exec "$OLDPWD/build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work/$target" "$OLDPWD/$corpus" \
        >"$work/$target.log" 2>&1) &
    pids+=("$!:$target")
done
failed=0
for entry in "${pids[@]}"; do
    if wait "${entry%%:*}"; then
        echo "fuzz ${entry#*:}: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$work/${entry#*:}.log" || true) ok"
    else
        echo "fuzz ${entry#*:}: FAILED"
        tail -40 "$work/${entry#*:}.log"
        failed=1
    fi
done
exit "$failed"
