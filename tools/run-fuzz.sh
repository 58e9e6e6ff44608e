#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (FUZZ_SECONDS, 60 by
# default) from its seed corpus, each within 2 GB. A crash, leak or sanitizer report fails the run.
#   tools/run-fuzz.sh                         every target, FUZZ_SECONDS each
#   tools/run-fuzz.sh fuzz_hexdump=3600 ...   only the targets named, each for its own time
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
declare -A chosen=()
for asked in "$@"; do
    name=${asked%%=*}
    [ -d "tests/fuzz/corpus/$name" ] || { echo "There is no fuzz target \"$name\"." >&2; exit 2; }
    chosen[$name]=$([ "$asked" = "$name" ] && echo "$seconds" || echo "${asked#*=}")
done
tools/setup.sh clang libclang-rt-14-dev
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRTR_FUZZ=ON
cmake --build build-fuzz -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for corpus in tests/fuzz/corpus/*/; do
    target=$(basename "$corpus")
    time=$seconds
    if [ "$#" -gt 0 ]; then
        [ -n "${chosen[$target]:-}" ] || continue
        time=${chosen[$target]}
    fi
    mkdir -p "$work/$target"
    # New inputs go to the scratch folder; the committed seeds are only read.
    (cd "$work" && exec "$OLDPWD/build-fuzz/tests/fuzz/$target" -max_total_time="$time" \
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
