#!/usr/bin/env bash
# Builds the folder-tree benchmark in the shipped 32-bit form and runs it in
# the build's private prefix. Arguments go to the benchmark: [work folder] [runs]
# [bytes a file] [parts], parts a comma list of delete (against the floor:
# the same files deleted from a list in memory), rmdir, copy (against xcopy),
# memory (on the tree and on one ten times larger: the longest part) and
# steps; all but steps unless told. Pairs run in alternating order, and the
# ratios are printed pair by pair with their median and spread.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x86 bench_foldertree
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/x86/wineprefix"
trap stop_wine EXIT
start_display
prepare_prefix
/usr/lib/wine/wine64 "$root/build/x86/bin/bench_foldertree.exe" "$@"
