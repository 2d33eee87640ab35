#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test under Wine in the build's
# private prefix, on a virtual display. Leaves no wineserver behind.
#
# The tests run the program as it ships: the 32-bit build (build/x86), test
# programs included, in a 64-bit prefix with Wine's 32-bit half. The 64-bit
# twin (build/x64) is built beside it, and its demo removal is tested too.
# Arguments go to ctest.
#
#   scripts/test.sh --twin [ctest args]   every test on the 64-bit twin instead
#
# A machine that cannot run 32-bit programs says so in one line and runs every
# test on the twin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tested=x86 twin=x64
if [[ "${1:-}" == "--twin" ]]; then
  tested=x64 twin=x86
  shift
fi
"$root/scripts/setup.sh"
source "$root/scripts/wine-env.sh"
trap stop_wine EXIT
start_display

# First: can this machine run 32-bit programs? The kernel must run Wine's
# 32-bit loader, and a tiny 32-bit program must run in the shipped build's
# prefix.
if [[ $tested == x86 ]]; then
  why=""
  if why=$(machine_runs_32bit); then
    export WINEPREFIX="$root/build/x86/wineprefix"
    prepare_prefix
    why=$(runs_32bit) || end_prefix
  fi
  if [[ -n "$why" ]]; then
    echo "This machine cannot run 32-bit Windows programs ($why): the tests run the 64-bit twin (build/x64) instead."
    tested=x64 twin=x86
  fi
fi
if [[ $tested == x86 ]]; then
  echo "== Testing the shipped 32-bit program (build/x86); the 64-bit twin is built beside it"
else
  echo "== Testing the 64-bit twin (build/x64); the shipped 32-bit program is built beside it"
fi
"$root/scripts/build.sh" "$tested"
"$root/scripts/build.sh" "$twin" demo
if [[ $tested == x64 ]]; then
  export WINEPREFIX="$root/build/x64/wineprefix"
  prepare_prefix
fi
(cd "$root/build/$tested" && ctest --output-on-failure "$@")

# The twin's own removal, since the machine runs it too: the demo product
# installed and removed by the 64-bit uninstall.exe.
if [[ $twin == x64 ]]; then
  echo "== The 64-bit twin removes the demo product (build/x64)"
  end_prefix
  export WINEPREFIX="$root/build/x64/wineprefix"
  prepare_prefix
  (cd "$root/build/x64" && ctest --output-on-failure -R '^demo_removal$')
fi

# The program builds to the same bytes twice, in both forms: the builds
# above against one fresh build of each.
echo "== uninstall.exe builds reproducibly"
end_prefix
"$root/scripts/reproduce.sh" --against-builds
