#!/usr/bin/env bash
# The demo's removal, unattended (ctest "demo_removal"): the demo product
# installed as the demo installs it, then removed by the build's own
# uninstall.exe with /quiet. The run must be the build's program (32-bit or
# 64-bit), end with 0 with the product folder already gone, and leave nothing
# of the product.
#   demo-test.sh DEMO_PROGRAM BITS WINE_RUN
set -euo pipefail
demo=$1
bits=$2
wine_run=$3
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
run() { "$wine_run" "$demo" "$@" | tr -d '\r'; }
expect() {  # expect WHAT TEXT OUTPUT
  if [[ "$3" != *"$2"* ]]; then
    printf 'expected %s ("%s"), got:\n%s\n' "$1" "$2" "$3"
    exit 1
  fi
}
if ! installed=$(run install) || [[ -n "$installed" ]]; then
  printf 'the demo product did not install cleanly:\n%s\n' "$installed"
  exit 1
fi
removal=$(run run "" /quiet)
echo "$removal"
expect "the build's program, ended with 0" "the $bits uninstall.exe ended with exit code 0 " "$removal"
expect "the product folder gone when the exit code is read" "the product folder is gone" "$removal"
remains=$(run remains)
[[ "$remains" == "  nothing" ]] || { printf 'remains of the product:\n%s\n' "$remains"; exit 1; }
