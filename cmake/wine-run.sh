#!/usr/bin/env bash
# Runs a Windows program of the build in the build's private Wine prefix, with
# the loader Wine means for it: its 32-bit loader for a 32-bit program, as
# Wine's own `wine` command does, and its 64-bit loader otherwise. A 32-bit
# program started through the 64-bit loader runs at first, but loses the
# prefix's drives once it has started a Linux program (a test that plants a
# folder link with /bin/ln): every path then reads "Path not found".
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

# The machine a PE file is built for, from its own header: the word after the
# "PE\0\0" signature, whose offset the DOS header holds at 0x3C. 014c is a
# 32-bit x86 program; a name that is no file (a built-in program such as
# wineboot) or no PE file reads as 64-bit.
pe_machine() {
  local offset
  [[ -f "$1" ]] || return 0
  offset=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')
  [[ -n "$offset" ]] && od -An -t x2 -j $((offset + 4)) -N 2 "$1" 2>/dev/null | tr -d ' '
}
loader=/usr/lib/wine/wine64
if [[ $(pe_machine "$1") == 014c ]]; then
  loader=/usr/lib/wine/wine
fi
exec "$loader" "$@"
