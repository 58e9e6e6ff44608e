#!/usr/bin/env bash
# Makes the Wine prefix the Windows build runs in, once.
set -euo pipefail
source "$(dirname "$0")/env.sh"
if [ ! -f "$RTR_WINEPREFIX/system.reg" ]; then
    mkdir -p "$RTR_WINEPREFIX"
    WINEPREFIX="$RTR_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
fi
# Wine links the user's shell folders (Documents, Desktop, ...) to the home folder or the XDG
# ones: the scripts write and remove files in Documents, so there they would reach the
# developer's own (the Linux panel keeps its names in ~/Documents/Router Panel). Real folders
# inside the prefix instead, as Wine's own "sandbox" setting makes them; done on every run, so
# that a prefix made before this is mended too. Only the link goes, never what it points to.
for folder in "$RTR_WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$folder" ]; then
        rm "$folder"
        mkdir "$folder"
    fi
done
# Debian's Wine does not find its own fonts (Tahoma, the dialog font) where fonts-wine puts them;
# in the prefix's font folder it does.
ln -sf /usr/share/wine/fonts/*.ttf "$RTR_WINEPREFIX/drive_c/windows/Fonts/"
