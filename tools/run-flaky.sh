#!/usr/bin/env bash
# Hunts flaky tests: runs the whole suite N times (10 unless given) while a load of its own keeps
# every core busy, then lists each test function that failed at least once, how often, and its
# message. Ends 1 when any did. Builds the suite first as tools/run-tests.sh does; with --windows,
# the Windows suite under Wine, as tools/windows/build.sh builds and runs it.
#   tools/run-flaky.sh [--windows] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
windows=no
if [ "${1:-}" = --windows ]; then
    windows=yes
    shift
fi
runs="${1:-10}"
case "$runs" in
'' | *[!0-9]* | 0)
    echo "The number of runs \"$runs\" is not a whole number from 1 up." >&2
    exit 2
    ;;
esac
if [ "$windows" = yes ]; then
    tools/windows/build.sh --no-tests >/dev/null
    suite=(tools/loopback-only.sh tools/windows/with-test-lines.sh ctest --test-dir build-windows)
else
    tools/setup.sh locales libc-l10n xvfb xauth openbox
    cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug -DRTR_WERROR=ON >/dev/null
    cmake --build build-tests -j "$(nproc)" >/dev/null
    suite=(tools/loopback-only.sh ctest --test-dir build-tests)
fi

logs=$(mktemp -d)
load=()
stop_load() {
    if [ "${#load[@]}" -gt 0 ]; then
        kill "${load[@]}" 2>/dev/null || true
        wait "${load[@]}" 2>/dev/null || true
    fi
    rm -rf "$logs"
}
trap stop_load EXIT
for _ in $(seq "$(nproc)"); do
    # At the lowest priority: every core stays busy, and a test still gets the time it asks for.
    nice -n 19 sh -c 'while :; do :; done' &
    load+=("$!")
done

for run in $(seq "$runs"); do
    echo "Run $run of $runs under load on $(nproc) cores"
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "${suite[@]}" --output-on-failure \
        -j "$(nproc)" >"$logs/run-$run.log" 2>&1 || true
done

# A QtTest failure names its function ("FAIL!  : TestX::f(row) message"); a test program that
# crashed or hung names only itself, in ctest's list of those that failed.
{
    # With the lines QtTest adds under a failure (the values compared, where).
    awk '/^FAIL!  : / { line = substr($0, 10); more = 3; next }
         more > 0 && /^   / { sub(/^ +/, ""); line = line " | " $0; if (--more == 0 || /^Loc:/) { print line; more = 0 }; next }
         more > 0 { print line; more = 0 }
         END { if (more > 0) print line }' "$logs"/run-*.log || true
    grep -h -E '^\s+[0-9]+ - .* \((Timeout|Subprocess aborted|SEGFAULT|Exception|Child aborted)\)' \
        "$logs"/run-*.log | sed -E 's/^\s+[0-9]+ - //; s/^/the whole program /' || true
} | sort | uniq -c | sort -rn >"$logs/failures"

if [ -s "$logs/failures" ]; then
    echo "Test functions that failed at least once in $runs runs (count, function, message):"
    cat "$logs/failures"
    exit 1
fi
echo "Every one of the $runs runs of the suite passed under load."
