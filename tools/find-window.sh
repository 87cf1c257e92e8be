# Sourced by the scripts that run the viewer or the window program on a display of their own.
# wait_window PID: prints the id of the shown window titled "Drovik!" once there is one; fails
# when process PID ends first (status 1) or 30 s pass (status 2).
wait_window() {
  local process=$1 window tries=0
  until window=$(xdotool search --all --onlyvisible --name '^Drovik!$' 2>/dev/null | head -n 1) &&
        [ -n "$window" ]; do
    kill -0 "$process" 2>/dev/null || return 1
    ((++tries <= 1500)) || return 2
    sleep 0.02
  done
  echo "$window"
}
