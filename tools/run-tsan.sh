#!/usr/bin/env bash
# The suite built with ThreadSanitizer against the Qt that tools/build-qt-tsan.sh makes (built
# first when it is not there), so that a report is the project's race, not Qt's event queue
# unseen. Each report is written to build-tsan/reports/; the end lists the distinct ones (by the
# frames that name them) and how many there are. Reports listed in tests/tsan.supp, each with
# why, are left out. Ends 1 when any report is left. By hand, not in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="${RTR_TSAN_QT:-${XDG_CACHE_HOME:-$HOME/.cache}/rtrpanel-tsan/qt6.4.2-tsan}"
export RTR_TSAN_QT="$prefix"
tools/build-qt-tsan.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRTR_BUILD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j "$(nproc)" >/dev/null
reports=$PWD/build-tsan/reports
rm -rf "$reports"
mkdir -p "$reports"
# A fork (QProcess) must not end the child; reports are gathered, not fatal, so every test runs.
export TSAN_OPTIONS="die_after_fork=0 halt_on_error=0 exitcode=0 history_size=4 \
suppressions=$PWD/tests/tsan.supp log_path=$reports/report"
export LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# This Qt has no X: the test that needs a window manager is left out.
failed=0
QT_QPA_PLATFORM=offscreen tools/loopback-only.sh \
    ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -E '^tst_keyboard_wm$' ||
    failed=1

# A report by its kind and its first two frames in the project's code (or anywhere, if none).
shopt -s nullglob
files=("$reports"/report.*)
if [ "${#files[@]}" -eq 0 ]; then
    echo "ThreadSanitizer: no report."
    exit "$failed"
fi
awk -v root="$PWD/" '
    /^WARNING: ThreadSanitizer:/ { kind = $0; sub(/ \(pid=.*/, "", kind); frames = ""; n = 0; any = ""; next }
    /^    #[0-9]+ / && kind != "" {
        if (any == "") { any = $2 " " $NF }
        if (index($0, root) > 0 && index($0, "/build-tsan/") == 0 && n < 2) {
            sub(root, "", $NF); frames = frames (n ? " | " : "") $2 " " $NF; n++
        }
        next
    }
    /^SUMMARY: ThreadSanitizer/ && kind != "" { print kind ": " (frames != "" ? frames : any); kind = "" }
' "${files[@]}" | sort | uniq -c | sort -rn >"$reports/distinct.txt"
echo "ThreadSanitizer: $(wc -l <"$reports/distinct.txt") distinct reports (count, kind, frames):"
cat "$reports/distinct.txt"
exit 1
