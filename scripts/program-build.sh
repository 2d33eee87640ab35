# Sourced by the scripts that build the program alone (reproduce.sh,
# release.sh): a fresh build of uninstall.exe without the tests. The
# configure and build output goes to build.log in the folder, which the line
# names when the build fails.
#   build_program x86|x64 DIR   makes DIR anew; the program lands in DIR/bin
source "$(dirname "${BASH_SOURCE[0]}")/step.sh"
PROGRAM_BUILD_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_program() {
  local form=$1 dir=$2 toolchain
  case "$form" in
    x86) toolchain=mingw-i686.cmake ;;
    x64) toolchain=mingw-x86_64.cmake ;;
    *) echo "build_program: the form is x86 or x64, not \"$form\"" >&2; return 2 ;;
  esac
  rm -rf "$dir"
  step "$dir/build.log" "Building uninstall.exe ($form) in ${dir#"$PROGRAM_BUILD_ROOT"/}" \
    configure_and_build_program "$toolchain" "$dir"
}

configure_and_build_program() {
  cmake -S "$PROGRAM_BUILD_ROOT" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$PROGRAM_BUILD_ROOT/cmake/$1" -DUNINSTALL_TESTS=OFF &&
    cmake --build "$2" -j "$(nproc)" --target uninstall
}

# The forms whose compiler this machine has, the shipped 32-bit one first.
installed_forms() {
  command -v i686-w64-mingw32-g++-posix >/dev/null && echo x86
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && echo x64
  return 0
}
