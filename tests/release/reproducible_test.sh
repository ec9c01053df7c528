#!/usr/bin/env bash
# Two builds of the same sources in two different folders give the same
# bytes: the Windows executable of BUILD_DIR/windows is rebuilt from a copy
# of the source tree in a fresh folder (its own build folder, no compiler
# cache) and both the executable and its debug file are compared.
# Usage: reproducible_test.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$1"
name="KavroCRM-Setup-1.0.8"
other="$(mktemp -d /tmp/kavro-second-build.XXXXXX)"
trap 'rm -rf "$other"' EXIT

[ -f "$BUILD/windows/$name.exe" ] || "$ROOT/scripts/build.sh" product
mkdir -p "$other/source"
(cd "$ROOT" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) \
  | tar -xf - -C "$other/source"
start=$SECONDS
CCACHE_DISABLE=1 KAVRO_BUILD_DIR="$other/build" KAVRO_DEPS_DIR="$BUILD/deps" \
  SOURCE_DATE_EPOCH="$(git -C "$ROOT" log -1 --format=%ct)" \
  "$other/source/scripts/build.sh" product >"$other/build.log" 2>&1 \
  || { tail -20 "$other/build.log"; echo "FAIL: the second build failed"; exit 1; }
echo "second build: $((SECONDS - start)) s"
status=0
for f in "$name.exe" "$name.debug"; do
  if cmp "$BUILD/windows/$f" "$other/build/windows/$f"; then
    echo "identical: $f ($(stat -c %s "$BUILD/windows/$f") bytes, sha256 $(sha256sum < "$BUILD/windows/$f" | cut -c1-16)…)"
  else
    echo "FAIL: $f differs between $BUILD/windows and a build in another folder" \
         "($(cmp -l "$BUILD/windows/$f" "$other/build/windows/$f" | wc -l) bytes differ)"
    status=1
  fi
done
[ $status -eq 0 ] || [ -z "${CCACHE_BASEDIR:-}" ] || echo "note: CCACHE_BASEDIR is set; a compiler cache" \
  "that rewrites paths to relative ones puts other paths into the first build's debug information"
exit $status
