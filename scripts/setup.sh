#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, Wine's 32-bit
# half among them: the program ships as a 32-bit Windows program, and Debian's
# wine32 (i386) is what runs it under Wine. Safe to run again; it prints one
# line for each step it takes, and the package manager's own output goes to
# build/setup.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/step.sh"
log="$root/build/setup.log"
packages=(cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686 mingw-w64-tools googletest wine wine64 xvfb xauth imagemagick procps
  fonts-wine  # Tahoma and Tahoma Bold, which the windows are drawn with (scripts/wine-env.sh)
  osslsigncode openssl  # signing the program, and the signing test's throwaway certificate
  wine32:i386)  # Wine's 32-bit half, with the i386 libraries it depends on
sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  step "$log" "Adding the i386 architecture for Wine's 32-bit half" $sudo dpkg --add-architecture i386
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  step "$log" "Updating the package lists" $sudo apt-get update
  step "$log" "Installing ${#missing[@]} packages (first time: a minute or two)" \
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
