# shellcheck shell=bash
# Sourced by the Windows scripts: where the Qt for Windows and the Wine prefix live (outside the
# tree, kept between runs), and the Debian packages the Windows build needs.
cache="${RTR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/rtrpanel-windows}"
export RTR_WINDOWS_CACHE="$cache"
export RTR_WINDOWS_QT="$cache/qt6.4.2-mingw-w64-x86_64"
# The scripts' own Wine prefix, never an operator's: they install, delete files in its Documents
# and end its Wine server, which they must not do to a prefix they did not make.
export RTR_WINEPREFIX="$cache/wine"

# Starts one Wine server for all the Wine programs a script runs, with no output of its own. A
# server left by an earlier program (one lingers for a few seconds) is ended first: beside it,
# `wineserver -p` would refuse to start and end the script.
start_wineserver() {
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
}

