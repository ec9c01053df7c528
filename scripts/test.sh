#!/usr/bin/env bash
# Installs what is needed, builds both executables, and runs every test:
#   1. the native unit suite (GoogleTest, ctest)
#   2. the same suite with AddressSanitizer + UndefinedBehaviorSanitizer
#   3. the Windows suite, cross-built, under Wine (headless)
#   4. the GUI tests of both builds: the real window under Xvfb (Windows
#      build under Wine), screenshots kept in build/<kind>/screenshots
#   5. the worker/window thread tests with ThreadSanitizer (build/tsan)
#   6. the fuzz targets, 25 s each (tests/fuzz/run.sh; findings are kept
#      in build/fuzz/findings)
#   7. clang-tidy over the project's sources (scripts/tidy.sh, .clang-tidy)
#   8. the release: signing with a throwaway certificate, and a second build
#      of the Windows executable in another folder that must give the same bytes
#   9. the Windows wizard driven through its screen-reader interface alone
# The builds treat warnings as errors.
# Ends with the line "N passed, M failed"; exit status 0 only when all pass.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVRO_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh" || exit 1
KAVRO_WERROR=ON "$root/scripts/build.sh" linux windows asan tsan fuzz || exit 1

passed=0; failed=0; failures=()
run() {  # name, command...
  local name="$1"; shift
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    passed=$((passed + 1)); echo "=== $name: passed ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1)); failures+=("$name"); echo "=== $name: FAILED ($((SECONDS - start)) s)"
  fi
}

run "native unit tests" ctest --test-dir "$build/linux" --output-on-failure
run "sanitizer unit tests" env ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir "$build/asan" --output-on-failure
# Under a virtual display, so that the folder dialog's test can open it.
run "windows unit tests (wine)" xvfb-run -a -s "-screen 0 1024x768x24" \
  bash -c 'KAVRO_WINE_DISPLAY="$DISPLAY" ctest --test-dir "$0" --output-on-failure' "$build/windows"
# The two threads' tests (channel, job, start_job, the window's polling).
# Address-space randomisation off: TSan needs its fixed memory layout.
run "thread sanitizer tests" env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  setarch "$(uname -m)" -R "$build/tsan/kavro_thread_tests" --gtest_color=no
run "fuzzing" "$root/tests/fuzz/run.sh" "$build/fuzz" 25
run "clang-tidy" "$root/scripts/tidy.sh" "$build/linux"
for t in "$root"/tests/gui/*_test.sh; do
  [ -e "$t" ] || continue
  for kind in linux windows; do
    run "gui $(basename "$t" .sh) $kind" "$t" "$kind" "$build"
  done
done

# A whole installation and removal through the screen-reader interface alone.
run "gui msaa walk windows" "$root/tests/gui/msaa_walk.sh" "$build"
run "release signing" "$root/tests/release/sign_test.sh" "$build"
run "reproducible windows build" "$root/tests/release/reproducible_test.sh" "$build"

[ ${#failures[@]} -eq 0 ] || printf 'failed: %s\n' "${failures[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
