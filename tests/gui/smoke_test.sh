#!/usr/bin/env bash
# GUI smoke test of one build: the real window under Xvfb (the Windows build
# under Wine), its title, a screenshot, and "Отмена" ending the process.
# Usage: smoke.sh linux|windows BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
kind="$1"; BUILD="$(cd "$2" && pwd)"
. "$ROOT/tests/gui/lib.sh"
shots="$BUILD/$kind/screenshots"; mkdir -p "$shots"
work="$(mktemp -d)"
trap 'kill "${APP_PID:-0}" 2>/dev/null || true; gui_stop_display; rm -rf "$work"' EXIT

gui_start_display
gui_make_profile "$work"
gui_start_wizard "$kind"
gui_wait_window
shot="$shots/smoke-$kind-welcome.png"
gui_shot "$shot"
echo "screenshot: $shot"
# "Отмена" is the secondary (white) button at the left of the navigation bar:
# the lowest white button-sized region.
gui_click_region "$shot" 255,255,255 -1 --min 50 24 --max 200 60
if [ "$kind" = windows ]; then
  # Under Wine the window goes with the process; the cmd parent follows.
  for _ in $(seq 1 100); do
    xdotool search --name "^Установка Kavro CRM\$" >/dev/null 2>&1 || break
    sleep 0.2
  done
fi
gui_wait_gone "$APP_PID" 30 || gui_fail "the wizard is still running after \"Отмена\""
if xdotool search --name "^Установка Kavro CRM\$" >/dev/null 2>&1; then
  gui_fail "the window is still open after \"Отмена\""
fi
echo "PASS: smoke $kind"
