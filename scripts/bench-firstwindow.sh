#!/usr/bin/env bash
# Benchmark: how soon the program's splash window shows, against a bare
# window (tools/hello-window /stay: created, shown, painted once, kept up a
# moment). Each is timed from its process's start to its first visible
# top-level window (tools/first-window), in pairs, each first every other
# pair, on a prefix with nothing installed, with one wineserver and one
# desktop kept running; prints the times and the ratio pair by pair: its
# median and its spread. Prints figures only. Runs the shipped 32-bit build
# (the 64-bit twin where the machine runs no 32-bit programs).
#
#   scripts/bench-firstwindow.sh [pairs]   (20 unless told)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-20}
"$root/scripts/setup.sh"
source "$root/scripts/wine-env.sh"
build=x86
if ! why=$(machine_runs_32bit); then
  echo "This machine cannot run 32-bit Windows programs ($why): the benchmark runs the 64-bit twin instead."
  build=x64
fi
"$root/scripts/build.sh" "$build" uninstall hello-window first-window >/dev/null
export WINEPREFIX="$root/build/bench-firstwindow-$build"
trap stop_wine EXIT
start_display
prepare_prefix
bin="$root/build/$build/bin"
# One wineserver and one desktop for every run, as on a running system: a
# window held hidden keeps the desktop up.
/usr/lib/wine/wineserver -p
"$root/cmake/wine-run.sh" "$bin/hello-window.exe" /hold >/dev/null 2>&1 &
sleep 5
windows_path() { /usr/lib/wine/wine64 winepath -w "$1" 2>/dev/null | tr -d '\r'; }
ours=$(windows_path "$bin/uninstall.exe")
floor=$(windows_path "$bin/hello-window.exe")
"$root/cmake/wine-run.sh" "$bin/first-window.exe" "$pairs" "\"$ours\"" "\"$floor\" /stay"
