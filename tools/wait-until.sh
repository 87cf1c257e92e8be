# Sourced by the wrappers that start a desktop. wait_until WHAT PID LOG COMMAND [ARGS...]: waits
# until COMMAND succeeds; fails, showing LOG, when process PID (WHAT) ends first or 30 s pass.
wait_until() {
  local what=$1 process=$2 log=$3 tries=0
  shift 3
  until "$@" >/dev/null 2>&1; do
    if ! kill -0 "$process" 2>/dev/null || ((++tries > 600)); then
      echo "$(basename "$0"): $what did not start:" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.05
  done
}
