#!/usr/bin/env bash
# Remakes docs/panel-windows.png: the Windows panel under Wine (Xvfb), connected to the simulated
# router, after a take. Builds the Windows panel first when needed.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f build-windows/src/rtrpanel.exe ] || tools/windows/build.sh --no-tests
tools/windows/drive-panel.sh build-windows/src/rtrpanel.exe docs/panel-windows.png
rm -f build-windows/src/Source.txt
echo "wrote docs/panel-windows.png"
