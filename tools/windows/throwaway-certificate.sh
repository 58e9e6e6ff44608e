#!/usr/bin/env bash
# Makes a self-signed code-signing certificate that lives a day, for the Windows stage to sign
# with as a team signs with its own: FOLDER/throwaway.pfx (password: the contents of
# FOLDER/password) and FOLDER/throwaway.pem, the certificate a verify trusts.
#   tools/windows/throwaway-certificate.sh FOLDER
set -euo pipefail
folder=$1
umask 077
openssl rand -hex 16 >"$folder/password"
openssl req -x509 -newkey rsa:2048 -sha256 -days 1 -nodes -subj "/CN=Router Panel throwaway" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$folder/throwaway.key" \
    -out "$folder/throwaway.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$folder/throwaway.key" -in "$folder/throwaway.pem" \
    -out "$folder/throwaway.pfx" -passout "file:$folder/password"
rm -f "$folder/throwaway.key"
