#!/usr/bin/env bash
# Runs a Windows program of the build in the build's private Wine prefix.
# WINEPREFIX may be set by the caller; otherwise the prefix lives in the
# build folder of the program (the folder that holds CMakeCache.txt).
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" ]]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  while [[ "$dir" != / && ! -f "$dir/CMakeCache.txt" ]]; do dir=$(dirname "$dir"); done
  [[ "$dir" == / ]] && dir=$(cd "$(dirname "$1")" && pwd)
  export WINEPREFIX="$dir/wineprefix"
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export DISPLAY=${DISPLAY:-:99}
exec /usr/lib/wine/wine64 "$@"
