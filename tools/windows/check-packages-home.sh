#!/usr/bin/env bash
# Runs tools/windows/check-packages.sh in a Wine prefix made afresh under a home folder that
# holds an operator's files where a default prefix's Documents would reach them (the home folder
# itself, and its Documents), and checks that every one of them is still there, unchanged.
#   tools/windows/check-packages-home.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
qt=$RTR_WINDOWS_QT
home=$(mktemp -d)
trap 'WINEPREFIX="$home/cache/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/cache" "$home/Router Panel" "$home/Documents/Router Panel"
ln -s "$qt" "$home/cache/$(basename "$qt")"
for folder in "$home/Router Panel" "$home/Documents/Router Panel"; do
    printf '0001 CAM 1\r\n' >"$folder/Source.txt"
done
sums=$(cd "$home" && find . -path ./cache -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
export HOME="$home" RTR_WINDOWS_CACHE="$home/cache"
unset XDG_CACHE_HOME XDG_DOCUMENTS_DIR XDG_CONFIG_HOME
"$here/wine-prefix.sh"
"$here/check-packages.sh"
diff <(echo "$sums") <(cd "$home" && find . -path ./cache -prune -o -type f -print0 | sort -z |
    xargs -0 sha256sum) >&2 || {
    echo "check-packages-home: the check changed files outside its prefix (above)" >&2
    exit 1
}
echo "home folder: ok (a fresh prefix's check left the files in the home folder and its Documents as they were)"
