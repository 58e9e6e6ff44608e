#!/usr/bin/env bash
# Checks the Windows packages that tools/windows/build.sh --package made, under Wine:
#   the portable zip: a GUI program (no console), which takes and downloads and writes its files
#   beside itself;
#   the installer: installs silently under Program Files with a Start-menu shortcut; the installed
#   panel takes, downloads and writes its files to Documents\Router Panel, never beside itself;
#   the uninstaller removes it silently.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
build=$(cd "$here/../.." && pwd)/build-windows
zip=$(ls "$build"/routerpanel-*-windows-x64.zip)
installer=$(ls "$build"/routerpanel-*-windows-x64-setup.exe)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine() { WINEPREFIX="$RTR_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 "$@" </dev/null 2>/dev/null; }
fail() { echo "check-packages: $*" >&2; exit 1; }

strings -el "$installer" | grep -qx "Router Panel installer" ||
    fail "the installer carries no version resource"
headers=$(x86_64-w64-mingw32-objdump -p "$build/src/rtrpanel.exe")
grep -q 'Subsystem.*Windows GUI' <<<"$headers" ||
    fail "rtrpanel.exe is not a GUI program: it would open a console"

# The licences of everything the bundle holds come with it.
for text in README.txt RouterPanel-LICENSE.txt LGPL-3.0.txt GPL-3.0.txt Qt-Base-notices.txt \
    Qt-SerialPort-notices.txt mingw-w64-gcc-runtime.txt mingw-w64-winpthreads.txt; do
    unzip -Z1 "$zip" | grep -q "/licences/$text\$" || fail "the zip holds no licences/$text"
done

# The portable copy writes beside itself.
unzip -q "$zip" -d "$work/portable"
portable=$(ls -d "$work"/portable/routerpanel-*)
"$here/drive-panel.sh" "$portable/rtrpanel.exe"
[ "$(od -An -c "$portable/Source.txt" | tr -s ' ')" = " C a m e r a 1 \r \n" ] ||
    fail "the portable panel did not write Source.txt beside itself"
echo "portable zip: ok ($(unzip -Z1 "$zip" | grep -vc '/$') files, $(du -m --apparent-size "$zip" | cut -f1) MB;" \
    "installer $(du -m --apparent-size "$installer" | cut -f1) MB)"

# The installed copy writes to the documents folder.
program="$RTR_WINEPREFIX/drive_c/Program Files/Router Panel"
menu="$RTR_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Router Panel"
documents=$(wine winepath -u "C:\\users\\$(id -un)\\Documents" | tr -d '\r')
rm -f "$documents/Router Panel/Source.txt"
wine "$installer" /S
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
[ -f "$program/rtrpanel.exe" ] && [ -f "$program/platforms/qwindows.dll" ] ||
    fail "the installer did not put the panel in $program"
[ -f "$menu/Router Panel.lnk" ] || fail "the installer made no Start-menu shortcut"
for value in DisplayIcon EstimatedSize InstallLocation QuietUninstallString; do
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' \
        /v "$value" | grep -q "$value" || fail "the uninstall entry has no $value"
done
"$here/drive-panel.sh" "$program/rtrpanel.exe"
[ -f "$documents/Router Panel/Source.txt" ] ||
    fail "the installed panel did not write Source.txt in $documents/Router Panel"
[ ! -e "$program/Source.txt" ] || fail "the installed panel wrote beside itself"
wine "$program/Uninstall.exe" /S
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
for _ in $(seq 50); do [ -e "$program/rtrpanel.exe" ] || break; sleep 0.1; done
[ ! -e "$program/rtrpanel.exe" ] && [ ! -e "$menu" ] || fail "the uninstaller left the panel behind"
[ -f "$documents/Router Panel/Source.txt" ] || fail "the uninstaller removed the operator's files"
rm -rf "$documents/Router Panel"
echo "installer: ok (installed, files in Documents\\Router Panel, uninstalled)"
