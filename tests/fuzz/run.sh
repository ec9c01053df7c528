#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, starting from the seeds in
# tests/fuzz/corpus/<target>/ (never changed here: what the run finds goes
# to a working corpus under the build folder).
#   run.sh FUZZ_BUILD_DIR [SECONDS_PER_TARGET]      (default 25 s)
# A crash, a sanitizer report, a broken property, a timeout or running out
# of memory is a finding: the run fails and the input is kept as
# FUZZ_BUILD_DIR/findings/<target>/crash-* (or timeout-*, oom-*, leak-*).
# Prints each target's executions per second and coverage ("cov:") at the
# end of its budget. Replay one finding: FUZZ_BUILD_DIR/fuzzers/<target> FILE
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run.sh FUZZ_BUILD_DIR [SECONDS_PER_TARGET]}"
budget="${2:-25}"
jobs="$(nproc 2>/dev/null || echo 2)"

# One target: prints its summary line; status 1 on a finding.
fuzz_one() {  # exe
  local exe="$1" name seeds work findings log rc last execs speed cov line
  name="$(basename "$exe" _fuzz)"
  seeds="$here/corpus/$name"
  work="$build/corpus/$name"
  findings="$build/findings/$name"
  log="$build/logs/$name.log"
  rm -rf "$findings"  # those of an earlier run
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  [ -d "$seeds" ] || { echo "fuzz: no seeds for $name in $seeds"; return 1; }
  # One process, which stops at the first finding.
  "$exe" "$work" "$seeds" -max_total_time="$budget" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1
  rc=$?
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")"
  line="$name: ${execs:-?} runs, ${speed:-?} exec/s, cov: ${cov:-?}"
  if [ "$rc" -ne 0 ] || ls "$findings" | grep -q .; then
    grep -E 'ERROR|property broken|runtime error' "$log" | head -n 5
    echo "fuzz $line  FINDING (exit $rc), see $findings and $log"
    return 1
  fi
  echo "fuzz $line"
}

# As many targets at a time as there are processors, each on its own budget.
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
targets=0
for exe in "$build"/fuzzers/*_fuzz; do
  [ -x "$exe" ] || continue
  targets=$((targets + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  ( fuzz_one "$exe" >"$results/$(basename "$exe").out" 2>&1
    echo $? >"$results/$(basename "$exe").rc" ) &
done
wait
[ "$targets" -gt 0 ] || { echo "fuzz: no targets in $build/fuzzers"; exit 1; }
status=0
for out in "$results"/*.out; do
  cat "$out"
  [ "$(cat "${out%.out}.rc")" = 0 ] || status=1
done
exit "$status"
