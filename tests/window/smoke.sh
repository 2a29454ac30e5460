#!/usr/bin/env bash
# The window front end for real: zelview-window on a virtual X server (Xvfb), keys from
# xdotool, through the lister, the information page and the exit. Every picture the
# window draws is written as a PNG (ZELVIEW_SHOTS) and must include, byte for byte, the
# lister, the information page mid-glide and the exit sweep as the pictures tool draws
# them headless; at 1:1 and scale 1 the window's own pixels (xwd) must be those dots.
# Then the ways out: closing the window, Ctrl-C, no display, no font, a missing file.
# Nothing sleeps longer than it takes the program to answer: every wait polls with a
# deadline.
#
# With ARCHIVE (the sample pack as LOWTIDE.ZIP), the same run on `zelview-window
# ARCHIVE` must show the same information page and exit pictures, read from inside it.
#
#   smoke.sh ZELVIEW_WINDOW PICTURES CLOSE_WINDOW PACKDIR [ARCHIVE]
set -uo pipefail

window=$(realpath "$1")
pictures=$(realpath "$2")
close_window=$(realpath "$3")
pack=$(realpath "$4")
archive=${5:+$(realpath "$5")}
work=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}

# shellcheck source=tests/window/display.sh
. "$(dirname "$0")/display.sh"
start_display "$work" || exit 1

# Starts zelview-window in the pack with the given environment and arguments; sets pid.
start() {
  started=("$@")
  (cd "$pack" && exec env "$@" >"$work/out" 2>"$work/err") &
  pid=$!
}

# find_window for the run just started. A loaded Xvfb now and then refuses a connection
# outright (reset, or its queue full): the run then ends at once with "no window can be
# opened", the display's doing, not the program's, and is started again, twice at most.
window_of_run() {
  local tries
  for tries in 1 2 3; do
    find_window "$pid" && return 0
    if kill -0 "$pid" 2>/dev/null || ! grep -q "no window can be opened" "$work/err" ||
      [ "$tries" -eq 3 ]; then
      return 1
    fi
    wait "$pid"
    start "${started[@]}"
  done
}

# Waits (up to 20 s) for the program to end; sets status (124 if it did not).
finish() {
  status=124
  for _ in $(seq 1 400); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# A run that ended keeps its last picture until the window is closed or a key is
# pressed: waits (up to 10 s) for the title to say the run ended, then closes the window
# (or presses KEY); false if it never did.
close_ended() {  # close_ended [KEY]
  for _ in $(seq 1 200); do
    if xdotool getwindowname "$win" 2>/dev/null | grep -q "ended"; then
      if [ $# -gt 0 ]; then xdotool key --window "$win" "$1"; else "$close_window" "$win"; fi
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Waits (up to 10 s) until ZELVIEW_SHOTS holds at least n pictures.
wait_shots() {
  for _ in $(seq 1 200); do
    [ "$(ls "$work/shots" | wc -l)" -ge "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# The pictures the headless runs draw.
mkdir -p "$work/expected"
if ! "$pictures" "$pack" "$work/expected" >/dev/null; then
  echo "FAIL: the pictures tool failed"
  exit 1
fi

# --- a whole run: lister, information page with three glides, back, leave ----------
mkdir -p "$work/shots"
start ZELVIEW_SHOTS="$work/shots" "$window"
if window_of_run; then
  ok
  wait_shots 1 || bad "no picture of the lister"
  xdotool key --window "$win" Return Down Down Down Escape Escape
  close_ended || bad "the exit screen did not stay until the window was closed"
  finish
  if [ "$status" -eq 0 ]; then ok; else bad "a whole run ended with $status (said: $(cat "$work/err"))"; fi
  for name in lister infopage exit; do
    found=""
    for shot in "$work/shots"/*.png; do
      if cmp -s "$shot" "$work/expected/$name.png"; then
        found=$shot
        break
      fi
    done
    if [ -n "$found" ]; then ok; else bad "the window never showed the $name picture"; fi
  done
  # The glide drew one picture per scan line: at least 3 x 16 frames of the page.
  count=$(ls "$work/shots" | wc -l)
  if [ "$count" -ge 60 ]; then ok; else bad "only $count pictures in a run with three glides"; fi
else
  bad "no window appeared: $(cat "$work/err")"
  finish
fi

# --- the same run on the pack as an archive: its screens come from inside it -----------
if [ -n "$archive" ]; then
  rm -rf "$work/shots"
  mkdir -p "$work/shots"
  start ZELVIEW_SHOTS="$work/shots" "$window" "$archive"
  if window_of_run; then
    wait_shots 1 || bad "no picture of the lister in the archive"
    xdotool key --window "$win" Return Down Down Down Escape Escape
    close_ended || bad "in the archive, the exit screen did not stay until the window was closed"
    finish
    if [ "$status" -eq 0 ]; then ok; else bad "a run in the archive ended with $status (said: $(cat "$work/err"))"; fi
    for name in infopage exit; do
      found=""
      for shot in "$work/shots"/*.png; do
        cmp -s "$shot" "$work/expected/$name.png" && found=$shot && break
      done
      if [ -n "$found" ]; then ok; else bad "in the archive, no $name picture"; fi
    done
  else
    bad "no window on the archive: $(cat "$work/err")"
    finish
  fi
fi

# --- the window shows exactly the composed dots at 1:1, scale 1 -----------------------
rm -rf "$work/shots"
mkdir -p "$work/shots"
start ZELVIEW_SHOTS="$work/shots" ZELVIEW_ASPECT=1:1 ZELVIEW_SCALE=1 "$window"
if window_of_run && wait_shots 1; then
  size=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  if [ "$size" = "720x400" ]; then ok; else bad "window is $size at 1:1 scale 1, not 720x400"; fi
  # The first picture stays until a key comes; xwd reads the window back.
  shown=""
  for _ in $(seq 1 100); do
    xwd -silent -id "$win" >"$work/window.xwd" 2>/dev/null &&
      python3 - "$work/window.xwd" "$work/shots/00000.png" <<'EOF' && shown=yes && break
import struct, sys, zlib
xwd = open(sys.argv[1], 'rb').read()
f = struct.unpack('>25I', xwd[:100])
header, width, height, bpp, line = f[0], f[4], f[5], f[11], f[12]
ncolors = f[19]
pixels = xwd[header + ncolors * 12:]
png = open(sys.argv[2], 'rb').read()
at, idat, plte = 8, b'', b''
while at < len(png):
    n = struct.unpack('>I', png[at:at + 4])[0]
    kind, data = png[at + 4:at + 8], png[at + 8:at + 8 + n]
    if kind == b'IDAT': idat += data
    if kind == b'PLTE': plte = data
    at += 12 + n
raw = zlib.decompress(idat)
if (width, height) != (720, 400) or bpp != 32: sys.exit(1)
for y in range(400):
    row = raw[y * 361 + 1:(y + 1) * 361]
    for x in range(720):
        c = row[x // 2] >> 4 if x % 2 == 0 else row[x // 2] & 15
        p = pixels[y * line + x * 4:y * line + x * 4 + 4]
        if (p[2], p[1], p[0]) != tuple(plte[c * 3:c * 3 + 3]): sys.exit(1)
EOF
    sleep 0.05
  done
  if [ -n "$shown" ]; then ok; else bad "the window's pixels are not the composed picture"; fi
  xdotool key --window "$win" Escape
  close_ended || bad "the exit screen at 1:1 did not stay until the window was closed"
  finish
  if [ "$status" -eq 0 ]; then ok; else bad "Esc in the lister ended with $status (said: $(cat "$work/err"))"; fi
else
  bad "no window at 1:1: $(cat "$work/err")"
  finish
fi

# --- closing the window acts as Ctrl-Break, in the viewer and on the information page --
for case in "viewer:TIDES.ZEL" "information page:"; do
  what=${case%%:*}
  file=${case#*:}
  start "$window" $file
  if window_of_run; then
    [ -z "$file" ] && xdotool key --window "$win" Return
    "$close_window" "$win"
    finish
    if [ "$status" -eq 255 ]; then ok; else bad "closing the window in the $what ended with $status (said: $(cat "$work/err"))"; fi
  else
    finish
    bad "no window for the $what (status $status, said: $(cat "$work/err"))"
  fi
done

# --- Ctrl-C in the window and SIGINT from the terminal act as Ctrl-Break ---------------
start "$window" TIDES.ZEL
if window_of_run; then
  xdotool key --window "$win" ctrl+c
  close_ended Return || bad "^C did not stay until a key was pressed"
  finish
  if [ "$status" -eq 255 ]; then ok; else bad "Ctrl-C in the window ended with $status (said: $(cat "$work/err"))"; fi
else
  finish
  bad "no window for Ctrl-C (status $status, said: $(cat "$work/err"))"
fi
start "$window"
if window_of_run; then
  kill -INT "$pid"
  finish
  if [ "$status" -eq 255 ]; then ok; else bad "SIGINT ended with $status (said: $(cat "$work/err"))"; fi
else
  finish
  bad "no window for SIGINT (status $status, said: $(cat "$work/err"))"
fi

# --- no display, no font, a missing file: one clear line and a status ----------------
start DISPLAY= "$window"
finish
if [ "$status" -eq 1 ] && grep -q "no window can be opened" "$work/err" && [ "$(wc -l <"$work/err")" -eq 1 ]; then
  ok
else
  bad "without a display: status $status, said: $(cat "$work/err")"
fi
start ZELVIEW_FONT=/nonexistent/font.psf "$window"
finish
if [ "$status" -eq 1 ] && grep -q "console-data" "$work/err"; then
  ok
else
  bad "without the font: status $status, said: $(cat "$work/err")"
fi
start ZELVIEW_FONT="$pack/TIDES.ZEL" "$window"
finish
if [ "$status" -eq 1 ] && grep -q "not a PSF console font" "$work/err"; then
  ok
else
  bad "with a text file as the font: status $status, said: $(cat "$work/err")"
fi
start "$window" NO-SUCH.ZEL
finish
if [ "$status" -eq 255 ] && grep -q "File not found : 'NO-SUCH.ZEL'" "$work/out" "$work/err"; then
  ok
else
  bad "a missing file: status $status, said: $(cat "$work/out" "$work/err")"
fi

echo "window smoke test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
