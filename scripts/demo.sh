#!/usr/bin/env bash
# Sets up the machine, builds the program and runs uninstall.exe in a sandbox
# Windows of its own (a private Wine prefix) on a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/sandbox"
trap stop_wine EXIT
start_display
echo "Sandbox Windows: $WINEPREFIX"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
set +e
/usr/lib/wine/wine64 "$root/build/x64/bin/uninstall.exe"
code=$?
set -e
echo "uninstall.exe ended with exit code $code"
