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
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
# With no window manager on the virtual display, Wine waits two seconds for
# one whenever an activated window is hidden; windows it does not hand to a
# manager need none.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
cd "$root/build/x64"
ctest --output-on-failure "$@"
