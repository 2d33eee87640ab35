#!/usr/bin/env bash
# Makes the release folder dist/: the shipped 32-bit uninstall.exe, built
# afresh from this checkout, its English language file (lang/English.txt,
# where the program looks for it) and SHA256SUMS over both. The program is
# signed first when a certificate is given (scripts/sign.sh says how; -t URL
# or -ts URL name a time-stamp server). Without one it ships unsigned, byte
# for byte what scripts/reproduce.sh builds.
#   scripts/release.sh [-t URL | -ts URL]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/program-build.sh"
build="$root/build/release"
dist="$root/dist"
build_program x86 "$build"
rm -rf "$dist"
mkdir -p "$dist/lang"
cp "$build/bin/uninstall.exe" "$dist/uninstall.exe"
cp "$root/src/removal/lang/English.txt" "$dist/lang/English.txt"
"$root/scripts/sign.sh" "$@" "$dist/uninstall.exe"
(cd "$dist" && sha256sum uninstall.exe lang/English.txt >SHA256SUMS)
echo "The release is in ${dist#"$root"/}:"
cat "$dist/SHA256SUMS"
