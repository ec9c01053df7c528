# Shared pieces of the GUI tests: a virtual display, a throwaway profile, the
# wizard started on either build, screenshots, and clicks found by colour.
# Sourced by the test scripts; expects $ROOT (source tree) and $BUILD.

gui_fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display and exports DISPLAY.
gui_start_display() {
  local n
  for n in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
  done
  gui_fail "no virtual display could be started"
}

gui_stop_display() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null; wait "${XVFB_PID:-}" 2>/dev/null || true; }

# A throwaway profile under $1: profile/Desktop, AppData/Roaming, AppData/Local.
gui_make_profile() {
  PROFILE_ROOT="$1"
  mkdir -p "$PROFILE_ROOT/profile/Desktop" "$PROFILE_ROOT/profile/AppData/Roaming" \
           "$PROFILE_ROOT/profile/AppData/Local"
}

# Windows form of a Unix path under Wine (the Unix root is drive Z:).
gui_winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr '/' '\\')"; }

# Starts the wizard of build $1 (linux|windows) on the profile; sets APP_PID.
gui_start_wizard() {
  local kind="$1" p="$PROFILE_ROOT/profile"
  if [ "$kind" = linux ]; then
    USERPROFILE="$p" APPDATA="$p/AppData/Roaming" LOCALAPPDATA="$p/AppData/Local" \
      "$BUILD/linux/kavro-crm-setup" >"$PROFILE_ROOT/wizard.log" 2>&1 &
    APP_PID=$!
  else
    local exe; exe="$(gui_winpath "$BUILD/windows/KavroCRM-Setup-1.0.8.exe")"
    local wp; wp="$(gui_winpath "$p")"
    # Wine sets the profile variables itself for a first process; a cmd
    # parent hands ours down to the wizard.
    WINEPREFIX="$BUILD/windows/wineprefix-gui" HOME="$BUILD/windows/wineprefix-gui" WINEDEBUG=-all \
      WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
      wine cmd /c "set USERPROFILE=$wp&& set APPDATA=$wp\\AppData\\Roaming&& set LOCALAPPDATA=$wp\\AppData\\Local&& $exe" \
      >"$PROFILE_ROOT/wizard.log" 2>&1 &
    APP_PID=$!
  fi
}

# Waits for the wizard's window; sets WIN and checks its title.
gui_wait_window() {
  local title="Установка Kavro CRM"
  WIN=""
  for _ in $(seq 1 300); do
    WIN=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)
    [ -n "$WIN" ] && break
    sleep 0.2
  done
  [ -n "$WIN" ] || gui_fail "no window titled \"$title\" appeared"
  [ "$(xdotool getwindowname "$WIN")" = "$title" ] || gui_fail "wrong window title"
  eval "$(xdotool getwindowgeometry --shell "$WIN")"  # X Y WIDTH HEIGHT
  WIN_X=$X; WIN_Y=$Y; WIN_W=$WIDTH; WIN_H=$HEIGHT
  sleep 1.5  # the first frames
}

# Screenshot of the wizard's window into $1 (also refreshes the geometry).
gui_shot() {
  xdotool mousemove 1 1 >/dev/null 2>&1 || true  # no hover highlight in the picture
  sleep 0.4
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  WIN_X=$X; WIN_Y=$Y; WIN_W=$WIDTH; WIN_H=$HEIGHT
  import -window root -crop "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" +repage "$1" \
    || gui_fail "screenshot failed"
}

# Clicks the centre of the n-th (1-based; negative counts from the last)
# region of colour $1 in screenshot $2 with size limits; fails when absent.
gui_click_region() {
  local shot="$1" rgb="$2" nth="$3"; shift 3
  local lines; lines=$(python3 "$ROOT/tests/gui/screen.py" "$shot" regions "$rgb" "$@")
  local count; count=$(printf '%s\n' "$lines" | grep -c . || true)
  [ "$count" -gt 0 ] || gui_fail "nothing of colour $rgb found in $shot"
  local idx=$nth; [ "$nth" -lt 0 ] && idx=$((count + nth + 1))
  local line; line=$(printf '%s\n' "$lines" | sed -n "${idx}p")
  [ -n "$line" ] || gui_fail "region $nth of colour $rgb not found in $shot"
  set -- $line
  local cx=$((WIN_X + $1 + $3 / 2)) cy=$((WIN_Y + $2 + $4 / 2))
  xdotool mousemove "$cx" "$cy" sleep 0.3 click 1
  sleep 0.3
}

# Waits until process $1 is gone (up to $2 seconds).
gui_wait_gone() {
  local pid="$1" limit="${2:-20}"
  for _ in $(seq 1 $((limit * 5))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  return 1
}

# Moves the pointer into an empty spot of the window (below the footer) and
# out again: the wizard draws frames on input, so this makes it redraw.
gui_poke() {
  xdotool mousemove $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H - 8)) sleep 0.15 \
    mousemove $((WIN_X + WIN_W / 2 + 4)) $((WIN_Y + WIN_H - 6)) sleep 0.15 >/dev/null 2>&1 || true
}

# Number of regions of colour $2 in screenshot $1 (options as for regions).
gui_count_regions() {
  local shot="$1" rgb="$2"; shift 2
  python3 "$ROOT/tests/gui/screen.py" "$shot" regions "$rgb" "$@" | grep -c . || true
}

# Number of pixels of exactly colour $2 in screenshot $1, optionally in the
# box X Y W H given after it.
gui_count_pixels() {
  local shot="$1" rgb="$2"; shift 2
  if [ $# -eq 4 ]; then
    python3 "$ROOT/tests/gui/screen.py" "$shot" count "$rgb" --box "$@"
  else
    python3 "$ROOT/tests/gui/screen.py" "$shot" count "$rgb"
  fi
}

# The header's step list in screenshot $1: "done current pending" markers.
gui_markers() { python3 "$ROOT/tests/gui/screen.py" "$1" markers; }

# Waits until the window's step list shows $1 ("done current pending", which
# tells the page apart: the step number and the number of steps) and leaves
# that page's screenshot in $2; fails after $3 seconds (default 30).
gui_wait_page() {
  local want="$1" shot="$2" end=$((SECONDS + ${3:-30})) got=""
  while :; do
    gui_poke
    gui_shot "$shot"
    got=$(gui_markers "$shot")
    [ "$got" = "$want" ] && return 0
    [ "$SECONDS" -lt "$end" ] \
      || gui_fail "expected the step list \"$want\", the window shows \"$got\" (see $shot)"
  done
}

# Process ids of this test's own processes (those started on its display)
# whose command line matches the extended regular expression $1.
gui_own_pids() {
  local pattern="$1" d pid
  for d in /proc/[0-9]*; do
    pid=${d#/proc/}
    [ "$pid" = "$$" ] && continue
    case "$(readlink "$d/exe" 2>/dev/null)" in  # the shell's own helpers
      */bash | */sh | */dash | */grep | */tr | */xdotool | */python3*) continue ;;
    esac
    tr '\0' '\n' 2>/dev/null <"$d/environ" | grep -qx "DISPLAY=$DISPLAY" || continue
    tr '\0' ' ' 2>/dev/null <"$d/cmdline" | grep -Eq -- "$pattern" || continue
    echo "$pid"
  done
}
