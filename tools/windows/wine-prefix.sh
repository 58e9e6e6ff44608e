#!/usr/bin/env bash
# Makes the Wine prefix the Windows build runs in, once.
set -euo pipefail
source "$(dirname "$0")/env.sh"
[ -f "$RTR_WINEPREFIX/system.reg" ] && exit 0
mkdir -p "$RTR_WINEPREFIX"
WINEPREFIX="$RTR_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
# Debian's Wine does not find its own fonts (Tahoma, the dialog font) where fonts-wine puts them;
# in the prefix's font folder it does.
ln -sf /usr/share/wine/fonts/*.ttf "$RTR_WINEPREFIX/drive_c/windows/Fonts/"
