#!/usr/bin/env bash
# The Windows build read and driven as a screen reader would, under Wine and
# Xvfb: a test client (msaa_client.exe, a second process) speaks Microsoft
# Active Accessibility alone (no mouse, no screenshots) through two runs on
# one throwaway profile:
#   1. first installation into a program folder and a data folder set
#      through the fields' accessible values, with the Tab focus
#      announcements checked;
#   2. full removal.
# After each run the files on disk are checked. What a screen reader reads on
# every page is written to BUILD_DIR/windows/msaa-tree.txt.
# Usage: msaa_walk.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "$1" && pwd)"
. "$ROOT/tests/gui/lib.sh"
work="$(mktemp -d)"
dump="$BUILD/windows/msaa-tree.txt"
rm -f "$dump"

cleanup() {
  [ -z "${APP_PID:-}" ] || kill "$APP_PID" 2>/dev/null || true
  gui_stop_display
  rm -rf "$work"
}
trap cleanup EXIT

P="$work/profile"
PROG="$P/Apps/Kavro CRM"  # typed into the field by the client
DATA="$P/CRM/ru.dalvo-crm.app"        # typed into the field as well
LNK="$P/Desktop/Kavro CRM.lnk"

client() {  # run, arguments...
  WINEPREFIX="$BUILD/windows/wineprefix-gui" HOME="$BUILD/windows/wineprefix-gui" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    timeout 120 wine "$BUILD/windows/msaa_client.exe" "$@"
}

gui_start_display
gui_make_profile "$work"

# 1. First installation.
gui_start_wizard windows
client install "$(gui_winpath "$dump")" "$(gui_winpath "$PROG")" "$(gui_winpath "$DATA")" \
  || gui_fail "run 1: the screen reader could not install (see $PROFILE_ROOT/wizard.log)"
gui_wait_gone "$APP_PID" 20 || gui_fail "run 1: the wizard did not end after «Готово»"
for f in dalvo-crm.exe KavroCRM.ico kavro-crm.paths; do
  [ -f "$PROG/$f" ] || gui_fail "run 1: $PROG/$f is missing"
done
[ -f "$LNK" ] || gui_fail "run 1: the desktop shortcut is missing"
[ ! -e "$P/AppData/Local/Programs/KavroCRM" ] || gui_fail "run 1: installed into the default folder"
[ "$(cat "$PROG/kavro-crm.paths")" = "$(gui_winpath "$DATA")" ] \
  || gui_fail "run 1: the paths file does not name the typed data folder"

# The application has run and made its data.
mkdir -p "$DATA"
echo db >"$DATA/crm.db"

# 2. Full removal.
gui_start_wizard windows
client remove "$(gui_winpath "$dump")" \
  || gui_fail "run 2: the screen reader could not remove (see $PROFILE_ROOT/wizard.log)"
gui_wait_gone "$APP_PID" 20 || gui_fail "run 2: the wizard did not end after «Готово»"
[ ! -e "$PROG" ] || gui_fail "run 2: the program folder is still there"
[ ! -e "$DATA" ] || gui_fail "run 2: the CRM data is still there"
[ ! -e "$LNK" ] || gui_fail "run 2: the shortcut is still there"
echo "msaa walk: passed (trees in $dump)"
