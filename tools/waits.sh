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
