# shellcheck shell=bash
# Sourced by the scripts that install packages. apt_get runs apt-get as root (through sudo when
# not root), non-interactive, and waits up to ten minutes for another package manager's lock
# instead of failing at once.
apt_get() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# Source packages come from the same archive as the binary ones: adds its deb-src entries once.
enable_source_packages() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    fi
}
