#!/usr/bin/env bash
# Builds the folder-tree benchmark in the shipped 32-bit form (the 64-bit twin
# where the machine runs no 32-bit programs) and runs it in the build's
# private prefix. Arguments go to the benchmark: [--long] [work folder]
# [runs] [bytes a file] [parts], parts a comma list of delete (against the
# floor: the same files deleted from a list in memory), rmdir, copy (against
# xcopy and the floor), memory (on the tree and on one ten times larger),
# progress (the delete as the splash follows it, and the listing that counts
# the tree first) and steps; all but progress and steps unless told. --long adds delete and copy against
# their floors on the tree ten times larger (200,060 files; a quarter of an
# hour and more) and prints how each grows from one tree to the other. Pairs
# run in alternating order, and the ratios are printed pair by pair with
# their median and spread.
set -euo pipefail
long=
if [[ ${1:-} == --long ]]; then
  long=1
  shift
fi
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
args=("$@")
if [[ -n $long ]]; then
  parts=${4:-delete,rmdir,copy,memory}
  args=("${1:-}" "${2:-3}" "${3:-0}" "$parts,long")
fi
"$root/cmake/wine-run.sh" "$root/build/$build/bin/bench_foldertree.exe" "${args[@]}"
