#!/usr/bin/env bash
# The window's frame pacing and idle cost, on a virtual X server (Xvfb, software
# rendering): frames per second while the information page glides ten rows in a row
# (160 frames, against the adapter's 70), the same for the exit sweep, and the
# processor time zelview-window uses in 10 s of waiting, on the information page (a
# still picture) and in the search prompt (a blinking cursor).
#
#   bench/window.sh [BUILD_DIR]     default build-bench in the repository
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zelview-window -j "$(nproc)" >/dev/null
work=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=tests/window/display.sh
. "$root/tests/window/display.sh"
start_display "$work"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Frames per second over the frames logged between two marks.
fps() {  # fps LOG FIRST LAST
  python3 - "$@" <<'EOF'
import sys
t = [int(l) for l in open(sys.argv[1])][int(sys.argv[2]):int(sys.argv[3])]
gaps = sorted(b - a for a, b in zip(t, t[1:]))
print(f"{(len(t) - 1) / ((t[-1] - t[0]) / 1e6):.1f} frames/s over {len(t) - 1} frames, "
      f"median gap {gaps[len(gaps) // 2] / 1000:.2f} ms, longest {gaps[-1] / 1000:.2f} ms")
EOF
}

cd "$root/examples/pack"
ZELVIEW_FRAME_LOG="$work/frames" "$build/zelview-window" &
pid=$!
find_window $pid
xdotool key --window "$win" Return
sleep 1
before=$(wc -l <"$work/frames")
xdotool key --window "$win" Down Down Down Down Down Down Down Down Down Down
sleep 3
after=$(wc -l <"$work/frames")
echo "glide (zelview-window; the adapter shows 70): $(fps "$work/frames" "$before" "$after")"
t0=$(ticks $pid)
sleep 10
echo "idle on the information page, 10 s: $(($(ticks $pid) - t0)) ticks of $(getconf CLK_TCK)/s"
xdotool key --window "$win" Escape
sleep 0.5
xdotool key --window "$win" Return   # ZELINFO.ZEL is first: Down to a file, then the viewer
xdotool key --window "$win" Escape
sleep 0.5
xdotool key --window "$win" Down Return
sleep 0.5
xdotool key --window "$win" s
sleep 0.5
t0=$(ticks $pid)
sleep 10
echo "idle in the search prompt (cursor blinking), 10 s: $(($(ticks $pid) - t0)) ticks"
xdotool key --window "$win" Escape Escape
sleep 0.5
before=$(wc -l <"$work/frames")
xdotool key --window "$win" Escape
# The last picture stays until a key or the window's closing; the title says when.
for _ in $(seq 1 200); do
  xdotool getwindowname "$win" 2>/dev/null | grep -q ended && break
  sleep 0.05
done
after=$(wc -l <"$work/frames")
xdotool key --window "$win" Escape
wait $pid
echo "leaving (the wipe at 25 ms a step, then the sweep): $(fps "$work/frames" "$((after - 104))" "$after")"
