#!/usr/bin/env bash
# Cross-builds the panel, the simulator and the tests for 64-bit Windows with Debian's mingw-w64
# (warnings as errors) and runs the test suite under Wine, offscreen.
#   tools/windows/build.sh             build and test
#   tools/windows/build.sh --no-tests  build only
#   tools/windows/build.sh --package   build, test, then make the portable zip, the installer and
#                                      the MSI
# The Qt for Windows comes from ../shared/windows (unpacked once into the cache folder), or is built
# there with tools/windows/build-qt.sh when that folder holds no tarball. Build folder:
# build-windows/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
here=$root/tools/windows
tests=yes
package=no
for arg in "$@"; do
    case $arg in
        --no-tests) tests=no ;;
        --package) package=yes ;;
        *) echo "usage: $0 [--no-tests] [--package]" >&2; exit 2 ;;
    esac
done

"$here/setup.sh"
source "$here/env.sh"
"$here/fetch-qt.sh"

build=$root/build-windows
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRTR_WERROR=ON -DRTR_BUILD_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$RTR_WINDOWS_QT/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_HOST_PATH=/usr -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-run.sh"
"$here/wine-prefix.sh"
cmake --build "$build" -j "$(nproc)"

if [ "$tests" = yes ]; then
    "$root/tools/loopback-only.sh" "$here/with-test-lines.sh" \
        ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
if [ "$package" = yes ]; then
    # The zip from the install rules; the installer from the same files.
    stage=$build/stage
    rm -rf "$stage"
    cmake --install "$build" --prefix "$stage" --strip >/dev/null
    # Both installers ship it, the zip does not: an installed copy keeps the operator's files in
    # Documents\Router Panel wherever it was installed to.
    printf 'This copy of Router Panel was installed: it keeps its files in Documents\\Router Panel.\r\n' \
        >"$stage/installed-copy.txt"
    sign=()
    if [ -n "${RTR_SIGN_PFX:-}" ] && [ -n "${RTR_SIGN_PASSWORD:-}" ]; then
        echo "Signing the programs, their libraries, the installer and its uninstaller with $RTR_SIGN_PFX" \
            "(timestamp: ${RTR_SIGN_TIMESTAMP:-none})."
        # The programs and every library shipped with them (Qt's, the compiler's runtime).
        find "$stage" -type f \( -name '*.exe' -o -name '*.dll' \) -exec "$here/sign.sh" {} +
        sign=(-DSIGN="$here/sign.sh")
    else
        echo "Not signing: RTR_SIGN_PFX and RTR_SIGN_PASSWORD are not set, so Windows will say" \
            "\"Unknown publisher\" (docs/windows.md: Signing)."
    fi
    # What the installer writes, for an upgrade and the uninstaller to remove.
    (cd "$stage" && find . -type f | sed 's|^\./||; s|/|\\|g' | sort) >"$build/install-files.txt"
    # The uninstaller first, so that it carries a version resource of its own: the same script
    # makes a program that, run once, writes it (signed as it is made); the installer ships it.
    rm -f "$build/Uninstall.exe"
    (cd "$build" && cpack -G ZIP >/dev/null &&
        makensis -V2 -DSTAGE="$stage" -DMAKE_UNINSTALLER "${sign[@]}" installer.nsi &&
        WINEPREFIX="$RTR_WINEPREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 make-uninstaller.exe &&
        [ -f Uninstall.exe ] &&
        makensis -V2 -DSTAGE="$stage" -DLIST="$build/install-files.txt" \
            -DUNINSTALLER="$build/Uninstall.exe" "${sign[@]}" installer.nsi)
    # The MSI from the same files. wixl-heat puts the install folder's own files in a folder
    # named ".", which an uninstall leaves behind: they go straight into the install folder.
    msi=$(basename "$(ls "$build"/routerpanel-*-windows-x64.zip)" .zip).msi
    (cd "$build" && find stage -type f | sort |
        wixl-heat --prefix stage/ --directory-ref INSTALLDIR --component-group PanelFiles \
            --var var.Stage --win64 |
        awk '/<Directory Id="[^"]*" Name="\.">/ { skip[index($0, "<")] = 1; next }
             /<\/Directory>/ { at = index($0, "<"); if (skip[at]) { skip[at] = 0; next } }
             { print }' >msi-files.wxs &&
        wixl -a x64 -D Stage=stage -D Win64=yes -o "$msi" routerpanel.wxs msi-files.wxs)
    "$here/msi-same-version-upgrades.sh" "$build/$msi"
    "$here/msi-add-to-path.sh" "$build/$msi"
    "$here/sign.sh" "$build/$msi"
    # For an administrator's deployment tool, beside the packages.
    (cd "$build" && sha256sum routerpanel-*-windows-x64.zip routerpanel-*-windows-x64-setup.exe \
        routerpanel-*-windows-x64.msi >SHA256SUMS)
    # For winget (RTR_RELEASE_URL: where the installers are published).
    "$here/winget-manifest.sh" "$build" >/dev/null
    ls -d "$build"/SHA256SUMS "$build"/winget "$build"/routerpanel-*-windows-x64.zip "$build"/routerpanel-*-windows-x64-setup.exe \
        "$build"/routerpanel-*-windows-x64.msi
fi
