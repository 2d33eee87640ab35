#!/usr/bin/env bash
# Benchmark: the program's start-up against the least a program with a window
# does (tools/hello-window: a window created, shown, painted once and
# destroyed). Times an interactive run of uninstall.exe on a prefix with
# nothing installed (splash window, a removal that finds nothing, exit 0)
# and the bare window in pairs, each first every other pair, with one
# wineserver and one desktop kept running, and prints the ratio pair by pair: its median and
# its spread. Prints figures only.
#
#   scripts/bench-startup.sh [pairs]   (20 unless told)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-20}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" x64 uninstall hello-window >/dev/null
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$root/build/bench-startup"
trap stop_wine EXIT
start_display
prepare_prefix
bin="$root/build/x64/bin"
# One wineserver and one desktop for every run, as on a running system: a
# window held hidden keeps the desktop up.
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 "$bin/hello-window.exe" /hold >/dev/null 2>&1 &
sleep 5

# Milliseconds one run of the program takes, from the Linux side.
run_ms() {
  local start end
  start=$(date +%s%N)
  /usr/lib/wine/wine64 "$1" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

run_ms "$bin/uninstall.exe" >/dev/null  # warm-up: the first run of each reads everything from disk
run_ms "$bin/hello-window.exe" >/dev/null
results=()
for ((i = 1; i <= pairs; i++)); do
  if ((i % 2)); then
    ours=$(run_ms "$bin/uninstall.exe"); window=$(run_ms "$bin/hello-window.exe")
  else
    window=$(run_ms "$bin/hello-window.exe"); ours=$(run_ms "$bin/uninstall.exe")
  fi
  results+=("$ours $window")
done
printf '%s\n' "${results[@]}" | awk -v pairs="$pairs" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { ours[NR] = $1; window[NR] = $2; ratio[NR] = $1 / $2; list = list sprintf(" %.2f", $1 / $2) }
  END {
    printf "start-up, %d pairs in alternating order, one wineserver and desktop kept running\n", pairs
    printf "uninstall.exe, interactive, nothing installed  %5d ms median (%d to %d)\n", median(ours, NR), min(ours), max(ours)
    printf "a window created, shown, painted once, destroyed %5d ms median (%d to %d)\n", median(window, NR), min(window), max(window)
    m = median(ratio, NR)
    printf "ratio uninstall/window  %.2f median, %.2f to %.2f (pairs:%s)\n", m, ratio[1], ratio[NR], list
  }
  function min(a,   i, m) { m = a[1]; for (i in a) if (a[i] < m) m = a[i]; return m }
  function max(a,   i, m) { m = a[1]; for (i in a) if (a[i] > m) m = a[i]; return m }'
