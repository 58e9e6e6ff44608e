#!/usr/bin/env bash
# Makes the Wine prefix the Windows build runs in, once.
set -euo pipefail
source "$(dirname "$0")/env.sh"
[ -f "$RTR_WINEPREFIX/system.reg" ] && exit 0
mkdir -p "$RTR_WINEPREFIX"
WINEPREFIX="$RTR_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
