#!/usr/bin/env bash
# Start-up of the wizard, phase by phase, on both builds, under Xvfb (the
# Windows build under a warm Wine), beside a classic per-user installer of
# the same payload made with Debian's nsis (when makensis is installed).
# A benchmark, not a test: it prints medians over RUNS runs (default 7).
# Usage: startup_bench.sh BUILD_DIR [RUNS]
#   BUILD_DIR/linux and BUILD_DIR/windows must be configured (build.sh).
# Also prints the size and the silent install time of the NSIS peer (LZMA
# and stored) and the size of the setup executable, for comparison.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "$1" && pwd)"; RUNS="${2:-7}"
. "$ROOT/tests/gui/lib.sh"
work="$(mktemp -d)"
prefix="$BUILD/windows/wineprefix-bench"
wine_env=(env WINEPREFIX="$prefix" HOME="$prefix" WINEDEBUG=-all
          WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
trap '"${wine_env[@]}" wineserver -k 2>/dev/null || true; gui_stop_display; rm -rf "$work"' EXIT

cmake --build "$BUILD/linux" --target startup_trace >/dev/null
cmake --build "$BUILD/windows" --target startup_trace setup >/dev/null
c++ -O2 -o "$work/map_watch" "$ROOT/bench/support/map_watch.cpp" -lX11
gui_start_display
gui_make_profile "$work"
p="$PROFILE_ROOT/profile"
export USERPROFILE="$p" APPDATA="$p/AppData/Roaming" LOCALAPPDATA="$p/AppData/Local"
"${wine_env[@]}" wineboot -i >/dev/null 2>&1 || true
"${wine_env[@]}" wineserver -p || true  # warm and persistent for the whole run

now_ms() { date +%s%3N; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }

# One traced start: prints "phase ms-since-start" lines.
traced_run() {  # kind
  local t0 log="$work/trace.log"
  t0=$(now_ms)
  if [ "$1" = linux ]; then
    "$BUILD/linux/startup_trace" 2>"$log" >/dev/null
  else
    "${wine_env[@]}" wine "$BUILD/windows/startup_trace.exe" 2>"$log" >/dev/null
  fi
  awk -v t0="$t0" '$1 == "startup" {printf "%s %.0f\n", $2, $3 - t0}' "$log"
}

# Time from start until a window whose title contains $1 is mapped (nothing
# printed when none came up in time); the process is then ended. The
# watcher sleeps until the X server reports the window: no polling that
# would take processor time from the program being timed.
# Args: title, command...
window_time() {
  local title="$1"; shift
  local t0 pid watch out="$work/watch.out"
  : > "$out"
  "$work/map_watch" "$title" 10 > "$out" &
  watch=$!
  until grep -q ready "$out"; do sleep 0.01; done
  t0=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  wait "$watch" || true
  # Only the program ends: Wine's own processes stay warm for the next run,
  # as they do between the traced runs.
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 0.3  # the ended process's teardown is not the next run's start
  local t; t=$(sed -n 2p "$out")
  [ -z "$t" ] || echo $((t - t0))
}

for kind in linux windows; do
  traced_run "$kind" >/dev/null  # warm the caches
  : > "$work/$kind.all"
  for _ in $(seq 1 "$RUNS"); do traced_run "$kind" >> "$work/$kind.all"; done
  echo "== $kind build: median ms from process start to the end of each phase ($RUNS runs)"
  for phase in main window gl_context helpers fonts toolkit survey renderer first_frame; do
    printf '  %-12s %s\n' "$phase" "$(awk -v p="$phase" '$1 == p {print $2}' "$work/$kind.all" | median)"
  done
done

payload="$(sed -n 's/^KAVRO_PAYLOAD_EXE:.*=//p' "$BUILD/windows/CMakeCache.txt")"
[ -n "$payload" ] || payload="$BUILD/windows/standin/dalvo-crm.exe"
icon="$(sed -n 's/^KAVRO_PAYLOAD_ICON:.*=//p' "$BUILD/windows/CMakeCache.txt")"
if command -v makensis >/dev/null; then
  for comp in lzma stored; do
    cat > "$work/peer-$comp.nsi" <<NSI
Unicode true
Target amd64-unicode
RequestExecutionLevel user
$( [ "$comp" = lzma ] && echo 'SetCompressor /SOLID lzma' || echo 'SetCompress off' )
Name "Kavro CRM"
Caption "NSIS peer"
OutFile "$work/peer-$comp.exe"
InstallDir "\$LOCALAPPDATA\\Programs\\KavroCRM-nsis"
Page directory
Page instfiles
Section
  SetOutPath "\$INSTDIR"
  File "/oname=dalvo-crm.exe" "$payload"
  File "/oname=KavroCRM.ico" "$icon"
SectionEnd
NSI
    makensis -V1 "$work/peer-$comp.nsi" >/dev/null
  done
  # Taken in turns, so that both see the same machine.
  : > "$work/nsis.all"
  : > "$work/setup.all"
  for _ in $(seq 1 "$RUNS"); do
    window_time "NSIS peer" "${wine_env[@]}" wine "$work/peer-lzma.exe" >> "$work/nsis.all"
    window_time "Kavro CRM" "${wine_env[@]}" wine "$BUILD/windows/KavroCRM-Setup-1.0.8.exe" >> "$work/setup.all"
  done
  echo "== NSIS peer (LZMA, non-silent): median ms until its window is mapped: $(median < "$work/nsis.all")"
  echo "== setup executable, measured the same way: median ms until its window is mapped: $(median < "$work/setup.all")"
  for comp in lzma stored; do
    : > "$work/install-$comp.all"
    for i in $(seq 1 "$RUNS"); do
      t0=$(now_ms)
      "${wine_env[@]}" wine "$work/peer-$comp.exe" /S "/D=$(gui_winpath "$work/nsis-$comp-$i")"
      echo $(($(now_ms) - t0)) >> "$work/install-$comp.all"
    done
    echo "== NSIS peer ($comp): $(stat -c %s "$work/peer-$comp.exe") bytes; median silent install (process start to end) $(median < "$work/install-$comp.all") ms"
  done
fi
echo "== setup executable: $(stat -c %s "$BUILD/windows/KavroCRM-Setup-1.0.8.exe") bytes; payload $(stat -c %s "$payload") bytes"
