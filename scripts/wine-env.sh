# Sourced by the scripts: a virtual display and quiet Wine settings. Starts
# Xvfb on a free display and ends it, with every wineserver of the prefix,
# when the calling script exits.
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
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
