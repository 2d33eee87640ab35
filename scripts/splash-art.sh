#!/usr/bin/env bash
# Makes the splash window's pictures again from their art: each PNG of
# src/removal/window/art is decoded as the program would decode it and written beside
# it in the stored form (.bgra) that the program loads by a copy. Run it after
# changing a PNG and commit both; the removal tests fail while the two differ.
#
#   scripts/splash-art.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" x64 stored-picture >/dev/null
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/x64/wineprefix"
trap stop_wine EXIT
start_display
prepare_prefix
art="$root/src/removal/window/art"
windows_path() { local path="Z:$1"; echo "${path//\//\\}"; }  # Wine's drive Z: is the Linux root
for name in product wordmark; do
  /usr/lib/wine/wine64 "$root/build/x64/bin/stored-picture.exe" "$(windows_path "$art/$name.png")" \
    "$(windows_path "$art/$name.bgra")"
  echo "$art/$name.bgra"
done
