#!/usr/bin/env bash
# Gives an MSI the ADDTOPATH=1 property: the install folder last on the machine's PATH, so that
# rtrctl runs from any prompt, and taken off again by the removal (only the part it added).
# wixl writes neither a component's condition nor the Environment table, so msitools adds a
# component that only that property installs, its PATH row and the two actions that apply it.
#   tools/windows/msi-add-to-path.sh MSI
set -euo pipefail
msi=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# idt files: names, types, the table and its keys, then the rows; lines end in CR LF.
row() { (IFS=$'\t' && printf '%s\r\n' "$*"); }
for table in Component FeatureComponents InstallExecuteSequence; do
    msiinfo export "$msi" "$table" >"$table.idt"
done
if grep -q '^PathEntry'$'\t' Component.idt; then
    echo "msi-add-to-path: $msi has its PATH component already" >&2
    exit 1
fi
# No key path: the install folder is the component's; 256, a 64-bit component.
row PathEntry '{969A4E57-1015-482D-B293-A673903F520C}' INSTALLDIR 256 'ADDTOPATH=1 OR REMOVE~="ALL"' '' >>Component.idt
row Panel PathEntry >>FeatureComponents.idt
# Where the standard sequence has them.
row RemoveEnvironmentStrings '' 3300 >>InstallExecuteSequence.idt
row WriteEnvironmentStrings '' 5200 >>InstallExecuteSequence.idt
{
    row Environment Name Value Component_
    row s72 l255 L255 s72
    row Environment Environment
    # "=": set at install, "-": removed at removal, "*": the machine's; "[~];" appends.
    row PathEntry '=-*PATH' '[~];[INSTALLDIR]' PathEntry
} >Environment.idt
msibuild "$msi" -i Component.idt -i FeatureComponents.idt -i InstallExecuteSequence.idt -i Environment.idt
