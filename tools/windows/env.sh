# Sourced by the Windows scripts: where the Qt for Windows and the Wine prefix live (outside the
# tree, kept between runs), and the Debian packages the Windows build needs.
cache="${RTR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/rtrpanel-windows}"
export RTR_WINDOWS_CACHE="$cache"
export RTR_WINDOWS_QT="$cache/qt6.4.2-mingw-w64-x86_64"
export RTR_WINEPREFIX="${RTR_WINEPREFIX:-$cache/wine}"
