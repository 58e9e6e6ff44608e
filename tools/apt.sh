# shellcheck shell=bash
# Sourced by the scripts that install packages. apt_get runs apt-get as root (through sudo when
# not root), non-interactive, and waits up to ten minutes for another package manager's lock
# instead of failing at once.
apt_get() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}
