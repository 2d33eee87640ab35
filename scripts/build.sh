#!/usr/bin/env bash
# Builds one of the two programs' builds, configured on first use:
#   scripts/build.sh x86 [TARGET...]   the shipped 32-bit program (build/x86)
#   scripts/build.sh x64 [TARGET...]   its 64-bit twin (build/x64)
# Without targets everything is built: the program, the tests, the test tools
# and the benchmarks. The target "demo" is what scripts/demo.sh runs: the
# program, the demo's installer and the stand-in services. Only what changed
# since the last build is built again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  x86) toolchain=mingw-i686.cmake ;;
  x64) toolchain=mingw-x86_64.cmake ;;
  *) echo "usage: scripts/build.sh x86|x64 [TARGET...]" >&2; exit 2 ;;
esac
dir="$root/build/$1"
shift
# Configured once; CMake configures again by itself when a CMakeLists.txt changes.
if ! grep -qs '^UNINSTALL_TESTS:BOOL=ON$' "$dir/CMakeCache.txt"; then
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" -DUNINSTALL_TESTS=ON >/dev/null
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
