# Sourced by the scripts: a virtual display, quiet Wine settings and a ready
# prefix. Starts Xvfb on a free display and ends it, with every wineserver of
# the prefix, when the calling script exits. The display number is the first
# free one from XVFB_FIRST (90 unless told), so that runs side by side on one
# machine can keep to ranges of their own.
start_display() {
  local n=${XVFB_FIRST:-90}
  while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
}
stop_wine() {
  end_prefix
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
}
# Ends every program of the prefix in WINEPREFIX, and its wineserver.
end_prefix() {
  [[ -n "${WINEPREFIX:-}" ]] && /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [[ -n "${WINEPREFIX:-}" ]] && /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
}

# The fonts the program's windows are drawn with: Tahoma for the forms and the
# message boxes, Tahoma Bold for the splash window's heading. Wine's own copies
# come with the package fonts-wine; Wine 8 here does not read that package's
# folder, and without them it draws Tahoma with whatever face fontconfig
# offers, so every machine would draw other pixels.
WINDOW_FONTS=(/usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf)

# Creates the prefix in WINEPREFIX (or brings it up to date), puts the window
# fonts into its Fonts folder, as installing a font on Windows does, and waits
# until it is ready.
prepare_prefix() {
  # A prefix made before Wine's 32-bit half was installed has no syswow64 and
  # never gets one, so no 32-bit program runs in it: it is made anew.
  if [[ -x /usr/lib/wine/wine && -d "$WINEPREFIX" && ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]]; then
    end_prefix
    rm -rf "$WINEPREFIX"
  fi
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
  local font
  for font in "${WINDOW_FONTS[@]}"; do
    [[ -f "$font" ]] || { echo "missing $font: run scripts/setup.sh (package fonts-wine)" >&2; return 1; }
  done
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -f "${WINDOW_FONTS[@]}" "$WINEPREFIX/drive_c/windows/Fonts/"
  # With no window manager on the virtual display, Wine waits two seconds for
  # one whenever an activated window is hidden; windows it does not hand to a
  # manager need none.
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
}

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

source "$(dirname "${BASH_SOURCE[0]}")/machine.sh"

# Whether this machine runs Wine's 32-bit half at all: the kernel executes
# 32-bit Linux programs such as its loader (some virtual machines' kernels do
# not), and Debian's wine32 is installed. Quick, and needs no prefix; when it
# cannot, prints why in a few words and fails.
machine_runs_32bit() {
  local error
  if ! error=$(kernel_runs_32bit); then
    echo "its kernel does not run 32-bit Linux programs such as Wine's 32-bit loader: $error"
    return 1
  fi
  if [[ ! -x /usr/lib/wine/wine ]]; then
    echo "Wine's 32-bit half, Debian's wine32:i386, is not installed"
    return 1
  fi
  if ! error=$(/usr/lib/wine/wine --version 2>&1 >/dev/null); then
    echo "its kernel does not run 32-bit Linux programs such as Wine's 32-bit loader: ${error##*: }"
    return 1
  fi
}

# Whether the prefix in WINEPREFIX runs 32-bit Windows programs: a tiny one,
# built with the 32-bit compiler, must run there and end with its own exit
# code. When it cannot, prints why in a few words and fails.
runs_32bit() {
  local probe="$WINEPREFIX/drive_c/probe32.exe" code=0
  machine_runs_32bit || return 1
  if [[ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]]; then
    echo "the prefix $WINEPREFIX has no syswow64"
    return 1
  fi
  if ! echo 'int main(void) { return 32; }' | i686-w64-mingw32-gcc -x c -o "$probe" - 2>/dev/null; then
    echo "the 32-bit compiler i686-w64-mingw32-gcc cannot build a program"
    return 1
  fi
  "$(dirname "${BASH_SOURCE[0]}")/../cmake/wine-run.sh" "$probe" >/dev/null 2>&1 || code=$?
  if ((code != 32)); then
    echo "a tiny 32-bit program ended with $code instead of 32"
    return 1
  fi
}
