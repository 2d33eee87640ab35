#!/usr/bin/env bash
# Checks that uninstall.exe builds reproducibly: each form is built twice from
# this checkout in two fresh folders of other names and lengths, the second
# with another time zone, locale and file-mode mask and without the compiler
# cache, so that every file is compiled afresh. Prints the SHA-256 of each
# build and fails when the two of a form differ.
#   scripts/reproduce.sh [--against-builds] [x86|x64...]
# The forms default to both whose compiler is installed. With
# --against-builds the first program of a form is the one that
# scripts/build.sh has already made in build/x86 or build/x64 (the tests'
# build, configured with the tests), so that only one fresh build is made.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/program-build.sh"
against_builds=false
if [[ "${1:-}" == "--against-builds" ]]; then
  against_builds=true
  shift
fi
forms=("$@")
((${#forms[@]})) || mapfile -t forms < <(installed_forms)
((${#forms[@]})) || { echo "No mingw-w64 compiler is installed: nothing to build (scripts/setup.sh installs them)." >&2; exit 1; }

started=$SECONDS
status=0
for form in "${forms[@]}"; do
  first="$root/build/reproduce/$form"
  second="$root/build/reproduce/again/second-build-of-$form"
  if $against_builds && [[ -f "$root/build/$form/bin/uninstall.exe" ]]; then
    first="$root/build/$form"
  else
    build_program "$form" "$first"
  fi
  (umask 077; TZ=Asia/Kathmandu LC_ALL=C.UTF-8 CCACHE_DISABLE=1 build_program "$form" "$second")
  sums=()
  for dir in "$first" "$second"; do
    sum=$(sha256sum <"$dir/bin/uninstall.exe")
    sums+=("${sum%% *}")
    echo "${sum%% *}  ${dir#"$root"/}/bin/uninstall.exe"
  done
  if [[ ${sums[0]} == "${sums[1]}" ]]; then
    echo "$form: the two builds are byte-identical"
  else
    echo "$form: the two builds differ in $(cmp -l "$first/bin/uninstall.exe" "$second/bin/uninstall.exe" | wc -l) bytes" >&2
    status=1
  fi
  # The checkout's path is the same in both builds, so only a build on
  # another machine would show it in the sums: it is looked for here.
  if { strings -a "$first/bin/uninstall.exe"; strings -a -el "$first/bin/uninstall.exe"; } | grep -F "$root"; then
    echo "$form: the program holds the path of the folder it was built in (above)" >&2
    status=1
  fi
done
echo "The reproducibility check took $((SECONDS - started)) s."
exit $status
