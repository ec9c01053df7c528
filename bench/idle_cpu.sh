#!/usr/bin/env bash
# Measures the CPU time an idle wizard uses (no input for 5 s) under Xvfb,
# for one build, on one page: the Welcome page (default), the Ready page, or
# the Ready page while a stand-in "dalvo-crm.exe" runs (the page then asks
# by itself every 250 ms whether it still runs). With "msaa" (Windows build)
# a screen-reader client stays attached meanwhile. A benchmark, not a test.
# Usage: idle_cpu.sh linux|windows BUILD_DIR [welcome|ready|ready-running] [msaa]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
kind="$1"; BUILD="$(cd "$2" && pwd)"; page="${3:-welcome}"; msaa="${4:-}"
if [ "$page" = msaa ]; then page=welcome; msaa=msaa; fi
. "$ROOT/tests/gui/lib.sh"
work="$(mktemp -d)"
STANDIN_PID=""
trap 'kill "${APP_PID:-0}" ${STANDIN_PID} 2>/dev/null || true; gui_stop_display; rm -rf "$work"' EXIT
gui_start_display
gui_make_profile "$work"
gui_start_wizard "$kind"
gui_wait_window
# "msaa" (Windows build): a screen-reader client stays attached meanwhile.
if [ "$msaa" = msaa ]; then
  WINEPREFIX="$BUILD/windows/wineprefix-gui" HOME="$BUILD/windows/wineprefix-gui" WINEDEBUG=-all \
    wine "$BUILD/windows/msaa_client.exe" watch 12 &
  sleep 3
fi
pid=$(xdotool getwindowpid "$WIN")
if [ "$page" != welcome ]; then
  # An empty profile: "Далее" leads straight to the Ready page.
  gui_shot "$work/welcome.png"
  gui_click_region "$work/welcome.png" 59,111,214 -1 --min 50 24 --max 250 60
  xdotool mousemove 1 1
fi
if [ "$page" = ready-running ]; then
  # The stand-in in a folder of its own, without a paths file: it only runs.
  mkdir -p "$work/app"
  cp "$BUILD/$kind/standin/dalvo-crm.exe" "$work/app/"
  if [ "$kind" = linux ]; then
    (cd "$work/app" && exec ./dalvo-crm.exe) >/dev/null 2>&1 &
  else
    WINEPREFIX="$BUILD/windows/wineprefix-gui" HOME="$BUILD/windows/wineprefix-gui" WINEDEBUG=-all \
      wine "$(gui_winpath "$work/app/dalvo-crm.exe")" >/dev/null 2>&1 &
  fi
  STANDIN_PID=$!
  # One pointer movement lets the page see it; then no more input.
  sleep 2
  gui_poke
  xdotool mousemove 1 1
fi
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 3
a=$(ticks); sleep 5; b=$(ticks)
hz=$(getconf CLK_TCK)
echo "idle $kind wizard, $page page (pid $pid): $((b - a)) ticks of CPU in 5 s ($(( (b - a) * 1000 / hz )) ms)"
