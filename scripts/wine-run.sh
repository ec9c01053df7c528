#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, headless, in a prefix of
# the build tree's own (HOME points there too, since Wine links the profile's
# shell folders to the Unix home). Usage: wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
exe="$1"; shift
build_dir="${KAVRO_WINE_DIR:-$(cd "$(dirname "$exe")" && pwd)}"
prefix="$build_dir/wineprefix"
mkdir -p "$prefix"
export WINEPREFIX="$prefix" HOME="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# No display for the test suites unless the caller gave one.
if [ -z "${KAVRO_WINE_DISPLAY:-}" ]; then unset DISPLAY; else export DISPLAY="$KAVRO_WINE_DISPLAY"; fi
status=0
wine "$exe" "$@" || status=$?
wineserver -w || true
exit $status
