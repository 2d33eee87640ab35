#!/usr/bin/env bash
# The removal across a restart (ctest "removal_restart"): for each case of the
# phases program, its first phase leaves work scheduled for the next restart,
# the prefix is restarted as a machine would be (its programs ended, then
# booted again, which carries out the scheduled deletions), and its second
# phase looks at what is left.
#   restart-test.sh PHASES_PROGRAM WINE_RUN
set -euo pipefail
program=$1
wine_run=$2
if [[ -z "${WINEPREFIX:-}" ]]; then
  # The prefix wine-run.sh picks: the one beside the build's CMakeCache.txt.
  dir=$(cd "$(dirname "$program")" && pwd)
  while [[ "$dir" != / && ! -f "$dir/CMakeCache.txt" ]]; do dir=$(dirname "$dir"); done
  export WINEPREFIX="$dir/wineprefix"
fi
# A phase that fails ends the prefix's programs all the same (the file's
# holder among them), so that nothing keeps the test's output open.
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
restart() {
  /usr/lib/wine/wineserver -k || true
  /usr/lib/wine/wineserver -w || true
  "$wine_run" wineboot -r >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w || true
}
cases=$("$wine_run" "$program" --gtest_list_tests --gtest_filter='BeforeRestart.*' | tr -d '\r' |
  sed -n 's/^  \([A-Za-z0-9_]*\).*/\1/p')
[[ -n "$cases" ]] || { echo "no cases listed" >&2; exit 1; }
failed=0
for name in $cases; do
  "$wine_run" "$program" --gtest_filter="BeforeRestart.$name" || failed=1
  restart
  "$wine_run" "$program" --gtest_filter="AfterRestart.$name" || failed=1
done
exit $failed
