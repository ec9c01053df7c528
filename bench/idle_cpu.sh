#!/usr/bin/env bash
# Measures the CPU time an idle wizard uses (no input for 5 s) on the
# Welcome page, for one build, under Xvfb. A benchmark, not a test.
# Usage: idle_cpu.sh linux|windows BUILD_DIR [msaa]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
kind="$1"; BUILD="$(cd "$2" && pwd)"
. "$ROOT/tests/gui/lib.sh"
work="$(mktemp -d)"
trap 'kill "${APP_PID:-0}" 2>/dev/null || true; gui_stop_display; rm -rf "$work"' EXIT
gui_start_display
gui_make_profile "$work"
gui_start_wizard "$kind"
gui_wait_window
# "msaa" (Windows build): a screen-reader client stays attached meanwhile.
if [ "${3:-}" = msaa ]; then
  WINEPREFIX="$BUILD/windows/wineprefix-gui" HOME="$BUILD/windows/wineprefix-gui" WINEDEBUG=-all \
    wine "$BUILD/windows/msaa_client.exe" watch 12 &
  sleep 3
fi
pid=$(xdotool getwindowpid "$WIN")
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 2
a=$(ticks); sleep 5; b=$(ticks)
hz=$(getconf CLK_TCK)
echo "idle $kind wizard (pid $pid): $((b - a)) ticks of CPU in 5 s ($(( (b - a) * 1000 / hz )) ms)"
