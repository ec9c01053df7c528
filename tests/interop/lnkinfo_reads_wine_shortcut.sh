#!/usr/bin/env bash
# Debian's lnkinfo parses the desktop shortcut that the Windows build saves
# under Wine, with the target, working folder, icon and description it was
# given. Usage: lnkinfo_reads_wine_shortcut.sh WINE_RUN KAVRO_TESTS_EXE
set -euo pipefail
wine_run="$1"; tests_exe="$2"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Desktop"
KAVRO_LNK_EXPORT_PROFILE="Z:$(printf '%s' "$work" | tr '/' '\\')" \
  "$wine_run" "$tests_exe" --gtest_filter=ShellLinkInterop.ExportDesktopShortcutForLnkinfo
lnk="$work/Desktop/Kavro CRM.lnk"
[ -f "$lnk" ] || { echo "FAIL: no shortcut saved"; exit 1; }
info="$(lnkinfo "$lnk" | tr -s '\t' ' ')"
echo "$info"
expect() {
  grep -Fq -- "$1" <<<"$info" || { echo "FAIL: lnkinfo does not show: $1"; exit 1; }
}
expect 'Local path : C:\Apps\KavroCRM\dalvo-crm.exe'
expect 'Working directory : C:\Apps\KavroCRM'
expect 'Icon location : C:\Apps\KavroCRM\KavroCRM.ico'
expect 'Description : Kavro CRM'
echo "PASS: lnkinfo reads the shortcut saved under Wine"
