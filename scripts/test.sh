#!/usr/bin/env bash
# Sets up the machine, builds both programs and runs every test under Wine in
# the build's private prefix, on a virtual display. Leaves no wineserver behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/x64/wineprefix"
trap stop_wine EXIT
start_display
prepare_prefix
cd "$root/build/x64"
ctest --output-on-failure "$@"
