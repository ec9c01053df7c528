#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the project's own sources,
# two files at a time, with the compile commands of a build folder (the
# native build by default). Exit status 0 only when nothing is reported.
# Usage: tidy.sh [BUILD_DIR]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${KAVRO_BUILD_DIR:-$root/build}/linux}"
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "tidy: no $db (build with scripts/build.sh first)"; exit 1; }
jobs="$(nproc 2>/dev/null || echo 2)"
# The sources of this build that are the project's own (not the toolkit's).
files="$(python3 -c '
import json, sys
root = sys.argv[2] + "/src/"
for e in json.load(open(sys.argv[1])):
    f = e["file"]
    if f.startswith(root) and f.endswith(".cpp"):
        print(f)
' "$db" "$root" | sort -u)"
[ -n "$files" ] || { echo "tidy: no project sources in $db"; exit 1; }
echo "tidy: $(wc -l <<<"$files") files"
log="$build/clang-tidy.log"
xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet <<<"$files" >"$log" 2>&1
rc=$?
grep -E 'warning:|error:' "$log" | sort -u
[ "$rc" -eq 0 ] && ! grep -qE 'warning:|error:' "$log"
