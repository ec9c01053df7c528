#!/usr/bin/env bash
# Makes the release folder (default dist/, or KAVRO_DIST_DIR):
#   KavroCRM-Setup-1.0.8.exe    the stripped Windows executable users download
#   KavroCRM-Setup-1.0.8.debug  its debug information (named by its debug link)
#   SHA256SUMS                  digests of both
# Unsigned by default. To sign the executable with Authenticode (SHA-256,
# through osslsigncode), name a code-signing certificate:
#   KAVRO_SIGN_PKCS12     PKCS#12 file with the certificate, its chain and key
#   KAVRO_SIGN_PASSWORD   file holding the PKCS#12 password
#   KAVRO_SIGN_TIMESTAMP  optional RFC 3161 time-stamp server address
# The signature is verified before the file lands in the release folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVRO_BUILD_DIR:-$root/build}"
dist="${KAVRO_DIST_DIR:-$root/dist}"
name="KavroCRM-Setup-1.0.8"

"$root/scripts/build.sh" product
exe="$build/windows/$name.exe"
debug="$build/windows/$name.debug"

mkdir -p "$dist"
work="$(mktemp -d "$dist/.release.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/$name.exe"
cp "$debug" "$work/$name.debug"

if [ -n "${KAVRO_SIGN_PKCS12:-}" ]; then
  [ -f "$KAVRO_SIGN_PKCS12" ] || { echo "release: no file $KAVRO_SIGN_PKCS12" >&2; exit 1; }
  [ -f "${KAVRO_SIGN_PASSWORD:-}" ] || { echo "release: KAVRO_SIGN_PASSWORD must name the password file" >&2; exit 1; }
  ts=()
  [ -z "${KAVRO_SIGN_TIMESTAMP:-}" ] || ts=(-ts "$KAVRO_SIGN_TIMESTAMP")
  osslsigncode sign -pkcs12 "$KAVRO_SIGN_PKCS12" -readpass "$KAVRO_SIGN_PASSWORD" -h sha256 \
    -n "Kavro CRM Setup" "${ts[@]}" -in "$exe" -out "$work/$name.signed.exe" >/dev/null
  # Verified against the system's trusted roots and the certificates the
  # PKCS#12 file carries (a self-signed test certificate is its own root).
  cat /etc/ssl/certs/ca-certificates.crt > "$work/trust.pem" 2>/dev/null || true
  openssl pkcs12 -in "$KAVRO_SIGN_PKCS12" -passin "file:$KAVRO_SIGN_PASSWORD" -nokeys \
    >> "$work/trust.pem" 2>/dev/null \
    || openssl pkcs12 -legacy -in "$KAVRO_SIGN_PKCS12" -passin "file:$KAVRO_SIGN_PASSWORD" -nokeys \
       >> "$work/trust.pem"
  verify=(-CAfile "$work/trust.pem")
  [ -z "${KAVRO_SIGN_TIMESTAMP:-}" ] || verify+=(-TSA-CAfile "$work/trust.pem")
  osslsigncode verify "${verify[@]}" -in "$work/$name.signed.exe" > "$work/verify.log" 2>&1 \
    || { cat "$work/verify.log" >&2; echo "release: the signature does not verify" >&2; exit 1; }
  mv "$work/$name.signed.exe" "$work/$name.exe"
  echo "release: signed with $(openssl pkcs12 -in "$KAVRO_SIGN_PKCS12" -passin "file:$KAVRO_SIGN_PASSWORD" -nokeys -clcerts 2>/dev/null | openssl x509 -noout -subject 2>/dev/null || echo 'the given certificate')"
else
  echo "release: unsigned (set KAVRO_SIGN_PKCS12 and KAVRO_SIGN_PASSWORD to sign)"
fi

(cd "$work" && sha256sum "$name.exe" "$name.debug" > SHA256SUMS)
for f in "$name.exe" "$name.debug" SHA256SUMS; do mv -f "$work/$f" "$dist/$f"; done
ls -l "$dist/$name.exe" "$dist/$name.debug" "$dist/SHA256SUMS"
