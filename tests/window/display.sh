# shellcheck shell=bash
# Sourced by the window's smoke test and bench/window.sh: a virtual X display of our
# own and the zelview window on it. Every wait polls with a deadline.

# Starts Xvfb on a display it picks as free, exports DISPLAY and sets xvfb_pid; its log
# goes to WORK/xvfb.log. False, having said why, when it does not answer within 10 s.
start_display() {  # start_display WORK
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  # shellcheck disable=SC2034  # the caller's clean-up kills it
  xvfb_pid=$!
  local number=""
  for _ in $(seq 1 200); do
    number=$(head -1 "$1/display" 2>/dev/null || true)
    [ -n "$number" ] && break
    sleep 0.05
  done
  if [ -z "$number" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$1/xvfb.log"
    return 1
  fi
  export DISPLAY=":$number"
  unset SDL_VIDEODRIVER
}

# Waits (up to 10 s) for the window of process PID and gives it the keyboard; sets win.
# False when the process ends first or no window comes.
find_window() {  # find_window PID
  # The window of this process only: the window of a run that just ended can still be
  # listed for a moment, and focusing it then fails. A window that goes away between the
  # search and the focus is searched for again.
  win=""
  for _ in $(seq 1 200); do
    win=$(xdotool search --onlyvisible --pid "$1" --name '^zelview$' 2>/dev/null | head -1 || true)
    if [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null; then return 0; fi
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
