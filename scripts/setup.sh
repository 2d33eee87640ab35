#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. Safe to run
# again; it prints one line for each step it takes, and the package manager's
# own output goes to build/setup.log.
#
#   scripts/setup.sh            everything: the compilers, Wine, the fonts, ...
#   scripts/setup.sh x86|x64    only what building that build needs (CMake and
#                               its compiler), so that a build can start while
#                               the rest is installed (scripts/demo.sh)
#
# Wine's 32-bit half (Debian's wine32:i386, with about 200 i386 packages) is
# what runs the shipped 32-bit program under Wine; it is installed only where
# the kernel runs 32-bit programs at all, which a tiny one tells first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/step.sh"
source "$root/scripts/machine.sh"
log="$root/build/setup.log"
cmake=(cmake make googletest)
x64=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
x86=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686)
packages=("${cmake[@]}" "${x64[@]}" "${x86[@]}" mingw-w64-tools wine wine64 xvfb xauth imagemagick procps
  fonts-wine  # Tahoma and Tahoma Bold, which the windows are drawn with (scripts/wine-env.sh)
  osslsigncode openssl)  # signing the program, and the signing test's throwaway certificate
what="Wine, the compilers, the fonts and the other tools"
case "${1:-}" in
  x64) packages=("${cmake[@]}" "${x64[@]}") what="CMake and the 64-bit compiler" ;;
  x86) packages=("${cmake[@]}" "${x86[@]}") what="CMake and the 32-bit compiler" ;;
  "") ;;
  *) echo "usage: scripts/setup.sh [x86|x64]" >&2; exit 2 ;;
esac
sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# Wine's 32-bit half, where the kernel runs it. The architecture is added
# whenever something is to be installed, so that one update of the package
# lists serves both calls of the demo.
if ! installed wine32:i386; then
  if why=$(kernel_runs_32bit); then
    if [[ -z "${1:-}" ]]; then
      missing+=(wine32:i386)
    fi
    if ((${#missing[@]})) && ! dpkg --print-foreign-architectures | grep -qx i386; then
      step "$log" "Adding the i386 architecture for Wine's 32-bit half" $sudo dpkg --add-architecture i386
      rm -f "$root/build/setup.updated"
    fi
  elif [[ -z "${1:-}" ]] && ((${#missing[@]})); then
    echo "This machine's kernel runs no 32-bit programs ($why): Wine's 32-bit half (wine32:i386) is left out."
  fi
fi
if ((${#missing[@]})); then
  # The lists are read once for both calls of the demo, within the hour.
  if [[ -z $(find "$root/build/setup.updated" -mmin -60 2>/dev/null) ]]; then
    step "$log" "Updating the package lists" $sudo apt-get update
    touch "$root/build/setup.updated"
  fi
  step "$log" "Installing $what (${#missing[@]} packages)" \
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
