#!/usr/bin/env bash
# Builds the 64-bit twin and runs the folder-tree benchmark in the build's
# private prefix. Arguments go to the benchmark: [work folder] [runs]
# [bytes a file] [parts], parts a comma list of delete (against the floor:
# the same files deleted from a list in memory), rmdir, copy (against xcopy),
# memory (on the tree and on one ten times larger: the longest part) and
# steps; all but steps unless told. Pairs run in alternating order, and the
# ratios are printed pair by pair with their median and spread.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/x64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DUNINSTALL_TESTS=ON >/dev/null
cmake --build "$root/build/x64" --target bench_foldertree -j "$(nproc)"
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/x64/wineprefix"
trap stop_wine EXIT
start_display
prepare_prefix
/usr/lib/wine/wine64 "$root/build/x64/bin/bench_foldertree.exe" "$@"
