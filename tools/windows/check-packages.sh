#!/usr/bin/env bash
# Checks the Windows packages that tools/windows/build.sh --package made, under Wine:
#   the portable zip: a GUI program (no console), which takes and downloads and writes its files
#   beside itself;
#   the installer: installs silently under Program Files with a Start-menu shortcut; the installed
#   panel takes, downloads and writes its files to Documents\Router Panel, never beside itself;
#   the uninstaller removes it silently;
#   an upgrade keeps the folder of the install it replaces, and an upgrade or an uninstall over a
#   running panel asks it to close first, and stops, changing nothing, when it stays.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
# Wine makes the prefix's Start-menu entries the desktop's own, writing menu entries and icons in
# the home folder: the installs here must leave nothing outside their prefix.
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
source "$here/../waits.sh"
build=$(cd "$here/../.." && pwd)/build-windows
zip=$(ls "$build"/routerpanel-*-windows-x64.zip)
installer=$(ls "$build"/routerpanel-*-windows-x64-setup.exe)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine() { WINEPREFIX="$RTR_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 "$@" </dev/null 2>/dev/null; }
fail() { echo "check-packages: $*" >&2; exit 1; }
status_of() { local status=0; "$@" || status=$?; echo "$status"; }
# A file's Windows path (Z: is /), made here without starting Wine: CI once saw msiexec end 2
# (no such file) on a package that was there, with the path from a winepath that started while
# the last program's Wine server was ending.
windows_path() { local path; path=$(realpath "$1") && echo "Z:${path//\//\\}"; }

# Signed by the build (RTR_SIGN_CA: the certificate that signed them): both programs and the
# libraries in the zip and the stage, the installer, and the uninstaller it writes (checked once it
# is installed).
verify() {
    [ -z "${RTR_SIGN_CA:-}" ] && return 0
    osslsigncode verify -CAfile "$RTR_SIGN_CA" -in "$1" >/dev/null 2>&1 || fail "$1 is not signed"
}
if [ -n "${RTR_SIGN_CA:-}" ]; then
    mkdir -p "$work/signed"
    unzip -q "$zip" -d "$work/signed"
    while IFS= read -r -d '' file; do
        verify "$file"
    done < <(find "$work/signed" "$build/stage" -type f \( -name '*.exe' -o -name '*.dll' \) -print0)
    verify "$installer"
fi
(cd "$build" && sha256sum --check --quiet SHA256SUMS && [ "$(wc -l <SHA256SUMS)" = 3 ]) ||
    fail "SHA256SUMS does not hold the zip's, the installer's and the MSI's checksums"
# The winget manifest says what the packages are: their checksums, the MSI's codes, both scopes.
manifest=$build/winget/RouterPanel.RouterPanel.installer.yaml
msi_file=$(ls "$build"/routerpanel-*-windows-x64.msi)
for file in "$installer" "$msi_file"; do
    grep -qx "  InstallerSha256: $(sha256sum "$file" | awk '{ print toupper($1) }')" "$manifest" ||
        fail "the winget manifest has not $(basename "$file")'s SHA-256"
done
product=$(msiinfo export "$msi_file" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }')
grep -qx "  ProductCode: '$product'" "$manifest" || fail "the winget manifest has not the MSI's ProductCode"
grep -qx "    UpgradeCode: '{E144C932-69AA-44C2-B98B-F456A1ACC9A9}'" "$manifest" ||
    fail "the winget manifest has not the MSI's UpgradeCode"
for scope in "machine:/AllUsers" "user:/CurrentUser"; do
    grep -A6 -x "  Scope: ${scope%%:*}" "$manifest" | grep -qx "    Silent: /S ${scope#*:}" ||
        fail "the winget manifest has no silent switch for the ${scope%%:*} scope"
done
for part in "" .installer .locale.en-US; do
    file=$build/winget/RouterPanel.RouterPanel$part.yaml
    grep -qx "PackageVersion: $(sed -n 's/^PackageVersion: //p' "$manifest")" "$file" &&
        grep -qx "ManifestVersion: 1.6.0" "$file" ||
        fail "the winget manifest's $(basename "$file") does not match the installer manifest"
done
strings -el "$installer" | grep -qx "Router Panel installer" ||
    fail "the installer carries no version resource"
headers=$(x86_64-w64-mingw32-objdump -p "$build/src/rtrpanel.exe")
grep -q 'Subsystem.*Windows GUI' <<<"$headers" ||
    fail "rtrpanel.exe is not a GUI program: it would open a console"
strings -el "$build/stage/rtrctl.exe" | grep -qx "Router Panel command line" ||
    fail "rtrctl.exe carries no version resource of its own"
grep -q 'Subsystem.*Windows CUI' <<<"$(x86_64-w64-mingw32-objdump -p "$build/stage/rtrctl.exe")" ||
    fail "rtrctl.exe is not a console program: a script would see none of its output"

strings -el "$build/src/rtrpanel.exe" | grep -q "MIT licence" ||
    fail "rtrpanel.exe carries no LegalCopyright"

# The licences of everything the bundle holds come with it, with Windows line ends.
for text in README.txt RouterPanel-LICENSE.txt LGPL-3.0.txt GPL-3.0.txt Qt-Base-notices.txt \
    Qt-SerialPort-notices.txt mingw-w64-gcc-runtime.txt mingw-w64-winpthreads.txt; do
    unzip -Z1 "$zip" | grep -q "/licences/$text\$" || fail "the zip holds no licences/$text"
    unzip -p "$zip" "*/licences/$text" >"$work/licence"
    ! grep -q $'[^\r]$' "$work/licence" || fail "licences/$text has lines without Windows line ends"
done

# The portable copy writes beside itself.
unzip -q "$zip" -d "$work/portable"
portable=$(ls -d "$work"/portable/routerpanel-*)
"$here/drive-panel.sh" "$portable/rtrpanel.exe"
[ "$(od -An -c "$portable/Source.txt" | tr -s ' ')" = " C a m e r a 1 \r \n" ] ||
    fail "the portable panel did not write Source.txt beside itself"
# Started from a console, the GUI program answers there: its version, and a bad value's sentence.
from_console() {
    WINEPREFIX="$RTR_WINEPREFIX" WINEDEBUG=-all timeout 60 /usr/lib/wine/wine64 cmd /c \
        "Z:${portable//\//\\}\\rtrpanel.exe $*" </dev/null 2>&1 | tr -d '\r'
}
version=$(basename "$zip" -windows-x64.zip)
[ "$(from_console --version)" = "rtrpanel ${version#routerpanel-}" ] ||
    fail "rtrpanel.exe --version printed nothing in the console it was started from"
said=$(from_console --port x || true) # exit code 2, the bad value's
grep -qF -- '--port takes a whole number from 1 to 65535, not "x".' <<<"$said" ||
    fail "rtrpanel.exe with a bad value said nothing in the console it was started from"
! unzip -Z1 "$zip" | grep -q 'installed-copy.txt' ||
    fail "the portable zip says it is an installed copy: it would not keep its files beside itself"
echo "portable zip: ok ($(unzip -Z1 "$zip" | grep -vc '/$') files, $(du -m --apparent-size "$zip" | cut -f1) MB;" \
    "installer $(du -m --apparent-size "$installer" | cut -f1) MB)"

# The installed copy writes to the documents folder.
program="$RTR_WINEPREFIX/drive_c/Program Files/Router Panel"
menu="$RTR_WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Router Panel"
documents=$(wine winepath -u "C:\\users\\$(id -un)\\Documents" | tr -d '\r')
# Never a folder outside the prefix (a default prefix links Documents to the home folder).
case "$(realpath "$documents")/" in
"$(realpath "$RTR_WINEPREFIX")"/*) ;;
*) fail "the prefix's Documents ($documents) is not a folder of the prefix's own" ;;
esac
rm -f "$documents/Router Panel/Source.txt"
# What an earlier check that failed half-way left installed in this prefix (the scripts' own).
wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' /f >/dev/null || true
# An MSI install left so, which the setup program would now refuse to install beside.
while read -r product; do
    wine msiexec /x "$product" /qn || true
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
done < <(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' |
    awk '/^HKEY/ { key = $0 } /DisplayName.*Router Panel$/ && key ~ /\{/ {
        sub(/.*\\/, "", key); print key }')
rm -rf "$program" "$menu" "$RTR_WINEPREFIX/drive_c/Panels"
wine "$installer" /S
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
[ -f "$program/rtrpanel.exe" ] && [ -f "$program/platforms/qwindows.dll" ] ||
    fail "the installer did not put the panel in $program"
[ -f "$menu/Router Panel.lnk" ] || fail "the installer made no Start-menu shortcut"
for value in DisplayIcon EstimatedSize InstallLocation QuietUninstallString VersionMajor \
    VersionMinor HelpLink URLInfoAbout; do
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' \
        /v "$value" | grep -q "$value" || fail "the uninstall entry has no $value"
done
# An older installer over a newer install is refused unless asked: the entry is made to say so.
msi=$(ls "$build"/routerpanel-*-windows-x64.msi)
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel'
wine reg add "$entry" /v DisplayVersion /d 99.0.0 /f >/dev/null
[ "$(status_of wine "$installer" /S)" != 0 ] || fail "the installer replaced a newer install unasked"
[ "$(status_of wine "$installer" /S /AllowDowngrade)" = 0 ] ||
    fail "the installer did not replace a newer install with /AllowDowngrade"
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
# The MSI refuses to install over the setup program's install (the two shared one folder).
msi_status=$(status_of wine msiexec /i "$(windows_path "$msi")" /qn)
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
[ "$msi_status" != 0 ] || fail "the MSI installed over the setup program's install"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' |
    grep -q 'WindowsInstaller *REG_DWORD *0x1' || fail "the MSI made an entry beside the setup program's"
"$here/drive-panel.sh" "$program/rtrpanel.exe"
verify "$program/Uninstall.exe"
verify "$program/rtrpanel.exe"
[ -f "$documents/Router Panel/Source.txt" ] ||
    fail "the installed panel did not write Source.txt in $documents/Router Panel"
[ ! -e "$program/Source.txt" ] || fail "the installed panel wrote beside itself"
strings -el "$program/Uninstall.exe" | grep -qx "Router Panel uninstaller" &&
    ! strings -el "$program/Uninstall.exe" | grep -qx "Router Panel installer" ||
    fail "the uninstaller does not call itself the uninstaller"
# The quiet uninstall as a deployment tool runs it, from the entry: it returns once it has ended,
# with its exit code. Its own file, which it cannot remove while it runs, it moves out of the
# folder (Windows) or has removed at the next restart (Wine, which moves no running program).
quiet=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' \
    /v QuietUninstallString | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
quiet_program=${quiet#\"}
quiet_program=${quiet_program%%\"*}
# Split on purpose: Wine joins the words with spaces, which gives the entry's command line.
# shellcheck disable=SC2086
[ "$(status_of wine "$quiet_program" ${quiet#*\" })" = 0 ] || fail "the quiet uninstall ($quiet) failed"
[ ! -e "$program/rtrpanel.exe" ] && [ ! -e "$program/rtrctl.exe" ] && [ ! -e "$menu" ] &&
    ! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' >/dev/null ||
    fail "the quiet uninstall had not ended when it returned"
wine wineboot --restart
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
[ ! -e "$program" ] || fail "the quiet uninstall left its folder after a restart"
[ -f "$documents/Router Panel/Source.txt" ] || fail "the uninstaller removed the operator's files"
rm -rf "$documents/Router Panel"
echo "installer: ok (installed, files in Documents\\Router Panel, uninstalled by the entry's quiet" \
    "uninstall, which waits)"
[ -z "${RTR_SIGN_CA:-}" ] ||
    echo "signatures: ok (both programs in the zip and the stage, the installer, its uninstaller)"

# A per-user install, as an operator without administrator rights makes it: /CurrentUser puts it
# under %LOCALAPPDATA%\Programs with its entry under HKCU and none under HKLM, and its uninstaller
# removes it.
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel'
local_programs=$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')
personal=$(wine winepath -u "$local_programs\Programs\Router Panel" | tr -d '\r')
# With /AddToPath, on the user's own PATH (made when the user has none).
user_path() { wine reg query 'HKCU\Environment' /v Path | tr -d '\r' | sed -n 's/.*REG_[A-Z_]*SZ *//p'; }
wine reg delete 'HKCU\Environment' /v Path /f >/dev/null || true
[ "$(status_of wine "$installer" /S /CurrentUser /AddToPath)" = 0 ] || fail "the per-user install failed"
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
[ "$(user_path)" = "$local_programs\Programs\Router Panel" ] ||
    fail "the per-user /AddToPath made the user's PATH \"$(user_path)\""
[ -f "$personal/rtrpanel.exe" ] || fail "the per-user install did not put the panel in $personal"
# The marker that sends an installed copy's files to Documents, wherever it was installed.
[ -f "$personal/installed-copy.txt" ] ||
    fail "the per-user install would keep the operator's names in its program folder"
wine reg query "$user_key" /v InstallLocation | grep -q InstallLocation ||
    fail "the per-user install made no entry under HKCU"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' >/dev/null ||
    fail "the per-user install made an entry for every user"
wine "$personal/Uninstall.exe" /S
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
wait_while '[ -e "$personal/rtrpanel.exe" ]' 15 || fail "the per-user uninstall left the panel"
! wine reg query "$user_key" >/dev/null || fail "the per-user uninstall left its entry"
[ -z "$(user_path)" ] || fail "the per-user uninstall left the user's PATH \"$(user_path)\""
echo "per-user installer: ok (installed under %LOCALAPPDATA%\Programs, on the user's PATH, entry" \
    "under HKCU, removed)"

# The MSI, as deployment tools run it: per-machine under Program Files with its Start-menu entry
# (Wine puts a per-machine entry in the user's menu), signed; a newer MSI replaces an older one
# (one entry left, the newer version's), and its removal leaves nothing behind.
msi=$(ls "$build"/routerpanel-*-windows-x64.msi)
verify "$msi"
version=$(sed -n 's/.* Version="\([0-9.]*\)".*/\1/p' "$build/routerpanel.wxs" | head -1)
(cd "$build" && sed "s/ Version=\"$version\"/ Version=\"0.9.0\"/" routerpanel.wxs >older-msi.wxs &&
    wixl -a x64 -D Stage=stage -D Win64=yes -o "$work/older.msi" older-msi.wxs msi-files.wxs &&
    rm older-msi.wxs) || fail "no older MSI could be made to upgrade from"
msiexec() {
    local status
    status=$(status_of wine msiexec "$1" "$(windows_path "$2")" /qn)
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
    [ "$status" = 0 ] || fail "msiexec $1 $(basename "$2") ended with $status"
}
entries() { # the versions of the uninstall entries named Router Panel
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
        tr -d '\r' | awk '/^HKEY/ { named = 0 } /DisplayName.*Router Panel$/ { named = 1 }
            named && /DisplayVersion/ { print $NF; named = 0 }' | sort
}
program="$RTR_WINEPREFIX/drive_c/Program Files/Router Panel"
msiexec /i "$work/older.msi"
[ -f "$program/rtrpanel.exe" ] && [ "$(entries)" = 0.9.0 ] || fail "the older MSI did not install"
msiexec /i "$msi"
[ "$(entries)" = "$version" ] || fail "the MSI did not replace the older one: entries $(entries)"
# A rebuild of the same version (a new ProductCode) replaces it: one entry, not two.
(cd "$build" && wixl -a x64 -D Stage=stage -D Win64=yes -o "$work/rebuilt.msi" routerpanel.wxs \
    msi-files.wxs) || fail "no rebuild of the MSI could be made"
"$here/msi-same-version-upgrades.sh" "$work/rebuilt.msi"
"$here/msi-add-to-path.sh" "$work/rebuilt.msi"
msiexec /i "$work/rebuilt.msi"
[ "$(entries)" = "$version" ] || fail "a rebuild of the same MSI installed beside it: $(entries)"
msiexec /i "$msi"
[ "$(entries)" = "$version" ] || fail "the MSI did not replace its rebuild: $(entries)"
# The setup program refuses to install over the MSI's install.
[ "$(status_of wine "$installer" /S)" != 0 ] || fail "the setup program installed over the MSI's"
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' \
    >/dev/null 2>&1 || fail "the setup program made an entry beside the MSI's"
[ -f "$program/rtrpanel.exe" ] && [ -f "$program/platforms/qwindows.dll" ] ||
    fail "the MSI did not put the panel in $program"
verify "$program/rtrpanel.exe"
# The entry names the real folder, not "[INSTALLDIR]" as it stands in the package.
msi_entry=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' |
    awk '/^HKEY/ { block = "" } { block = block $0 "\n" } /DisplayName.*Router Panel$/ { found = 1 }
         found && /^$/ { print block; exit } END { if (found) print block }')
for value in HelpLink InstallLocation; do
    grep -E "^ +$value +REG_SZ +C:\\\\Program Files\\\\Router Panel\\\\" <<<"$msi_entry" >/dev/null ||
        fail "the MSI's uninstall entry has no real $value: $(grep " $value " <<<"$msi_entry")"
done
find "$RTR_WINEPREFIX/drive_c" -path '*Start Menu/Programs/Router Panel/Router Panel.lnk' |
    grep -q . || fail "the MSI made no Start-menu entry"
msiexec /x "$msi"
[ ! -e "$program" ] && [ -z "$(entries)" ] || fail "the MSI's removal left the panel behind"
! find "$RTR_WINEPREFIX/drive_c" -path '*Start Menu/Programs/Router Panel*' | grep -q . ||
    fail "the MSI's removal left its Start-menu entry"
echo "MSI: ok (${RTR_SIGN_CA:+signed, }installed under Program Files, replaced an older one, removed" \
    "cleanly)"

# On PATH when asked (/AddToPath, ADDTOPATH=1): the install folder after what was there, a PATH
# longer than an NSIS string (1024 characters) kept whole; once, however often it is installed;
# the removal takes off that entry and nothing else, and an entry the administrator made stays.
env_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
machine_path() { wine reg query "$env_key" /v Path | tr -d '\r' | sed -n 's/.*REG_[A-Z_]*SZ *//p'; }
set_path() { wine reg add "$env_key" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null; }
saved_path=$(machine_path)
trap 'set_path "$saved_path"; rm -rf "$work"' EXIT
long_path="$saved_path;C:\\Tools\\$(printf '%01100d' 0)"
folder='C:\Program Files\Router Panel'
set_path "$long_path"
quiet_uninstall() {
    [ "$(status_of wine "$program/Uninstall.exe" /S "_?=$folder")" = 0 ] || fail "the uninstall failed"
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
}
[ "$(status_of wine "$installer" /S)" = 0 ] || fail "the install failed"
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
[ "$(machine_path)" = "$long_path" ] || fail "the installer changed PATH unasked"
for _ in 1 2; do
    [ "$(status_of wine "$installer" /S /AddToPath)" = 0 ] || fail "the install with /AddToPath failed"
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
    [ "$(machine_path)" = "$long_path;$folder" ] ||
        fail "/AddToPath did not put the folder last on PATH, once: $(machine_path | tail -c 80)"
done
quiet_uninstall
[ "$(machine_path)" = "$long_path" ] || fail "the uninstall left PATH as $(machine_path | tail -c 80)"
set_path "$folder;$long_path"
[ "$(status_of wine "$installer" /S /AddToPath)" = 0 ] || fail "the install with /AddToPath failed"
WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
quiet_uninstall
[ "$(machine_path)" = "$folder;$long_path" ] || fail "the uninstall took off the administrator's entry"
set_path "$long_path"
msiexec /i "$msi"
[ "$(machine_path)" = "$long_path" ] || fail "the MSI changed PATH unasked"
msiexec /x "$msi"
msiexec_with() {
    local status
    status=$(status_of wine msiexec /i "$(windows_path "$msi")" "$1" /qn)
    WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -w
    [ "$status" = 0 ] || fail "msiexec /i $(basename "$msi") $1 ended with $status"
}
msiexec_with ADDTOPATH=1
[ "$(machine_path)" = "$long_path;$folder\\" ] ||
    fail "ADDTOPATH=1 did not put the folder last on PATH: $(machine_path | tail -c 80)"
msiexec /x "$msi"
# Wine's Windows Installer leaves the separator it added.
case "$(machine_path)" in
"$long_path" | "$long_path;") ;;
*) fail "the MSI's removal left PATH as $(machine_path | tail -c 80)" ;;
esac
set_path "$saved_path"
echo "PATH: ok (/AddToPath and ADDTOPATH=1 add the folder once, after a PATH of over 1024" \
    "characters, and their removals take off only that)"

# An upgrade or an uninstall over a running panel asks it to close, as its close button does; a
# panel that does not close (a box of its own waits for an answer) stops either one with a
# non-zero exit code, nothing changed. Installed in a folder of its own, whose path has no
# spaces: an NSIS uninstaller gives its exit code only when run in place (_?=FOLDER, the rest
# of the command line).
desk='C:\Panels\RouterPanel'
program="$RTR_WINEPREFIX/drive_c/Panels/RouterPanel"
default="$RTR_WINEPREFIX/drive_c/Program Files/Router Panel"
[ "$(status_of wine "$installer" /S "/D=$desk")" = 0 ] && [ -f "$program/rtrpanel.exe" ] &&
    [ -f "$program/rtrctl.exe" ] ||
    fail "the installer did not install in $desk"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; WINEPREFIX="$RTR_WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb
unset QT_QPA_PLATFORM # the real Windows platform: a window that takes a close request
start_wineserver
QT_QPA_PLATFORM=offscreen "$here/wine-run.sh" "$build/rtrgrab.exe" --centres </dev/null |
    tr -d '\r' >"$work/centres"
run_panel() {
    rm -f "$work/panel.log"
    RTR_WINE_BUNDLED=1 "$here/wine-run.sh" "$program/rtrpanel.exe" --log "Z:$work/panel.log" "$@" \
        </dev/null >"$work/panel.out" 2>&1 &
    panel=$!
    pids+=("$panel")
    # shellcheck disable=SC2034 # the window click_control (tools/waits.sh) clicks in
    wid=$(panel_window 15 "$work/panel.out")
}
marker="$program/licences/README.txt"

run_panel
echo before >"$marker"
# A file the version it replaces shipped and this one does not: the upgrade removes it.
echo old >"$program/old-plugin.dll"
printf 'old-plugin.dll\r\n' >>"$program/install-files.txt"
[ "$(status_of wine "$installer" /S)" = 0 ] || fail "the upgrade over a running panel failed"
wait "$panel" || fail "the panel that the upgrade asked to close did not end cleanly"
! grep -qx before "$marker" || fail "the upgrade over a running panel replaced no file"
[ ! -e "$program/old-plugin.dll" ] || fail "the upgrade left a file the new version does not ship"
[ ! -e "$default" ] || fail "the upgrade did not keep the folder of the install it replaced"

# Port 72 (COM72) does not exist: opening it shows a box that waits for the operator. The port
# button is enabled once the serial mode is on; a click the new window let go by is tried again.
run_panel --serial-port 72
box_told() { grep -qF $'\tmessage\t' "$work/panel.log"; }
for _ in $(seq 30); do
    click_control "$work/centres" 'chkCom(1)'
    click_control "$work/centres" cmdPort
    wait_while '! box_told' 1 && break
done
wait_for_line "$work/panel.log" $'\tmessage\t' 1
echo before >"$marker"
[ "$(status_of wine "$installer" /S)" != 0 ] || fail "the upgrade went on over a panel that stayed"
[ "$(status_of wine "$program/Uninstall.exe" /S "_?=$desk")" != 0 ] ||
    fail "the uninstall went on over a panel that stayed"
# Run by hand, the installer asks for whom it installs, then for the panel to be closed; Cancel
# (Escape) leaves it all.
wine "$installer" &
asking=$!
wait_while '! xdotool search --name "^Router Panel .* Setup$" >/dev/null' 15 ||
    fail "the installer did not ask for whom it installs"
question=$(xdotool search --name '^Router Panel .* Setup$' | head -1)
xdotool key --window "$question" y
wait_while "xdotool search --name '^Router Panel .* Setup\$' | grep -qx $question" 15 ||
    fail "the installer did not take the answer for all users"
wait_while '! xdotool search --name "^Router Panel .* Setup$" >/dev/null' 15 ||
    fail "the installer did not ask for the panel to be closed"
for box in $(xdotool search --name '^Router Panel .* Setup$'); do xdotool key --window "$box" Escape; done
wait_while "kill -0 $asking 2>/dev/null" 15 || fail "the installer did not end on Cancel"
[ "$(status_of wait "$asking")" = 1 ] || fail "the installer cancelled over a running panel did not exit 1"
kill -0 "$panel" 2>/dev/null || fail "the panel with a box open was ended"
grep -qx before "$marker" && [ -f "$menu/Router Panel.lnk" ] &&
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' >/dev/null ||
    fail "the refused upgrade or uninstall changed the install"

# The box answered, the uninstaller closes the panel and removes it.
xdotool key --window "$(xdotool search --name '^Error$' | head -1)" Return
wait_while "xdotool search --name '^Error\$' >/dev/null" 15 || fail "the panel's box did not close"
[ "$(status_of wine "$program/Uninstall.exe" /S "_?=$desk")" = 0 ] ||
    fail "the uninstall over a running panel failed"
wait_while "kill -0 $panel 2>/dev/null" 15 || fail "the uninstall left the panel running"
[ ! -e "$program/rtrpanel.exe" ] && [ ! -e "$program/rtrctl.exe" ] && [ ! -e "$menu" ] || fail "the uninstaller left the panel behind"
wine wineboot --restart
[ ! -e "$program" ] || fail "the uninstaller run in place left its folder after a restart"

# A file that another program holds: an upgrade that cannot replace it fails, and an uninstall
# that cannot remove it keeps the entry and the shortcuts, so that it can be run again.
[ "$(status_of wine "$installer" /S "/D=$desk")" = 0 ] || fail "the installer did not install again"
mkfifo "$work/hold"
"$here/wine-run.sh" "$build/holdfile.exe" "$desk\Qt6Core.dll" <"$work/hold" >"$work/hold.out" 2>&1 &
holder=$!
pids+=("$holder")
exec 5>"$work/hold"
wait_for_line "$work/hold.out" held 15
[ "$(status_of wine "$installer" /S)" != 0 ] || fail "an upgrade that left an old file said it succeeded"
[ "$(status_of wine "$program/Uninstall.exe" /S "_?=$desk")" != 0 ] ||
    fail "the uninstall that left a file said it succeeded"
[ ! -e "$program/rtrpanel.exe" ] && [ -f "$menu/Router Panel.lnk" ] &&
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\RouterPanel' >/dev/null ||
    fail "the uninstall that left a file removed its entry or kept the panel"
exec 5>&-
wait_while "kill -0 $holder 2>/dev/null" 15 || fail "holdfile did not let go"
wine "$program/Uninstall.exe" /S
wait_while '[ -e "$program/Qt6Core.dll" ]' 15 && wait_while '[ -e "$menu" ]' 15 ||
    fail "the uninstall run again left the panel behind"
echo "installer over a running panel: ok (closed it and upgraded, removing a file no longer shipped;" \
    "stopped, nothing changed, while a box was open; an uninstall that left a file kept its entry)"

# Names that wait for a program that holds Source.txt are never thrown away: a viewer that shares
# delete (the download's start removes the old file, whose name stays until the viewer lets go),
# and a silent upgrade over a panel whose names wait, which asks the operator and stops, nothing
# changed; once the holder lets go the names land and the close that was asked for goes ahead.
[ "$(status_of wine "$installer" /S "/D=$desk")" = 0 ] || fail "the installer did not install again"
"$here/wine-run.sh" "$build/rtrsim.exe" --port 0 </dev/null >"$work/sim.log" 2>&1 &
pids+=($!)
port=$(simulator_port "$work/sim.log" 10)
names="$work/names"
mkdir -p "$names"
hold_names() { # SHARING: holds Source.txt as another program would
    rm -f "$work/hold" "$work/hold.out"
    mkfifo "$work/hold"
    "$here/wine-run.sh" "$build/holdfile.exe" "Z:${names//\//\\}\\Source.txt" "$@" <"$work/hold" \
        >"$work/hold.out" 2>&1 &
    holder=$!
    pids+=("$holder")
    exec 5>"$work/hold"
    wait_for_line "$work/hold.out" held 15
}
let_go() {
    exec 5>&-
    wait_while "kill -0 $holder 2>/dev/null" 15 || fail "holdfile did not let go"
}
run_panel --port "$port" --files "Z:${names//\//\\}"
click_until "$work/centres" cmdConnect "$work/panel.log" $'\tconnected' 15
printf 'Old 1\r\n' >"$names/Source.txt"
hold_names rwd
click_until "$work/centres" cmdSrcDownload "$work/panel.log" $'\tdownload started' 15
wait_for_line "$work/panel.log" $'\tfile waiting\t' 15
! grep -qF $'\tfile written\t' "$work/panel.log" || fail "a file held with delete sharing was said to be written"
let_go
wait_for_line "$work/panel.log" $'\tfile written\t' 15
[ "$(od -An -c "$names/Source.txt" | tr -s ' ')" = " C a m e r a 1 \r \n" ] ||
    fail "the names waiting for a viewer that shares delete did not land in Source.txt"
printf 'Old 2\r\n' >"$names/Source.txt"
hold_names
count() { grep -cF -- "$1" "$work/panel.log" || true; }
started_again() { [ "$(count $'\tdownload started')" -ge 2 ]; }
for _ in $(seq 30); do
    click_control "$work/centres" cmdSrcDownload
    wait_while '! started_again' 1 && break
done
wait_while '[ "$(count $'"'"'\tfile waiting\t'"'"')" -lt 2 ]' 15 ||
    fail "the second download's names did not wait for the held file"
[ "$(status_of wine "$installer" /S)" != 0 ] ||
    fail "the upgrade went on over a panel whose names wait"
kill -0 "$panel" 2>/dev/null || fail "the upgrade ended a panel whose names wait"
ls "$names"/Source.txt.*.tmp >/dev/null 2>&1 || fail "the names that wait were removed"
let_go
wait_while "kill -0 $panel 2>/dev/null" 15 ||
    fail "the panel did not close once the names it waited for were written"
[ "$(od -An -c "$names/Source.txt" | tr -s ' ')" = " C a m e r a 1 \r \n" ] ||
    fail "the names that waited at the upgrade's close did not land in Source.txt"
[ "$(ls "$names")" = Source.txt ] || fail "the names folder holds more than Source.txt: $(ls "$names")"
wine "$program/Uninstall.exe" /S
echo "names held by another program: ok (delete sharing waited and landed; a silent upgrade over" \
    "waiting names stopped, and the close went ahead once they landed)"
