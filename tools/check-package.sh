#!/usr/bin/env bash
# Builds the Debian package, checks its desktop entry and metadata, runs lintian on it (any error
# or warning fails), installs it with apt as an operator would, starts the installed panel,
# checks that the menu finds its files, and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/apt.sh
tools/setup.sh dpkg-dev desktop-file-utils appstream file lintian

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DRTR_BUILD_TESTS=OFF -DRTR_BUILD_BENCH=OFF -DRTR_WERROR=ON
cmake --build build-package -j "$(nproc)"
app_id=$(sed -n 's/^set(RTR_APP_ID \(.*\))$/\1/p' CMakeLists.txt)
desktop-file-validate "build-package/data/$app_id.desktop"
appstreamcli validate --no-net "build-package/data/$app_id.metainfo.xml"
(cd build-package && cpack -G DEB)
package=$(ls build-package/routerpanel_*.deb)
echo "package: $package"
dpkg-deb --info "$package" | grep -E 'Version|Depends'
lintian --fail-on error,warning "$package"
echo "lintian: no error or warning"

apt_get install -y "./$package"
trap 'apt_get remove -y routerpanel >/dev/null' EXIT
for file in /usr/bin/rtrpanel /usr/bin/rtrsim /usr/bin/rtrctl "/usr/share/applications/$app_id.desktop" \
    "/usr/share/metainfo/$app_id.metainfo.xml" "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "/usr/share/icons/hicolor/48x48/apps/$app_id.png" /usr/share/doc/routerpanel/copyright \
    /usr/share/doc/routerpanel/changelog.gz /usr/share/man/man1/rtrpanel.1.gz \
    /usr/share/man/man1/rtrsim.1.gz /usr/share/man/man1/rtrctl.1.gz; do
    [ -f "$file" ] || { echo "missing after install: $file"; exit 1; }
done
file "/usr/share/icons/hicolor/48x48/apps/$app_id.png" | grep -q '48 x 48' \
    || { echo "the menu icon is not 48 px"; exit 1; }
grep -q "^Icon=$app_id$" "/usr/share/applications/$app_id.desktop"
/usr/bin/rtrpanel --version
# The installed panel shows its window and keeps running until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/rtrpanel || status=$?
[ "$status" -eq 124 ] || { echo "the installed panel ended by itself (status $status)"; exit 1; }
echo "package: installed, started and checked"
