# Sourced by the scripts: whether this machine's kernel runs 32-bit Linux
# programs, which Wine's 32-bit half (its loader) is. Some virtual machines'
# kernels do not, and no package can change that; so the set-up asks before it
# installs that half, and the scripts before they build or run the shipped
# 32-bit program.
#
# The probe is a 32-bit Linux program of 96 bytes, written here byte by byte
# so that asking needs no compiler: an ELF header, one loaded segment, and the
# code "exit(32)" through the 32-bit system call. When the kernel cannot run
# it, kernel_runs_32bit prints the kernel's reason ("Exec format error") and
# fails.
kernel_runs_32bit() {
  local dir probe error code=0
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build"
  mkdir -p "$dir"
  probe="$dir/probe32.$$"
  printf '%b' \
    '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
    '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' \
    '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' \
    '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' \
    '\xb8\x01\x00\x00\x00\xbb\x20\x00\x00\x00\xcd\x80' >"$probe"
  chmod +x "$probe"
  error=$("$probe" 2>&1) || code=$?
  rm -f "$probe"
  if ((code != 32)); then
    error=${error##*: }
    echo "${error:-a tiny 32-bit Linux program ended with $code instead of 32}"
    return 1
  fi
}
