#!/usr/bin/env bash
# Benchmark: installs the demo product in a prefix of its own and removes it
# with the shipped 32-bit program several times, printing the removal's time
# beside the pauses it must take, and the time of quiet removals with and
# without a log (the log's own cost).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" x86 demo entry-probe >/dev/null
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/bench-removal"
trap stop_wine EXIT
start_display
prepare_prefix
"$root/cmake/wine-run.sh" "$root/build/x86/bin/keepcase-demo.exe" bench "${1:-5}" | tr -d '\r'
