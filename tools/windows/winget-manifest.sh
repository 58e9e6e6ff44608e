#!/usr/bin/env bash
# Writes the winget manifest of the packages just built (version, installer and en-US locale
# files, schema 1.6.0) into BUILD/winget/: the version, both installers' SHA-256, their scopes and
# silent switches, the MSI's ProductCode and UpgradeCode. The installers' address is
# RTR_RELEASE_URL (the folder they are published in); without it, a placeholder under
# example.invalid that winget cannot fetch, to be replaced before the manifest is submitted.
#   tools/windows/winget-manifest.sh BUILD
set -euo pipefail
build=$(realpath "$1")
setup=$(ls "$build"/routerpanel-*-windows-x64-setup.exe)
msi=$(ls "$build"/routerpanel-*-windows-x64.msi)
version=$(basename "$setup" | sed 's/^routerpanel-\(.*\)-windows-x64-setup\.exe$/\1/')
url=${RTR_RELEASE_URL:-https://releases.example.invalid/routerpanel/$version}
url=${url%/}
property() { msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }
product_code=$(property ProductCode)
upgrade_code=$(property UpgradeCode)
[ -n "$product_code" ] && [ -n "$upgrade_code" ] || {
    echo "winget-manifest: $msi has no ProductCode or UpgradeCode" >&2
    exit 1
}
sha() { sha256sum "$1" | awk '{ print toupper($1) }'; }
id=RouterPanel.RouterPanel
out=$build/winget
rm -rf "$out"
mkdir -p "$out"
schema() { echo "# yaml-language-server: \$schema=https://aka.ms/winget-manifest.$1.1.6.0.schema.json"; }

{
    schema version
    echo "PackageIdentifier: $id"
    echo "PackageVersion: $version"
    echo "DefaultLocale: en-US"
    echo "ManifestType: version"
    echo "ManifestVersion: 1.6.0"
} >"$out/$id.yaml"

{
    schema installer
    echo "PackageIdentifier: $id"
    echo "PackageVersion: $version"
    echo "MinimumOSVersion: 10.0.0.0"
    echo "UpgradeBehavior: install"
    echo "Installers:"
    for scope in machine user; do
        switch=$([ "$scope" = machine ] && echo /AllUsers || echo /CurrentUser)
        echo "- Architecture: x64"
        echo "  InstallerType: nullsoft"
        echo "  Scope: $scope"
        echo "  InstallerUrl: $url/$(basename "$setup")"
        echo "  InstallerSha256: $(sha "$setup")"
        echo "  InstallerSwitches:"
        echo "    Silent: /S $switch"
        echo "    SilentWithProgress: /S $switch"
    done
    echo "- Architecture: x64"
    echo "  InstallerType: wix"
    echo "  Scope: machine"
    echo "  InstallerUrl: $url/$(basename "$msi")"
    echo "  InstallerSha256: $(sha "$msi")"
    echo "  ProductCode: '$product_code'"
    echo "  AppsAndFeaturesEntries:"
    echo "  - ProductCode: '$product_code'"
    echo "    UpgradeCode: '$upgrade_code'"
    echo "ManifestType: installer"
    echo "ManifestVersion: 1.6.0"
} >"$out/$id.installer.yaml"

{
    schema defaultLocale
    echo "PackageIdentifier: $id"
    echo "PackageVersion: $version"
    echo "PackageLocale: en-US"
    echo "Publisher: The Router Panel developers"
    echo "PackageName: Router Panel"
    echo "License: MIT"
    echo "ShortDescription: A panel to drive a video routing switcher over TCP or a serial port."
    echo "Moniker: rtrpanel"
    echo "ManifestType: defaultLocale"
    echo "ManifestVersion: 1.6.0"
} >"$out/$id.locale.en-US.yaml"
echo "$out"
