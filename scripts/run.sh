#!/usr/bin/env bash
# Installs what is needed, builds both executables and opens the native
# wizard. Without a display it runs under a virtual one (Xvfb), saves a
# screenshot and says where.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVRO_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" linux windows
echo "Windows executable: $build/windows/KavroCRM-Setup-1.0.8.exe"
echo "Linux executable:   $build/linux/kavro-crm-setup"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$build/linux/kavro-crm-setup"
fi
ROOT="$root" BUILD="$build"
. "$root/tests/gui/lib.sh"
gui_start_display
"$build/linux/kavro-crm-setup" &
APP_PID=$!
trap 'kill $APP_PID 2>/dev/null || true; gui_stop_display' EXIT
gui_wait_window
mkdir -p "$build/screenshots"
gui_shot "$build/screenshots/wizard-linux.png"
echo "No display: the wizard ran under Xvfb; screenshot saved to $build/screenshots/wizard-linux.png"
