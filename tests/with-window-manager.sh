#!/usr/bin/env bash
# Runs a window test on an X server of its own (Xvfb, on a display it picks) under a window
# manager (openbox), where a window that opens may take the keyboard as it does on a desk. Without
# them it says so and runs the test offscreen, where the tests that need them skip.
set -euo pipefail
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
    echo "No Xvfb or openbox here (tools/setup.sh xvfb openbox): running offscreen."
    exec "$@"
fi
source "$(dirname "$0")/../tools/waits.sh"
pids=()
work=$(mktemp -d)
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
start_xvfb
# openbox runs its start-up command once it manages the screen.
openbox --sm-disable --startup "touch $work/ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_while "[ ! -e $work/ready ]" 10 || { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }
# Under the sanitizers: libxkbcommon-x11 (the X keyboard) reads a name with strndup() past its
# end as strict string checks see it, and D-Bus keeps a buffer to the end; not the panel's code.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    here=$(cd "$(dirname "$0")" && pwd)
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/x-libraries.supp"
fi
QT_QPA_PLATFORM=xcb "$@"
