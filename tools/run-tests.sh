#!/usr/bin/env bash
# Builds with every warning an error and runs the whole test suite, then once more in German, so
# that no test depends on the system's sentences being English.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh locales libc-l10n xvfb xauth openbox
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug -DRTR_WERROR=ON
cmake --build build-tests -j "$(nproc)"
# Both passes run whatever the first gives, and the end says which failed.
failed=()
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" tools/loopback-only.sh \
    ctest --test-dir build-tests --output-on-failure -j "$(nproc)" || failed+=("the first pass")

# The German locale is made in the build tree (LOCPATH), which needs neither root nor a change to
# the machine's locales.
locales=build-tests/locales
[ -d "$locales/de_DE.UTF-8" ] || { mkdir -p "$locales" && localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8"; }
echo "The suite again under LANG=de_DE.UTF-8:"
LOCPATH="$PWD/$locales" LANG=de_DE.UTF-8 LANGUAGE=de LC_ALL=de_DE.UTF-8 \
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" tools/loopback-only.sh \
    ctest --test-dir build-tests --output-on-failure -j "$(nproc)" || failed+=("the German pass")
if [ "${#failed[@]}" -gt 0 ]; then
    echo "The suite failed in ${failed[*]}." >&2
    exit 1
fi
