#!/usr/bin/env bash
# scripts/release.sh with a throwaway self-signed code-signing certificate:
# the release folder holds the signed executable, its debug file and correct
# digests; the Authenticode signature verifies, a changed byte breaks it;
# without a certificate the release is unsigned; the signed executable still
# opens its window under Wine.
# Usage: sign_test.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$1"
name="KavroCRM-Setup-1.0.8"
work="$(mktemp -d)"
# shellcheck source=../gui/lib.sh
source "$ROOT/tests/gui/lib.sh"
cleanup() {
  [ -z "${APP_PID:-}" ] || kill "$APP_PID" 2>/dev/null || true
  [ -z "${WINE_PREFIX:-}" ] || WINEPREFIX="$WINE_PREFIX" wineserver -k 2>/dev/null || true
  gui_stop_display
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=Kavro CRM test signing" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
printf 'test-password\n' > "$work/password"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.p12" \
  -passout "file:$work/password"

# Unsigned by default.
KAVRO_BUILD_DIR="$BUILD" KAVRO_DIST_DIR="$work/plain" "$ROOT/scripts/release.sh" >/dev/null
cmp "$work/plain/$name.exe" "$BUILD/windows/$name.exe" || gui_fail "the unsigned release differs from the build"
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/plain/$name.exe" >/dev/null 2>&1; then
  gui_fail "the default release carries a signature"
fi

KAVRO_BUILD_DIR="$BUILD" KAVRO_DIST_DIR="$work/dist" KAVRO_SIGN_PKCS12="$work/cert.p12" \
  KAVRO_SIGN_PASSWORD="$work/password" "$ROOT/scripts/release.sh" >/dev/null
dist="$work/dist"
(cd "$dist" && sha256sum -c --quiet SHA256SUMS) || gui_fail "SHA256SUMS does not match the files"
[ "$(wc -l < "$dist/SHA256SUMS")" -eq 2 ] || gui_fail "SHA256SUMS must list the executable and its debug file"
osslsigncode verify -CAfile "$work/cert.pem" -in "$dist/$name.exe" > "$work/verify.log" 2>&1 \
  || { cat "$work/verify.log"; gui_fail "the signature does not verify"; }
grep -qi "sha256" "$work/verify.log" || gui_fail "the signature's digest is not SHA-256"
grep -q "Kavro CRM test signing" "$work/verify.log" || gui_fail "signed by another certificate"

# A changed byte in the signed file breaks the signature.
cp "$dist/$name.exe" "$work/tampered.exe"
printf 'X' | dd of="$work/tampered.exe" bs=1 seek=4096 conv=notrunc status=none
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/tampered.exe" >/dev/null 2>&1; then
  gui_fail "a changed executable still verifies"
fi

# The debug file is the one the executable's debug link names.
x86_64-w64-mingw32-objdump -s -j .gnu_debuglink "$dist/$name.exe" | grep -q "$name" \
  || gui_fail "no debug link to $name.debug"
x86_64-w64-mingw32-objdump -h "$dist/$name.exe" | grep -q "\.debug_info" \
  && gui_fail "the released executable carries debug sections"
x86_64-w64-mingw32-objdump -h "$dist/$name.debug" | grep -q "\.debug_info" \
  || gui_fail "the debug file holds no debug information"

# The signed executable starts under Wine and opens its window.
gui_start_display
gui_make_profile "$work/run"
WINE_PREFIX="$BUILD/windows/wineprefix-gui"
p="$PROFILE_ROOT/profile"; wp="$(gui_winpath "$p")"
WINEPREFIX="$WINE_PREFIX" HOME="$WINE_PREFIX" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
  wine cmd /c "set USERPROFILE=$wp&& set APPDATA=$wp\\AppData\\Roaming&& set LOCALAPPDATA=$wp\\AppData\\Local&& $(gui_winpath "$dist/$name.exe")" \
  >"$work/wizard.log" 2>&1 &
APP_PID=$!
gui_wait_window
echo "signed release verified and started"
