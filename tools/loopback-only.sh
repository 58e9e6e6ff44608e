#!/usr/bin/env bash
# Runs a command (a test suite) in a network namespace of its own with only loopback up, so that
# a test reaching anything but this machine fails at once instead of sending. Where the machine
# does not allow a namespace (not root, or no right to make one), says so in one line and runs
# the command as it is.
set -euo pipefail
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null && command -v ip >/dev/null; then
    exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
echo "No loopback-only network namespace here (it needs root and unshare); the tests run on the machine's network."
exec "$@"
