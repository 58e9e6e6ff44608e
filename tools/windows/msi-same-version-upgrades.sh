#!/usr/bin/env bash
# Makes an MSI replace an installed one of the same version: a rebuild has a new ProductCode,
# and the upgrade row wixl writes excludes its maximum (wixl ignores AllowSameVersionUpgrades), so
# two builds of one version installed side by side. Sets the row's "maximum included" bit with
# msitools; an older MSI is still refused.
#   tools/windows/msi-same-version-upgrades.sh MSI
set -euo pipefail
msi=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
msiinfo export "$msi" Upgrade >Upgrade.idt
# The idt file's lines end in CR LF; Attributes is the fifth field, 512 its maximum-included bit.
awk -F'\t' 'BEGIN { OFS = "\t"; ORS = "\r\n" } { sub(/\r$/, "") }
    NR > 3 && $7 == "WIX_UPGRADE_DETECTED" && int($5 / 512) % 2 == 0 { $5 += 512; changed = 1 }
    { print } END { exit !changed }' Upgrade.idt >Upgrade.new || {
    echo "msi-same-version-upgrades: $msi has no upgrade row to change" >&2
    exit 1
}
mv Upgrade.new Upgrade.idt
msibuild "$msi" -i Upgrade.idt
