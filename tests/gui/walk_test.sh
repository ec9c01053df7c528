#!/usr/bin/env bash
# End-to-end walk through the real wizard of one build (the Windows build
# under Wine), driven under Xvfb with mouse clicks and typing as a person
# would, four runs on one throwaway profile:
#   1. first installation, the installed application started from "Готово";
#   2. update while the application runs: blocked until it is closed;
#   3. full installation into a data folder typed in by hand;
#   4. full removal;
#   5. full removal of a copy whose paths file names the user's Documents;
#   6. full installation with the data folder typed as Documents;
#   7. installation into Apps/KavroCRM with the data folder typed as Apps,
#      which holds another program, then the full removal.
# A data folder that is not the CRM's own loses only the CRM's files.
# Between runs 3 and 4, an update onto a full disk (a small tmpfs mounted as
# the program folder) must fail and leave the installed copy as it was.
# After each run the files on disk are checked. Screenshots of every page go
# to BUILD_DIR/<kind>/screenshots/walk-<run>-<page>.png.
# Usage: walk_test.sh linux|windows BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
kind="$1"; BUILD="$(cd "$2" && pwd)"
. "$ROOT/tests/gui/lib.sh"
shots="$BUILD/$kind/screenshots"; mkdir -p "$shots"
rm -f "$shots"/walk-*.png
work="$(mktemp -d)"

# Colours of the wizard's palette.
ACCENT=59,111,214; DANGER=199,64,47; SUCCESS=74,139,111; TINT=234,240,252; DARK=31,31,31
WHITE=255,255,255
BUTTON=(--min 50 24 --max 250 60)          # navigation and page buttons
TICK=(--min 14 14 --max 28 28 --below 170)  # radio buttons and check boxes
FIELD=(--min 200 14 --max 600 30 --below 170)
BODY_TOP=170                                 # below the header and its separator

cleanup() {
  local pids
  pids="$(gui_own_pids 'dalvo-crm\.exe|KavroCRM-Setup|kavro-crm-setup' || true)"
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
  [ -z "${APP_PID:-}" ] || kill "$APP_PID" 2>/dev/null || true
  [ -z "${FULL_DISK_MOUNT:-}" ] || umount -l "$FULL_DISK_MOUNT" 2>/dev/null || true
  gui_stop_display
  rm -rf "$work"
}
trap cleanup EXIT

P="$work/profile"
PROG="$P/AppData/Local/Programs/KavroCRM"
DATA="$P/AppData/Roaming/ru.dalvo-crm.app"
OTHER_DATA="$P/CrmData"
LNK="$P/Desktop/Kavro CRM.lnk"

# A path as the build writes and shows it (Wine: the Windows form on Z:).
shown() { if [ "$kind" = windows ]; then gui_winpath "$1"; else printf '%s' "$1"; fi; }

shot() { printf '%s/walk-%s.png' "$shots" "$1"; }

# wait_for SECONDS WHAT COMMAND...: polls until COMMAND succeeds.
wait_for() {
  local limit="$1" what="$2"; shift 2
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || gui_fail "$what"
    sleep 0.2
  done
}

# The installed application's processes started by this test.
standin_pids() {
  if [ "$kind" = linux ]; then
    local d
    for d in /proc/[0-9]*; do
      [ "$(readlink "$d/exe" 2>/dev/null)" = "$PROG/dalvo-crm.exe" ] && echo "${d#/proc/}"
    done
    return 0
  fi
  gui_own_pids 'dalvo-crm\.exe'
}
standin_running() { [ -n "$(standin_pids)" ]; }
standin_gone() { ! standin_running; }
standin_window() { xdotool search --name '^Kavro CRM \(stand-in\)$' 2>/dev/null | head -1; }

start_run() {
  gui_start_wizard "$kind"
  gui_wait_window
}

no_wizard_window() { ! xdotool search --name "^Установка Kavro CRM\$" >/dev/null 2>&1; }
no_wizard_process() { [ -z "$(gui_own_pids 'KavroCRM-Setup|kavro-crm-setup')" ]; }

# After the last button of a run: the wizard's process and window are gone.
end_run() {
  gui_wait_gone "$APP_PID" 30 || gui_fail "run $1: the wizard is still running after \"Готово\""
  wait_for 10 "run $1: the wizard's window is still open" no_wizard_window
  wait_for 10 "run $1: a wizard process is left over" no_wizard_process
  unset APP_PID
}

# Screenshot of the wizard's window into $1 without touching the pointer.
still_shot() {
  import -window root -crop "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" +repage "$1" \
    || gui_fail "screenshot failed"
}

body_pixels() { gui_count_pixels "$1" "$2" 0 "$BODY_TOP" "$WIN_W" $((WIN_H - BODY_TOP)); }
enabled_primary() { gui_count_regions "$1" "$ACCENT" "${BUTTON[@]}" --below "$BODY_TOP"; }

# The first check box (or radio button) of the page: "x y w h".
first_box() {
  python3 "$ROOT/tests/gui/screen.py" "$1" regions "$TINT" "${TICK[@]}" --fill 0.3 | head -1
}
box_ticked() {  # screenshot: is the first check box ticked (a dark check mark)?
  local b; b=$(first_box "$1"); [ -n "$b" ] || gui_fail "no check box in $1"
  # shellcheck disable=SC2086
  [ "$(gui_count_pixels "$1" "$DARK" $b)" -gt 0 ]
}

# Radio buttons of the page, top to bottom: "x y w h selected".
radios() { python3 "$ROOT/tests/gui/screen.py" "$1" radios; }
selected_radio() {  # the 1-based position of the selected one, 0 for none
  radios "$1" | awk '$5 == 1 { print NR; found = 1 } END { if (!found) print 0 }'
}
click_radio() {  # screenshot, 1-based position
  local r; r=$(radios "$1" | sed -n "${2}p")
  [ -n "$r" ] || gui_fail "no radio button $2 in $1"
  set -- $r
  xdotool mousemove $((WIN_X + $1 + $3 / 2)) $((WIN_Y + $2 + $4 / 2)) sleep 0.3 click 1
  sleep 0.3
}

# Clicks the page's forward button (rightmost in the navigation row) wherever
# it is drawn, enabled or not: right of "Назад", the lowest white button.
click_forward_position() {
  local back; back=$(python3 "$ROOT/tests/gui/screen.py" "$1" regions "$WHITE" \
    --min 50 24 --max 200 60 | tail -1)
  [ -n "$back" ] || gui_fail "no navigation row in $1"
  set -- $back
  local left=$(($1 + $3 + 8)) right=$((WIN_W - 28))
  xdotool mousemove $((WIN_X + (left + right) / 2)) $((WIN_Y + $2 + $4 / 2)) sleep 0.3 click 1
  sleep 0.3
}

# Makes the wizard redraw until its page shows an enabled primary button.
wait_enabled() {
  local shot_file="$1" limit="$2" what="$3" end=$((SECONDS + $2))
  while :; do
    gui_poke
    gui_shot "$shot_file"
    [ "$(enabled_primary "$shot_file")" -gt 0 ] && return 0
    if [ "$SECONDS" -ge "$end" ]; then
      # A process of that name anywhere counts as the application running.
      gui_fail "$what (see $shot_file; processes named dalvo-crm.exe: $(pgrep -d ' ' -x dalvo-crm.exe || true))"
    fi
    sleep 0.3
  done
}

check_program_files() {
  local f
  for f in dalvo-crm.exe KavroCRM.ico kavro-crm.paths; do
    [ -f "$PROG/$f" ] || gui_fail "run $1: $PROG/$f is missing"
  done
  [ -s "$PROG/dalvo-crm.exe" ] || gui_fail "run $1: dalvo-crm.exe is empty"
  cmp -s "$PROG/dalvo-crm.exe" "$BUILD/$kind/standin/dalvo-crm.exe" \
    || gui_fail "run $1: dalvo-crm.exe is not the embedded application"
  [ -f "$LNK" ] || gui_fail "run $1: the desktop shortcut $LNK is missing"
}

check_paths_file() {  # run, data folder (Unix form)
  local want; want="$(shown "$2")"
  local got; got="$(cat "$PROG/kavro-crm.paths"; echo x)"; got="${got%x}"
  [ "$got" = "$want"$'\n' ] \
    || gui_fail "run $1: kavro-crm.paths holds \"$got\", expected \"$want\" and a line feed"
}

# ---------------------------------------------------------------------------
gui_start_display
gui_make_profile "$work"

echo "--- run 1: first installation"
start_run
s=$(shot 1-welcome)
gui_wait_page "0 1 3" "$s"
[ "$(body_pixels "$s" "$SUCCESS")" -eq 0 ] || gui_fail "run 1: a hint about a previous installation on an empty profile"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
s=$(shot 1-ready)
gui_wait_page "1 1 2" "$s"
wait_enabled "$s" 20 "run 1: \"Установить\" stays disabled"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Установить"
s=$(shot 1-finish)
gui_wait_page "3 1 0" "$s" 60
[ "$(body_pixels "$s" "$SUCCESS")" -gt 0 ] || gui_fail "run 1: no green title on the Finish page"
box_ticked "$s" || gui_fail "run 1: \"Запустить Kavro CRM сейчас\" is not ticked"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Готово"
end_run 1
check_program_files 1
check_paths_file 1 "$DATA"
if [ "$kind" = linux ] && [ ! -x "$PROG/dalvo-crm.exe" ]; then
  gui_fail "run 1: the installed dalvo-crm.exe cannot be started: mode $(stat -c %a "$PROG/dalvo-crm.exe")"
fi
wait_for 30 "run 1: the started application made no data in $DATA" \
  test -f "$DATA/crm.db" -a -f "$DATA/device_key.ed25519"
wait_for 10 "run 1: the installed application is not running" standin_running
if [ "$kind" = windows ]; then
  wait_for 20 "run 1: no window \"Kavro CRM (stand-in)\"" test -n "$(standin_window)"
fi

echo "--- run 2: update while the application runs"
start_run
s=$(shot 2-welcome)
gui_wait_page "0 1 4" "$s"
[ "$(body_pixels "$s" "$SUCCESS")" -gt 0 ] || gui_fail "run 2: no green hint about the previous installation"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
s=$(shot 2-mode)
gui_wait_page "1 1 3" "$s"
[ "$(radios "$s" | grep -c .)" = 3 ] || gui_fail "run 2: the Mode page has no three choices (see $s)"
[ "$(selected_radio "$s")" = 1 ] || gui_fail "run 2: \"Обновление\" is not the selected mode"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
s=$(shot 2-ready-running)
gui_wait_page "2 1 2" "$s"
[ "$(body_pixels "$s" "$DANGER")" -gt 0 ] || gui_fail "run 2: no red warning about the running application"
[ "$(enabled_primary "$s")" -eq 0 ] || gui_fail "run 2: \"Установить\" is enabled while the application runs"
exe_stamp=$(stat -c %Y.%s "$PROG/dalvo-crm.exe")
click_forward_position "$s"                                             # disabled "Установить"
after="$work/after-click.png"
gui_shot "$after"
[ "$(compare -metric AE "$s" "$after" null: 2>&1 || true)" = 0 ] \
  || gui_fail "run 2: the page changed after a click on the disabled \"Установить\" (see $after)"
[ "$(stat -c %Y.%s "$PROG/dalvo-crm.exe")" = "$exe_stamp" ] || gui_fail "run 2: the program was rewritten"
standin_running || gui_fail "run 2: the application stopped by itself"

# Close the application as its user would, with the pointer away from the
# wizard: from then on the wizard gets no input.
xdotool mousemove 1 1 >/dev/null 2>&1 || true
sleep 1
if [ "$kind" = linux ]; then
  # shellcheck disable=SC2046
  kill $(standin_pids)
else
  sw=$(standin_window)
  eval "$(xdotool getwindowgeometry --shell "$sw")"
  sx=$((X + 8)); sy=$((Y + 8))
  if [ "$sx" -ge "$WIN_X" ] && [ "$sx" -lt $((WIN_X + WIN_W)) ] && [ "$sy" -ge "$WIN_Y" ]; then
    gui_fail "run 2: the application's window lies under the wizard"
  fi
  xdotool mousemove "$sx" "$sy" sleep 0.2 click 1 sleep 0.3 key alt+F4
fi
wait_for 15 "run 2: the application does not end" standin_gone
# Without any input the page finds out by itself that the application ended.
s=$(shot 2-ready-no-input)
end=$((SECONDS + 10))
until still_shot "$s" && [ "$(enabled_primary "$s")" -gt 0 ]; do
  [ "$SECONDS" -lt "$end" ] \
    || gui_fail "run 2: without input, \"Установить\" stays disabled after the application ended (see $s)"
  sleep 0.25
done
s=$(shot 2-ready)
wait_enabled "$s" 15 "run 2: \"Установить\" stays disabled after the application ended"
[ "$(gui_markers "$s")" = "2 1 2" ] || gui_fail "run 2: left the Ready page (see $s)"
[ "$(body_pixels "$s" "$DANGER")" -eq 0 ] || gui_fail "run 2: the running warning stays after the application ended"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Установить"
s=$(shot 2-finish)
gui_wait_page "4 1 0" "$s" 60
gui_click_region "$s" "$TINT" 1 "${TICK[@]}" --fill 0.3               # untick the launch
s=$(shot 2-finish-unticked)
gui_shot "$s"
! box_ticked "$s" || gui_fail "run 2: the launch check box stays ticked"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Готово"
end_run 2
check_program_files 2
check_paths_file 2 "$DATA"
[ -f "$DATA/crm.db" ] || gui_fail "run 2: the update lost $DATA/crm.db"
! standin_running || gui_fail "run 2: the application was started although the box was cleared"

echo "--- run 3: full installation into a typed data folder"
[ -f "$DATA/crm.db" ] || echo "db" >"$DATA/crm.db"
mkdir -p "$OTHER_DATA"
echo "db" >"$OTHER_DATA/crm.db"; echo "notes" >"$OTHER_DATA/notes.txt"
start_run
s=$(shot 3-welcome)
gui_wait_page "0 1 4" "$s"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
s=$(shot 3-mode)
gui_wait_page "1 1 3" "$s"
click_radio "$s" 2                                                      # "Полная установка"
s=$(shot 3-mode-full)
gui_wait_page "1 1 4" "$s"
[ "$(selected_radio "$s")" = 2 ] || gui_fail "run 3: \"Полная установка\" is not selected (see $s)"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
s=$(shot 3-confirm)
gui_wait_page "2 1 3" "$s"
[ "$(body_pixels "$s" "$DANGER")" -gt 0 ] || gui_fail "run 3: the Confirm page has no red title"
[ "$(enabled_primary "$s")" -eq 0 ] || gui_fail "run 3: \"Далее\" is enabled before the box is ticked"
! box_ticked "$s" || gui_fail "run 3: the confirmation box starts ticked"
gui_click_region "$s" "$TINT" 1 "${TICK[@]}" --fill 0.3                # the confirmation
s=$(shot 3-confirm-ticked)
wait_enabled "$s" 10 "run 3: \"Далее\" stays disabled after the box was ticked"
box_ticked "$s" || gui_fail "run 3: the confirmation box did not tick"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Далее"
s=$(shot 3-ready)
gui_wait_page "3 1 2" "$s"
[ "$(gui_count_regions "$s" "$TINT" "${FIELD[@]}")" -eq 2 ] || gui_fail "run 3: no two folder fields (see $s)"
fields=$(python3 "$ROOT/tests/gui/screen.py" "$s" regions "$TINT" "${FIELD[@]}")
gui_click_region "$s" "$TINT" 2 "${FIELD[@]}"                          # the data folder field
sleep 0.3
xdotool keydown ctrl sleep 0.15 key a sleep 0.15 keyup ctrl sleep 0.2  # select all
typed="$(shown "$OTHER_DATA")"
xdotool type --delay 15 "$typed"
s=$(shot 3-ready-typed)
gui_wait_page "3 1 2" "$s"
# The typed text replaced the field's text: its width on screen is that of
# as many monospace characters as were typed, measured against the program
# folder field above it.
text_width() {  # screenshot, field "x y w h": width of the text inside
  set -- "$1" $2
  local ends; ends=$(python3 "$ROOT/tests/gui/screen.py" "$1" ink "$TINT" \
    --box $(($2 + 3)) $(($3 + 3)) $(($4 - 6)) $(($5 - 6)))
  set -- $ends
  echo $(($2 - $1 + 1))
}
prog_w=$(text_width "$s" "$(echo "$fields" | sed -n 1p)")
data_w=$(text_width "$s" "$(echo "$fields" | sed -n 2p)")
prog_len=$(printf '%s' "$(shown "$PROG")" | wc -m)
lo=$(( prog_w * (${#typed} - 2) / prog_len )); hi=$(( prog_w * (${#typed} + 2) / prog_len ))
[ "$data_w" -ge "$lo" ] && [ "$data_w" -le "$hi" ] \
  || gui_fail "run 3: the data folder field does not show just the typed text (width $data_w, expected $lo..$hi; see $s)"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Установить"
s=$(shot 3-finish)
gui_wait_page "5 1 0" "$s" 60
gui_click_region "$s" "$TINT" 1 "${TICK[@]}" --fill 0.3               # untick the launch
s=$(shot 3-finish-unticked)
gui_shot "$s"
! box_ticked "$s" || gui_fail "run 3: the launch check box stays ticked"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Готово"
end_run 3
check_program_files 3
check_paths_file 3 "$OTHER_DATA"
# The chosen folder holds a file of the user's: only the CRM's files go.
[ ! -e "$OTHER_DATA/crm.db" ] || gui_fail "run 3: $OTHER_DATA/crm.db was not deleted"
[ "$(cat "$OTHER_DATA/notes.txt")" = notes ] || gui_fail "run 3: the user's $OTHER_DATA/notes.txt was not kept"
# Only the chosen data folder is deleted; the one in use before stays.
[ -f "$DATA/crm.db" ] || gui_fail "run 3: $DATA/crm.db was deleted although another data folder was chosen"
! standin_running || gui_fail "run 3: the application was started although the box was cleared"

# An update whose program folder is a tmpfs too small for the new program
# next to the old one: the run fails on the Failure page, and the installed
# copy, its paths file and the CRM data are exactly as before, with no
# temporary file left.
full_disk_update() {
  echo "--- full-disk update"
  if [ "$(id -u)" != 0 ]; then
    echo "SKIP full-disk update: mounting a tmpfs needs root"
    return 0
  fi
  mkdir -p "$OTHER_DATA"; echo "db" >"$OTHER_DATA/crm.db"
  local saved="$work/program-before" sums="$work/data-before.md5" used=0 f s
  rm -rf "$saved"; cp -a "$PROG" "$saved"
  find "$DATA" "$OTHER_DATA" -type f -exec md5sum {} + | sort >"$sums"
  for f in "$saved"/*; do used=$((used + ($(stat -c %s "$f") + 4095) / 4096 * 4096)); done
  local exe_size; exe_size=$(stat -c %s "$saved/dalvo-crm.exe")
  # Room for the installed files and 16 KiB more: far less than a second
  # copy of the program.
  [ "$exe_size" -gt 65536 ] || gui_fail "full disk: the program ($exe_size bytes) is too small for this test"
  mount -t tmpfs -o "size=$((used + 16384)),mode=0755" kavro-full-disk "$PROG" \
    || gui_fail "full disk: mounting a tmpfs on $PROG failed"
  FULL_DISK_MOUNT="$PROG"
  cp -a "$saved"/. "$PROG"/

  start_run
  s=$(shot disk-welcome)
  gui_wait_page "0 1 4" "$s"
  gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
  s=$(shot disk-mode)
  gui_wait_page "1 1 3" "$s"
  [ "$(selected_radio "$s")" = 1 ] || gui_fail "full disk: \"Обновление\" is not the selected mode"
  gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
  s=$(shot disk-ready)
  gui_wait_page "2 1 2" "$s"
  wait_enabled "$s" 20 "full disk: \"Установить\" stays disabled"
  gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Установить"
  # The Failure page marks the Ready page's step; it has a red title, the
  # failure's text in faint monospace, and "Повторить".
  s=$(shot disk-failed)
  end=$((SECONDS + 60))
  until gui_poke && gui_shot "$s" && [ "$(gui_markers "$s")" = "2 1 2" ] \
      && [ "$(body_pixels "$s" "$DANGER")" -gt 0 ]; do
    [ "$SECONDS" -lt "$end" ] || gui_fail "full disk: no Failure page (see $s)"
    sleep 0.3
  done
  # The failure's text is the last line inside the white card.
  local card; card=$(python3 "$ROOT/tests/gui/screen.py" "$s" regions "$WHITE" --min 300 40 \
    --below "$BODY_TOP" | head -1)
  [ -n "$card" ] || gui_fail "full disk: no card on the Failure page (see $s)"
  set -- $card
  [ "$(python3 "$ROOT/tests/gui/screen.py" "$s" ink "$WHITE" --box $(($1 + 8)) $(($2 + $4 - 28)) \
    $(($3 - 16)) 20)" != "-1 -1" ] || gui_fail "full disk: no failure text on the Failure page (see $s)"
  [ "$(enabled_primary "$s")" -gt 0 ] || gui_fail "full disk: no \"Повторить\" (see $s)"
  gui_click_region "$s" "$WHITE" 1 "${BUTTON[@]}" --below "$BODY_TOP"   # "Отмена"
  end_run disk

  for f in dalvo-crm.exe KavroCRM.ico kavro-crm.paths; do
    cmp -s "$saved/$f" "$PROG/$f" || gui_fail "full disk: $f was changed by the failed update"
  done
  [ "$(ls -A "$PROG" | sort | tr '\n' ' ')" = "KavroCRM.ico dalvo-crm.exe kavro-crm.paths " ] \
    || gui_fail "full disk: left over in the program folder: $(ls -A "$PROG" | tr '\n' ' ')"
  find "$DATA" "$OTHER_DATA" -type f -exec md5sum {} + | sort | cmp -s - "$sums" \
    || gui_fail "full disk: the CRM data changed"
  umount "$PROG" || umount -l "$PROG"
  unset FULL_DISK_MOUNT
  for f in dalvo-crm.exe KavroCRM.ico kavro-crm.paths; do  # the copy under the mount
    cmp -s "$saved/$f" "$PROG/$f" || gui_fail "full disk: $f under the mount differs"
  done
}
full_disk_update

echo "--- run 4: full removal"
rm -f "$OTHER_DATA/notes.txt"; echo "db" >"$OTHER_DATA/crm.db"
start_run
s=$(shot 4-welcome)
gui_wait_page "0 1 4" "$s"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
s=$(shot 4-mode)
gui_wait_page "1 1 3" "$s"
click_radio "$s" 3                                                      # "Удалить CRM с компьютера"
s=$(shot 4-mode-removal)
gui_wait_page "1 1 4" "$s"
[ "$(selected_radio "$s")" = 3 ] || gui_fail "run 4: \"Удалить CRM с компьютера\" is not selected (see $s)"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
s=$(shot 4-confirm)
gui_wait_page "2 1 3" "$s"
[ "$(enabled_primary "$s")" -eq 0 ] || gui_fail "run 4: \"Далее\" is enabled before the box is ticked"
gui_click_region "$s" "$TINT" 1 "${TICK[@]}" --fill 0.3                # the confirmation
s=$(shot 4-confirm-ticked)
wait_enabled "$s" 10 "run 4: \"Далее\" stays disabled after the box was ticked"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Далее"
s=$(shot 4-ready)
gui_wait_page "3 1 2" "$s"
[ "$(enabled_primary "$s")" -eq 0 ] || gui_fail "run 4: a blue button on the removal's Ready page"
[ "$(gui_count_regions "$s" "$DANGER" "${BUTTON[@]}" --below "$BODY_TOP")" -eq 1 ] \
  || gui_fail "run 4: no red \"Удалить\" button (see $s)"
[ "$(gui_count_regions "$s" "$TINT" "${FIELD[@]}")" -eq 0 ] || gui_fail "run 4: folder fields on the removal's Ready page"
gui_click_region "$s" "$DANGER" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Удалить"
s=$(shot 4-finish)
gui_wait_page "5 1 0" "$s" 60
[ "$(body_pixels "$s" "$SUCCESS")" -gt 0 ] || gui_fail "run 4: no green title on the Finish page"
[ -z "$(first_box "$s")" ] || gui_fail "run 4: a launch check box after a removal"
gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Готово"
end_run 4
[ ! -e "$PROG" ] || gui_fail "run 4: the program folder $PROG is still there"
[ ! -e "$DATA" ] || gui_fail "run 4: the data folder $DATA is still there"
[ ! -e "$OTHER_DATA" ] || gui_fail "run 4: the data folder $OTHER_DATA is still there"
[ ! -e "$LNK" ] || gui_fail "run 4: the shortcut $LNK is still there"
! standin_running || gui_fail "run 4: the application was started after a removal"

# ---------------------------------------------------------------------------
# Runs 5 to 7: the ownership of data folders.

# From the start to the Ready page of a destructive choice: Welcome, Mode
# (radio $2), Confirm (ticked). Leaves the Ready page's screenshot in $s.
walk_to_ready() {  # run, radio
  start_run
  s=$(shot "$1-welcome")
  gui_wait_page "0 1 4" "$s"
  gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
  s=$(shot "$1-mode")
  gui_wait_page "1 1 3" "$s"
  click_radio "$s" "$2"
  s=$(shot "$1-mode-chosen")
  gui_wait_page "1 1 4" "$s"
  gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}"                      # "Далее"
  s=$(shot "$1-confirm")
  gui_wait_page "2 1 3" "$s"
  gui_click_region "$s" "$TINT" 1 "${TICK[@]}" --fill 0.3                # the confirmation
  s=$(shot "$1-confirm-ticked")
  wait_enabled "$s" 10 "run $1: \"Далее\" stays disabled after the box was ticked"
  gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Далее"
  s=$(shot "$1-ready")
  gui_wait_page "3 1 2" "$s"
}

# Replaces the text of folder field $2 (1 program, 2 data) of screenshot $1.
type_folder() {  # screenshot, field, folder (Unix form)
  gui_click_region "$1" "$TINT" "$2" "${FIELD[@]}"
  sleep 0.3
  xdotool keydown ctrl sleep 0.15 key a sleep 0.15 keyup ctrl sleep 0.2  # select all
  xdotool type --delay 15 "$(shown "$3")"
}

# The Ready page's button, then the Finish page: "Готово" without starting
# the application.
run_to_end() {  # run, button colour
  gui_click_region "$s" "$2" -1 "${BUTTON[@]}" --below "$BODY_TOP"
  s=$(shot "$1-finish")
  gui_wait_page "5 1 0" "$s" 60
  if [ -n "$(first_box "$s")" ]; then
    gui_click_region "$s" "$TINT" 1 "${TICK[@]}" --fill 0.3             # untick the launch
    s=$(shot "$1-finish-unticked")
    gui_shot "$s"
  fi
  gui_click_region "$s" "$ACCENT" -1 "${BUTTON[@]}" --below "$BODY_TOP"  # "Готово"
  end_run "$1"
}

DOCS="$P/Documents"
users_documents() {  # the user's own files in Documents, and the CRM's
  mkdir -p "$DOCS/photos"
  echo report >"$DOCS/report.txt"; echo cat >"$DOCS/photos/cat.jpg"
  echo db >"$DOCS/crm.db"; echo key >"$DOCS/device_key.ed25519"
}
check_documents() {  # run
  [ "$(cat "$DOCS/report.txt" 2>/dev/null)" = report ] && [ "$(cat "$DOCS/photos/cat.jpg" 2>/dev/null)" = cat ] \
    || gui_fail "run $1: the user's files in $DOCS were deleted"
  [ ! -e "$DOCS/crm.db" ] && [ ! -e "$DOCS/device_key.ed25519" ] \
    || gui_fail "run $1: the CRM's files in $DOCS were not deleted"
}

echo "--- run 5: full removal of a copy whose paths file names Documents"
users_documents
mkdir -p "$PROG"
cp "$BUILD/$kind/standin/dalvo-crm.exe" "$PROG/dalvo-crm.exe"
echo ico >"$PROG/KavroCRM.ico"
printf '%s\n' "$(shown "$DOCS")" >"$PROG/kavro-crm.paths"
walk_to_ready 5 3                                                      # "Удалить CRM с компьютера"
run_to_end 5 "$DANGER"
check_documents 5
[ ! -e "$PROG" ] || gui_fail "run 5: the program folder $PROG is still there"

echo "--- run 6: full installation with the data folder typed as Documents"
users_documents
mkdir -p "$DATA"; echo db >"$DATA/crm.db"
walk_to_ready 6 2                                                      # "Полная установка"
type_folder "$s" 2 "$DOCS"
s=$(shot 6-ready-typed)
gui_wait_page "3 1 2" "$s"
run_to_end 6 "$ACCENT"
check_program_files 6
check_paths_file 6 "$DOCS"
check_documents 6
[ -f "$DATA/crm.db" ] || gui_fail "run 6: $DATA/crm.db was deleted although Documents was chosen"

echo "--- run 7: Apps/KavroCRM with the data folder typed as Apps, then the full removal"
APPS="$work/Apps"
rm -rf "$PROG"  # no other copy: the Ready page stays short enough for the window
mkdir -p "$APPS/OtherApp"; echo other >"$APPS/OtherApp/other.exe"; echo db >"$APPS/crm.db"
walk_to_ready 7 2                                                      # "Полная установка"
type_folder "$s" 1 "$APPS/KavroCRM"
type_folder "$s" 2 "$APPS"
s=$(shot 7-ready-typed)
gui_wait_page "3 1 2" "$s"
run_to_end 7 "$ACCENT"
[ -f "$APPS/KavroCRM/dalvo-crm.exe" ] || gui_fail "run 7: not installed into $APPS/KavroCRM"
[ ! -e "$APPS/crm.db" ] || gui_fail "run 7: the full installation left $APPS/crm.db"
[ "$(cat "$APPS/OtherApp/other.exe")" = other ] || gui_fail "run 7: the other program was touched"
echo db >"$APPS/crm.db"                                                # the application's data
walk_to_ready 7r 3                                                     # "Удалить CRM с компьютера"
run_to_end 7r "$DANGER"
[ "$(cat "$APPS/OtherApp/other.exe" 2>/dev/null)" = other ] || gui_fail "run 7: the removal deleted the other program in $APPS"
[ ! -e "$APPS/crm.db" ] || gui_fail "run 7: the removal left $APPS/crm.db"
[ ! -e "$APPS/KavroCRM" ] || gui_fail "run 7: the program folder $APPS/KavroCRM is still there"
[ ! -e "$LNK" ] || gui_fail "run 7: the shortcut $LNK is still there"

echo "screenshots: $shots/walk-*.png"
echo "PASS: walk $kind"
