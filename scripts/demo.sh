#!/usr/bin/env bash
# The demo: sets up the machine, builds the shipped 32-bit program and what the
# demo runs beside it, creates a sandbox Windows (a Wine prefix of its own),
# installs the demo product there the way the product's installer would, and
# removes it again with uninstall.exe while a screenshot of its splash window
# is taken. Arguments go to uninstall.exe:
# "-en" shows the splash in English (the installer stored Russian).
#
# "--in-use" first: another program holds one of the product's data files
# while it is removed. The removal ends with 3010, the file waits for the
# next restart, and the demo restarts the sandbox to show it gone.
set -euo pipefail
started=$(date +%s%N)
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/demo"
in_use=false
if [[ "${1:-}" == "--in-use" ]]; then
  in_use=true
  shift
fi
source "$root/scripts/step.sh"
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$out/sandbox"
building="" booting=""
finish() {
  [[ -n $building ]] && kill -- "-$building" 2>/dev/null
  [[ -n $booting ]] && kill "$booting" 2>/dev/null
  stop_wine
}
trap finish EXIT
end_prefix
rm -rf "$out" && mkdir -p "$out"
log="$out/build.log"

# The demo runs the shipped 32-bit program where the machine can run it, and
# builds only what it runs. The kernel tells before anything is installed, so
# the build starts as soon as its compiler is there, while Wine and the fonts
# are installed, and the sandbox boots as soon as Wine is there.
build=x86 program="the shipped 32-bit uninstall.exe"
if ! why=$(kernel_runs_32bit); then
  echo "This machine cannot run 32-bit Windows programs (its kernel runs no 32-bit Linux programs: $why): the demo runs the 64-bit twin instead."
  build=x64 program="the 64-bit twin's uninstall.exe"
fi
"$root/scripts/setup.sh" "$build"
# In a process group of its own, so that a failed set-up ends it with its compilers.
setsid "$root/scripts/build.sh" "$build" demo >>"$log" 2>&1 &
building=$!
"$root/scripts/setup.sh"
start_display
prepare_prefix >"$out/sandbox.log" 2>&1 &
booting=$!
step "$out/sandbox.log" "Creating a sandbox Windows in $WINEPREFIX" wait "$booting"
booting=""
step "$log" "Building $program, the demo's installer and the stand-in services" \
  wait "$building"
building=""
if [[ $build == x86 ]] && ! why=$(runs_32bit); then
  echo "The sandbox cannot run 32-bit Windows programs ($why): the demo runs the 64-bit twin instead."
  build=x64 program="the 64-bit twin's uninstall.exe"
  "$root/scripts/setup.sh" x64
  step "$log" "Building the 64-bit twin of uninstall.exe" "$root/scripts/build.sh" x64 demo
fi
bin="$root/build/$build/bin"
demo() { "$root/cmake/wine-run.sh" "$bin/keepcase-demo.exe" "$@" | tr -d '\r'; }

echo "== Installing the demo product (its main service stops slowly, so the splash stays up a moment)"
demo install /slowstop:2500
echo "== Installed:"
demo report | tee "$out/before.txt"

if $in_use; then
  held='Data\licenses.db'
  echo "== Another program holds $held open"
  "$root/cmake/wine-run.sh" "$bin/keepcase-demo.exe" hold "$held" >"$out/holder.txt" &
  holder=$!
  for _ in $(seq 200); do grep -q holding "$out/holder.txt" && break; sleep 0.05; done
fi

echo "== Running $program${*:+ $*} from the product folder"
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

elapsed=$((($(date +%s%N) - started) / 100000000))
echo "== The demo took $((elapsed / 600)) min $((elapsed / 10 % 60)).$((elapsed % 10)) s in all, set-up and build included."
