# shellcheck shell=bash
# Waits the run, screenshot and Windows scripts share; source it.

# simulator_port LOG SECONDS [PID]: prints the port the simulated router's log says it listens on,
# once it says so; fails, showing the log, after SECONDS or as soon as process PID has ended.
simulator_port() {
    local log=$1 seconds=$2 pid=${3:-} port=""
    for _ in $(seq $((seconds * 10))); do
        port=$(sed -n 's/^tcp: listening on .*:\([0-9]*\).*$/\1/p' "$log" | tr -d '\r')
        if [ -n "$port" ]; then
            echo "$port"
            return 0
        fi
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    echo "the simulated router did not start listening:" >&2
    cat "$log" >&2
    return 1
}

# panel_window SECONDS [LOG]: prints the id of the panel's window on $DISPLAY once it is there;
# fails, showing LOG, after SECONDS.
panel_window() {
    local seconds=$1 log=${2:-} wid=""
    for _ in $(seq $((seconds * 10))); do
        wid=$(xdotool search --name 'Corvane Table Download' 2>/dev/null | head -1) || true
        if [ -n "$wid" ]; then
            echo "$wid"
            return 0
        fi
        sleep 0.1
    done
    echo "the panel's window did not appear" >&2
    if [ -n "$log" ]; then cat "$log" >&2; fi
    return 1
}

# start_xvfb: starts Xvfb on a display it picks itself and exports DISPLAY once the server is
# ready; its pid goes into the caller's pids array.
start_xvfb() {
    local ready
    ready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        if [ -s "$ready" ]; then
            DISPLAY=":$(tr -d '\n' <"$ready")"
            export DISPLAY
            rm -f "$ready"
            return 0
        fi
        sleep 0.1
    done
    rm -f "$ready"
    echo "Xvfb did not start" >&2
    return 1
}

# wait_for_line LOG TEXT SECONDS: waits until LOG holds a line with TEXT; fails, showing the log,
# after SECONDS.
wait_for_line() {
    local log=$1 text=$2 seconds=$3
    for _ in $(seq $((seconds * 10))); do
        if grep -qF -- "$text" "$log" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    echo "\"$text\" did not come in $log:" >&2
    cat "$log" >&2
    return 1
}

# wait_while CONDITION SECONDS: waits while the shell command CONDITION succeeds (a process runs, a
# file is there); fails if it still does after SECONDS.
wait_while() {
    local condition=$1 seconds=$2
    for _ in $(seq $((seconds * 10))); do
        eval "$condition" || return 0
        sleep 0.1
    done
    return 1
}

# click_control CENTRES NAME: clicks the centre of the control NAME in the panel's window $wid;
# CENTRES is what "rtrgrab --centres" printed.
click_control() {
    local at
    at=$(awk -v name="$2" '$1 == name { print $2, $3 }' "$1")
    [ -n "$at" ] || { echo "no control $2 in $1" >&2; return 1; }
    # shellcheck disable=SC2086 # the two numbers
    xdotool mousemove --window "$wid" $at click 1
}

# click_until CENTRES NAME LOG TEXT SECONDS: clicks the control NAME until LOG holds a line with
# TEXT (a window that has just appeared, or a button the link monitor has not enabled yet, lets a
# click go by); fails, showing the log, after SECONDS.
click_until() {
    local centres=$1 name=$2 log=$3 text=$4 seconds=$5
    for _ in $(seq $((seconds * 2))); do
        click_control "$centres" "$name"
        for _ in $(seq 5); do
            if grep -qF -- "$text" "$log" 2>/dev/null; then
                return 0
            fi
            sleep 0.1
        done
    done
    echo "\"$text\" did not come in $log after clicking $name:" >&2
    cat "$log" >&2
    return 1
}

# settled_picture WINDOW FILE: writes a picture of the window once it is the same as one taken
# more than a monitor tick (500 ms) before it, so that it shows what the window has settled on,
# the link monitor's captions included.
settled_picture() {
    local wid=$1 file=$2 previous taken
    previous=$(mktemp --suffix=.png)
    import -window "$wid" "$previous"
    taken=$(date +%s%N)
    for _ in $(seq 100); do
        import -window "$wid" "$file"
        if [ $(($(date +%s%N) - taken)) -gt 600000000 ]; then
            if cmp -s "$previous" "$file"; then
                rm -f "$previous"
                return 0
            fi
            cp "$file" "$previous"
            taken=$(date +%s%N)
        fi
    done
    rm -f "$previous"
    echo "the window did not settle" >&2
    return 1
}
