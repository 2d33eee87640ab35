#!/usr/bin/env bash
# Builds the folder-tree benchmark in the shipped 32-bit form (the 64-bit twin
# where the machine runs no 32-bit programs) and runs it in the build's
# private prefix. Arguments go to the benchmark: [work folder] [runs]
# [bytes a file] [parts], parts a comma list of delete (against the floor:
# the same files deleted from a list in memory), rmdir, copy (against xcopy),
# memory (on the tree and on one ten times larger: the longest part) and
# steps; all but steps unless told. Pairs run in alternating order, and the
# ratios are printed pair by pair with their median and spread.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/wine-env.sh"
# A machine that runs no 32-bit programs measures the 64-bit twin, and says so.
build=x86
if ! why=$(machine_runs_32bit); then
  echo "This machine cannot run 32-bit Windows programs ($why): the benchmark runs the 64-bit twin instead."
  build=x64
fi
"$root/scripts/build.sh" "$build" bench_foldertree
export WINEPREFIX="$root/build/$build/wineprefix"
trap stop_wine EXIT
start_display
prepare_prefix
"$root/cmake/wine-run.sh" "$root/build/$build/bin/bench_foldertree.exe" "$@"
