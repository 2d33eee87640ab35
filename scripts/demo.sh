#!/usr/bin/env bash
# The demo: sets up the machine, builds the program, creates a sandbox Windows
# (a Wine prefix of its own), installs the demo product there the way the
# product's installer would, and removes it again with uninstall.exe while a
# screenshot of its splash window is taken. Arguments go to uninstall.exe:
# "-en" shows the splash in English (the installer stored Russian).
#
# "--in-use" first: another program holds one of the product's data files
# while it is removed. The removal ends with 3010, the file waits for the
# next restart, and the demo restarts the sandbox to show it gone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/demo"
in_use=false
if [[ "${1:-}" == "--in-use" ]]; then
  in_use=true
  shift
fi

echo "== Setting up and building (first time: a few minutes)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
bin="$root/build/x64/bin"

source "$root/scripts/wine-env.sh"
export WINEPREFIX="$out/sandbox"
trap stop_wine EXIT
rm -rf "$out" && mkdir -p "$out"
start_display
demo() { /usr/lib/wine/wine64 "$bin/keepcase-demo.exe" "$@" | tr -d '\r'; }

echo "== Creating a sandbox Windows in $WINEPREFIX"
prepare_prefix

echo "== Installing the demo product (its main service stops slowly, so the splash stays up a moment)"
demo install /slowstop:2500
echo "== Installed:"
demo report | tee "$out/before.txt"

if $in_use; then
  held='Data\licenses.db'
  echo "== Another program holds $held open"
  /usr/lib/wine/wine64 "$bin/keepcase-demo.exe" hold "$held" >"$out/holder.txt" &
  holder=$!
  for _ in $(seq 200); do grep -q holding "$out/holder.txt" && break; sleep 0.05; done
fi

echo "== Running uninstall.exe${*:+ $*} from the product folder"
marker="$out/splash-up"
demo run "Z:${marker//\//\\}" "$@" &
runner=$!
for _ in $(seq 200); do [[ -e "$marker" ]] && break; sleep 0.05; done
if [[ -e "$marker" ]]; then
  sleep 0.3
  import -window root -crop 480x200+400+412 "$out/splash.png" 2>/dev/null &&
    echo "   screenshot of the splash window: $out/splash.png"
fi
wait "$runner"

demo report >"$out/after.txt"
echo "== Removed:"
diff "$out/before.txt" "$out/after.txt" | sed -n 's/^< /  /p' || true
echo "== Remains:"
demo remains

if $in_use; then
  echo "== Scheduled for deletion at the next restart:"
  demo pending
  echo "== Restarting the sandbox (wineserver -k; wineboot -r)"
  /usr/lib/wine/wineserver -k
  wait "$holder" 2>/dev/null || true
  /usr/lib/wine/wine64 wineboot -r >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
  echo "== Remains after the restart:"
  demo remains
fi
