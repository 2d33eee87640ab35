#!/usr/bin/env bash
# Builds both programs: the 64-bit twin with tests and tools (build/x64) and
# the shipped 32-bit program (build/x86).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cmake -S "$root" -B "$root/build/x64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DUNINSTALL_TESTS=ON >/dev/null
cmake --build "$root/build/x64" -j "$jobs"
cmake -S "$root" -B "$root/build/x86" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DUNINSTALL_TESTS=OFF >/dev/null
cmake --build "$root/build/x86" -j "$jobs"
