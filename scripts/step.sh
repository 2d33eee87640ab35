# Sourced by the scripts: one line for a step of the set-up or the build, its
# own output kept in a log file under build/ that the line names when the
# step fails.
#   step LOG "Doing this (first time: a minute)" COMMAND [ARG...]
step() {
  local log=$1 text=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  printf '%s… ' "$text"
  if "$@" >>"$log" 2>&1; then
    echo done
  else
    echo "failed (exit code $?); its output is in $log"
    return 1
  fi
}
