#!/usr/bin/env bash
# Runs the full-disk tests of the Windows suite under Wine with a 1 MiB
# tmpfs as their disk (KAVRO_SMALL_DISK, its Windows path on Z:). Mounting
# needs root; without it the tests report why they skip.
# Usage: small_disk_wine.sh WINE_RUN KAVRO_TESTS_EXE
set -uo pipefail
wine_run="$1"; tests="$2"
disk="$(mktemp -d)"
mounted=0
if mount -t tmpfs -o size=1m,mode=0755 kavro-small-disk "$disk" 2>/dev/null; then
  mounted=1
  export KAVRO_SMALL_DISK="Z:$(printf '%s' "$disk" | tr '/' '\\')"
else
  echo "small_disk_wine: no tmpfs could be mounted (not root?); the tests will skip"
fi
cleanup() { [ "$mounted" = 0 ] || umount -l "$disk"; rmdir "$disk"; }
trap cleanup EXIT
"$wine_run" "$tests" --gtest_color=no --gtest_filter='*FullDisk*'
