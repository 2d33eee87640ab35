# Sourced by the scripts: a virtual display, quiet Wine settings and a ready
# prefix. Starts Xvfb on a free display and ends it, with every wineserver of
# the prefix, when the calling script exits.
start_display() {
  local n=90
  while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
}
stop_wine() {
  [[ -n "${WINEPREFIX:-}" ]] && /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [[ -n "${WINEPREFIX:-}" ]] && /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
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
