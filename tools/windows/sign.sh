#!/usr/bin/env bash
# Signs Windows programs, installers and packages in place with Debian's osslsigncode, with the
# PKCS#12 certificate RTR_SIGN_PFX and its password RTR_SIGN_PASSWORD (passed through a file
# descriptor, never on a command line), timestamped by RTR_SIGN_TIMESTAMP when it names an RFC 3161
# time-stamping server (the legacy Authenticode request is not used).
# Without a certificate it signs nothing and says so once per run of tools/windows/build.sh.
#   tools/windows/sign.sh FILE...
set -euo pipefail
if [ -z "${RTR_SIGN_PFX:-}" ] || [ -z "${RTR_SIGN_PASSWORD:-}" ]; then
    exit 0
fi
for file in "$@"; do
    timestamp=()
    [ -z "${RTR_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$RTR_SIGN_TIMESTAMP")
    osslsigncode sign -pkcs12 "$RTR_SIGN_PFX" -readpass /dev/fd/3 -h sha256 \
        -n "Router Panel" "${timestamp[@]}" \
        -in "$file" -out "$file.signed" 3< <(printf '%s' "$RTR_SIGN_PASSWORD") >/dev/null ||
        { rm -f "$file.signed"; echo "sign: could not sign $file" >&2; exit 1; }
    mv "$file.signed" "$file"
done
