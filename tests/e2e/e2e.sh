#!/usr/bin/env bash
# End-to-end: the real zelview in a real terminal (tmux, 80x25), read back from the
# screen with capture-pane. Keys go in with send-keys; nothing here sleeps longer than
# it takes the program to answer (every wait polls the screen with a deadline).
#
#   e2e.sh ZELVIEW PACKDIR
set -uo pipefail

zelview=$(realpath "$1")
pack=$(realpath "$2")
work=$(mktemp -d)
sock="zele2e$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
runs=0

passed=0
failed=0

ok() { passed=$((passed + 1)); }
bad() {
  failed=$((failed + 1))
  echo "FAIL: $*"
  echo "---- screen ----"
  screen | sed 's/^/| /'
  echo "----------------"
}

screen() { tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; }
screen_colours() { tmux -L "$sock" capture-pane -p -e -t e2e 2>/dev/null; }
keys() { tmux -L "$sock" send-keys -t e2e "$@"; }

# Waits (up to 5 s) until the screen holds text.
wait_for() {
  local text=$1
  for _ in $(seq 1 100); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  return 1
}

expect_screen() {  # expect_screen TEXT WHAT
  if wait_for "$1"; then ok; else bad "$2: no \"$1\" on the screen"; fi
}

row() { screen | sed -n "${1}p"; }

# Waits (up to 5 s) until the screen no longer holds text.
expect_gone() {  # expect_gone TEXT WHAT
  for _ in $(seq 1 100); do
    if ! screen | grep -qF -- "$1"; then ok; return; fi
    sleep 0.05
  done
  bad "$2: \"$1\" still on the screen"
}

expect_row() {  # expect_row N TEXT WHAT
  local got
  for _ in $(seq 1 100); do
    got=$(row "$1")
    [[ "$got" == *"$2"* ]] && { ok; return; }
    sleep 0.05
  done
  bad "$3: row $1 is \"$got\", wanted \"$2\""
}

# start TERM COLORTERM COMMAND...: a fresh 80x25 terminal running the command, which
# reports its exit status and the terminal's settings when it ends.
start() {
  local term=$1 colorterm=$2
  shift 2
  tmux -L "$sock" kill-server 2>/dev/null
  runs=$((runs + 1))
  sock="zele2e$$-$runs"
  local cmd
  printf -v cmd '%q ' "$@"
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "cd $work; export TERM=$term COLORTERM=$colorterm; $cmd; echo \"[exit \$?]\"; stty -a > $work/stty; exec sleep 600"
  tmux -L "$sock" set-option -t e2e status off >/dev/null
}

expect_exit() {  # expect_exit STATUS WHAT
  if wait_for "[exit $1]"; then ok; else bad "$2: no exit status $1"; fi
  for _ in $(seq 1 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
  if grep -q -- ' icanon' "$work/stty" && grep -q -- ' echo ' "$work/stty"; then
    ok
  else
    bad "$2: terminal not back in cooked mode: $(cat "$work/stty" 2>/dev/null)"
  fi
  rm -f "$work/stty"
}

# A file of numbered lines.
for i in $(seq 1 60); do printf 'Line %d\r\n' "$i"; done > "$work/SIXTY.ZEL"
printf 'bad \033]0;owned\007 title \033[2J clear \233 csi\r\n' > "$work/ESCAPES.ZEL"

for term in xterm-256color tmux-256color; do
  for colorterm in truecolor ""; do
    what="$term${colorterm:+ truecolor}"

    # The viewer: movement keys, the status row, Esc, and the exit screen left behind.
    start "$term" "$colorterm" "$zelview" SIXTY.ZEL
    expect_row 25 "F1-Help" "$what viewer status row"
    expect_row 1 "Line 1" "$what first page"
    expect_row 24 "Line 24" "$what first page bottom"
    keys Down
    expect_row 1 "Line 2" "$what Down"
    expect_row 24 "Line 25" "$what Down bottom"
    keys PageDown
    expect_row 1 "Line 25" "$what PgDn"
    keys End
    expect_row 1 "Line 60" "$what End"
    keys PageUp
    expect_row 1 "Line 37" "$what PgUp"
    keys Home
    expect_row 1 "Line 1" "$what Home"
    keys Up
    expect_row 1 "Line 1" "$what Up at the top"
    keys Escape
    expect_exit 0 "$what Esc"
    expect_screen "ZEL-View v2.0" "$what exit screen stays"

    # Colours: the "0" of the status row is white on blue.
    if [ "$colorterm" = truecolor ]; then
      want_fg="38;2;255;255;255" want_bg="48;2;0;0;170"
    else
      want_fg="38;5;231" want_bg="48;5;19"
    fi
    start "$term" "$colorterm" "$zelview" SIXTY.ZEL
    expect_row 25 "F1-Help" "$what colours"
    line=$(screen_colours | sed -n 25p)
    if [[ "$line" == *"$want_fg"* && "$line" == *"$want_bg"* ]]; then ok; else bad "$what status colours: $line"; fi
    keys Escape
    expect_exit 0 "$what colours Esc"
  done
done

# The dialogs, once each, in the real terminal.
start xterm-256color truecolor "$zelview" SIXTY.ZEL
expect_row 25 "F1-Help" "dialogs viewer"
keys F1
expect_screen "-- ZEL-VIEW Online Help --" "help opens"
keys Escape
expect_gone "Online Help" "help closes"
expect_row 12 "Line 12" "the page is back"
keys s
expect_screen "Search for:" "search prompt"
keys "line 42" Enter
expect_row 1 "Line 42" "search finds the line"
expect_gone "Search for:" "search prompt closes"
keys s
keys "nowhere" Enter
expect_screen "String Not Found!" "search miss"
keys Space
expect_gone "String Not Found!" "notice closes"
keys Tab
expect_screen "Tab Spaces:" "tab prompt"
keys x Enter
expect_screen "Numbers only!" "tab prompt refuses a letter"
keys DC DC 4 Enter
expect_gone "Tab Spaces:" "tab prompt closes"
keys c
expect_screen "Color Selection" "colour selection"
keys Up Right Escape
expect_gone "Color Selection" "colours close"
line=$(screen_colours | sed -n 1p)
if [[ "$line" == *"38;2;255;85;85"* && "$line" == *"48;2;0;0;170"* ]]; then ok; else bad "new colours not in force: $line"; fi
keys Escape
expect_exit 0 "dialogs Esc"

# The lister on the sample pack: the information page, a file, a subdirectory and back.
cp -r "$pack" "$work/pack"
tmux -L "$sock" kill-server 2>/dev/null
start xterm-256color truecolor sh -c "cd pack && exec \"\$0\"" "$zelview"
expect_screen 'Current Mask :"*.ZEL' "lister opens"
expect_screen "ZELINFO.ZEL" "lister info entry"
keys Enter
expect_screen "about this pack" "information page"
keys Down Down Down
expect_screen "ESC to exit" "information page title bar"
keys Escape
expect_gone "about this pack" "information page closes"
expect_screen 'Current Mask :"*.ZEL' "back from the information page"
keys m
expect_screen "File Mask :" "mask prompt"
keys DC DC DC DC DC "*.*" Enter
expect_gone "File Mask :" "mask prompt closes"
expect_screen "EXTRAS" "mask *.* lists the subdirectory"
for _ in $(seq 1 12); do
  row=$(screen | grep -n "EXTRAS" | head -1 | cut -d: -f1)
  bar=$(screen_colours | sed -n "${row}p")
  [[ "$bar" == *"48;2;0;170;170"*EXTRAS* ]] && break
  keys Down
  sleep 0.1
done
keys Enter
expect_screen "OUTTAKE.ZEL" "inside the subdirectory"
for _ in $(seq 1 6); do
  bar=$(screen_colours | grep -F '..' | head -1)
  [[ "$bar" == *"48;2;0;170;170"* ]] && break
  keys Down
  sleep 0.1
done
keys Enter
expect_screen "EXTRAS" "back in the pack"
keys Escape
expect_exit 0 "lister Esc"
expect_screen "ZEL-View v2.0" "exit screen after the lister"

# A file holding escape sequences: shown as glyphs, never obeyed.
start xterm-256color truecolor "$zelview" ESCAPES.ZEL
expect_row 1 "bad ←]0;owned title ←[2J clear ¢ csi" "escape bytes as glyphs (the BEL only beeps)"
if [ "$(tmux -L "$sock" display-message -p -t e2e '#{pane_title}')" = owned ]; then
  bad "a file's bytes set the terminal title"
else
  ok
fi
keys Escape
expect_exit 0 "escapes Esc"

# A missing file: the banner and the message, status 255.
start xterm-256color truecolor "$zelview" missing.txt
expect_screen "File not found : 'missing.txt'" "missing file message"
expect_screen "ZEL-View v2.0 by Vandrel [qk]" "missing file banner"
expect_exit 255 "missing file"

# Ctrl-C in the viewer ends the run with 255 and a sane terminal.
start xterm-256color truecolor "$zelview" SIXTY.ZEL
expect_row 25 "F1-Help" "Ctrl-C viewer"
keys C-c
expect_exit 255 "Ctrl-C"

# No terminal on standard input: one line and a non-zero status, no spin.
out=$("$zelview" "$work/SIXTY.ZEL" </dev/null 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ]; then ok; else bad "no terminal: status $status, said: $out"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
