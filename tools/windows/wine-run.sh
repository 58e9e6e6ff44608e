#!/usr/bin/env bash
# Runs a program of the Windows build under Wine; the cross-build's emulator for its tests and
# build steps. Wine gives a program no QT_* variable, so each is passed as WINEQT_*, which Wine
# hands on as QT_*. tools/windows/env.sh says where the prefix and the Qt are.
set -euo pipefail
source "$(dirname "$0")/env.sh"
export WINEPREFIX="$RTR_WINEPREFIX"
qt="$RTR_WINDOWS_QT"
export WINEDEBUG="${WINEDEBUG:--all}"
# The DLLs: Qt's and the mingw-w64 runtime's, as Windows paths (Z: is /); a bundled program
# (RTR_WINE_BUNDLED=1: the zip's or the installed one) finds only its own, as on a desk.
winpath() { echo "Z:${1//\//\\}"; }
if [ "${RTR_WINE_BUNDLED:-}" != 1 ]; then
    # The compiler says where its runtime is, whichever version it is.
    runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
    WINEPATH="$(winpath "$qt/bin");$(winpath "$runtime");$(winpath /usr/x86_64-w64-mingw32/lib)"
    WINEQT_PLUGIN_PATH="$(winpath "$qt/plugins")"
    export WINEPATH WINEQT_PLUGIN_PATH
fi
# The offscreen platform reads fonts from a folder, not from Windows.
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-$(winpath /usr/share/fonts/truetype/dejavu)}"
while IFS='=' read -r name _; do
    [[ $name == QT_* ]] && export "WINE$name=${!name}"
done < <(env)
# Without a console Qt writes its messages (and QtTest's) to the debugger channel.
export WINEQT_FORCE_STDERR_LOGGING=1
exec /usr/lib/wine/wine64 "$@"
