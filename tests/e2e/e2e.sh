#!/usr/bin/env bash
# End-to-end: the real zelview in a real terminal (tmux, 80x25), read back from the
# screen with capture-pane. Keys go in with send-keys; nothing here sleeps longer than
# it takes the program to answer (every wait polls the screen with a deadline).
# Each screen is also compared cell by cell, glyphs and colours, with the picture the
# headless front end computes for the same words and keys (model_dump), in every
# terminal type and colour depth, at 80x25, 132x43 and across resizes. Then every way
# out (the exit status, stty, the cursor and the normal screen) and the cheap cases of
# bad input (the table of cases is in the README).
#
#   e2e.sh ZELVIEW PACKDIR MODEL_DUMP [FAULT_SHIM]
set -uo pipefail
ulimit -c 0  # the crash-signal cases leave no core files

zelview=$(realpath "$1")
pack=$(realpath "$2")
# The model sits beside zelview when the build has it; without it the screens are still
# walked, only not compared.
model=$(realpath "${3:-$(dirname "$zelview")/model_dump}" 2>/dev/null)
[ -x "$model" ] || { echo "model_dump not built: screens are not compared with the model"; model=""; }
# The LD_PRELOAD library that injects faults (fault_shim.cpp); without it those cases
# are left out.
shim=$(realpath "${4:-$(dirname "$zelview")/tests/libfault_shim.so}" 2>/dev/null)
[ -f "$shim" ] || { echo "fault_shim not built: the injected faults are not tried"; shim=""; }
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

# start TERM COLORTERM COMMAND...: a fresh terminal (80x25, or $cols x $lines) in $here
# (or the work directory) running the command, which reports its exit status and the
# terminal's settings when it ends.
start() {
  local term=$1 colorterm=$2
  shift 2
  local dir=${here:-$work}
  tmux -L "$sock" kill-server 2>/dev/null
  runs=$((runs + 1))
  sock="zele2e$$-$runs"
  local cmd
  printf -v cmd '%q ' "$@"
  tmux -L "$sock" -f /dev/null new-session -d -x "${cols:-80}" -y "${lines:-25}" -s e2e \
    "cd $(printf %q "$dir"); export TERM=$term COLORTERM=$colorterm; $cmd; echo \"[exit \$?]\"; stty -a > $work/stty; exec sleep 600"
  tmux -L "$sock" set-option -t e2e status off >/dev/null
}

expect_exit() {  # expect_exit STATUS WHAT
  if wait_for "[exit $1]"; then ok; else bad "$2: no exit status $1"; fi
  expect_restored "$2"
}

# The run has ended: the terminal is back in cooked mode, the cursor shown and the
# normal screen back.
expect_restored() {  # expect_restored WHAT
  for _ in $(seq 1 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
  if grep -q -- ' icanon' "$work/stty" && grep -q -- ' echo ' "$work/stty"; then
    ok
  else
    bad "$1: terminal not back in cooked mode: $(cat "$work/stty" 2>/dev/null)"
  fi
  rm -f "$work/stty"
  # The terminal's own state: the cursor shown and the normal screen back.
  local state
  state=$(tmux -L "$sock" display-message -p -t e2e '#{cursor_flag} #{alternate_on}')
  if [ "$state" = "1 0" ]; then ok; else bad "$1: cursor flag and alternate screen are $state"; fi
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
    expect_screen "thanks for reading" "$what exit screen stays"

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
expect_screen "pack Low Tide" "the sample pack's own lister"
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

# A pack's own screens come from its ZELVIEW.ART: the sample pack's lister is its own
# (above); a directory without the file shows zelview's own, and so does one whose file
# is faulty, the fault said on stderr once the terminal is back, the status still 0.
mkdir -p "$work/plain" "$work/faulty"
printf 'Plain.\r\n' > "$work/plain/ONE.ZEL"
start xterm-256color truecolor sh -c "cd plain && exec \"\$0\"" "$zelview"
expect_screen "WHAT IS A PACK" "no ZELVIEW.ART: zelview's own lister"
keys Enter
expect_screen "about zelview" "no ZELVIEW.ART: zelview's own information page"
keys Escape
expect_screen "ONE.ZEL" "no ZELVIEW.ART: back in the list"
keys Escape
expect_exit 0 "no ZELVIEW.ART: Esc"
expect_screen "thanks for reading" "no ZELVIEW.ART: zelview's own exit screen"
{
  printf 'screen ListerScreen\ntop 1\n[glyphs]\n01|a\xe2\x82\xacb\n'
  printf '[fore]\n01|777\n[back]\n01|000\n'
} > "$work/faulty/ZELVIEW.ART"
start xterm-256color truecolor sh -c "cd faulty && exec \"\$0\" 2>../fault.txt" "$zelview"
expect_screen "WHAT IS A PACK" "faulty ZELVIEW.ART: zelview's own lister"
keys Escape
expect_exit 0 "faulty ZELVIEW.ART: Esc"
want="ZELVIEW.ART: line 4: column 2: a character code page 437 does not have"
if [[ "$(cat "$work/fault.txt")" == "$want"* ]]; then ok; else bad "faulty ZELVIEW.ART: stderr is \"$(cat "$work/fault.txt")\""; fi

# --check-art: the sample pack's file passes, the faulty one fails with the same message.
if out=$("$zelview" --check-art "$pack/ZELVIEW.ART" 2>&1); then ok; else bad "--check-art on the sample pack: $out"; fi
out=$(cd "$work/faulty" && "$zelview" --check-art 2>&1)
status=$?
if [ $status -eq 1 ] && [[ "$out" == "$want"* ]]; then ok; else bad "--check-art on a faulty file: status $status, \"$out\""; fi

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

# raw_start TERM WORDS...: as start, with every byte the program writes to the terminal
# recorded in $work/raw (the program starts once the recording runs).
raw_start() {
  local term=$1
  shift
  rm -f "$work/raw"
  start "$term" "" sh -c 'sleep 0.3; exec "$@"' sh "$zelview" "$@"
  tmux -L "$sock" pipe-pane -t e2e -o "cat >> $(printf %q "$work/raw")"
}
raw_has() { grep -qF -- "$1" "$work/raw" 2>/dev/null; }

# The wheel: a terminal that reports the mouse as xterm does is asked for its
# alternate-scroll mode (the wheel as Up and Down, selection still the terminal's),
# and the mode is reset on the way out, by Esc and by a signal alike.
raw_start xterm-256color SIXTY.ZEL
expect_row 25 "F1-Help" "wheel as keys: viewer up"
keys Escape
expect_exit 0 "wheel as keys: Esc"
if raw_has $'\e[?1007h' && raw_has $'\e[?1007l'; then ok; else bad "alternate scroll not asked for and reset"; fi
raw_start xterm-256color SIXTY.ZEL
expect_row 25 "F1-Help" "wheel as keys: viewer up for SIGTERM"
kill -TERM "$(pgrep -P "$(tmux -L "$sock" display-message -p -t e2e '#{pane_pid}')" | head -1)"
expect_exit 143 "wheel as keys: SIGTERM"
if raw_has $'\e[?1007l'; then ok; else bad "alternate scroll not reset on SIGTERM"; fi

# A terminal that cannot place the cursor: refused in one line, status 1, and not one
# escape sequence written, nor for the banner of a missing file.
raw_start dumb SIXTY.ZEL
expect_screen "zelview: this terminal (TERM=dumb) cannot place the cursor" "TERM=dumb refused"
expect_exit 1 "TERM=dumb"
if raw_has $'\e'; then bad "TERM=dumb got escape sequences: $(od -c "$work/raw" | head -3)"; else ok; fi
raw_start dumb missing.txt
expect_screen "File not found : 'missing.txt'" "TERM=dumb missing file"
expect_exit 255 "TERM=dumb missing file"
if raw_has $'\e'; then bad "TERM=dumb banner got escape sequences"; else ok; fi

# The same message to a file: lines end in LF alone, not the console's CR LF.
"$zelview" missing.txt >"$work/message.out" 2>"$work/message.err" </dev/null
if grep -q "File not found : 'missing.txt'" "$work/message.err" && ! grep -q $'\r' "$work/message.err"; then
  ok
else
  bad "a message to a file: $(od -c "$work/message.err" | head -3)"
fi

# --help and --version answer on standard output with status 0, no terminal needed.
if "$zelview" --help </dev/null | grep -q "^usage: zelview \[FILE\]" &&
   "$zelview" --version </dev/null | grep -qE "^zelview [0-9]+\.[0-9]+"; then
  ok
else
  bad "--help or --version did not answer"
fi

# Typed ahead: keys typed after the last Esc, during the exit effects, are left for the
# shell, as the DOS keyboard buffer kept them; here the shell is a read that waits.
typed_ahead() {  # typed_ahead WHAT SHOWN WORDS...: SHOWN is on the screen once it is up
  local what=$1 shown=$2
  shift 2
  start xterm-256color truecolor sh -c '"$@"; IFS= read -r line; echo "the shell read: $line"' sh "$zelview" "$@"
  expect_screen "$shown" "$what: up"
  keys Escape
  sleep 0.2
  keys "echo typed-ahead"
  for _ in $(seq 1 100); do
    [ "$(tmux -L "$sock" display-message -p -t e2e '#{alternate_on}')" = 0 ] && break
    sleep 0.05
  done
  keys Enter
  expect_screen "the shell read: echo typed-ahead" "$what: the typed command reached the shell"
  expect_exit 0 "$what"
}
typed_ahead "typed ahead after the viewer" "F1-Help" SIXTY.ZEL
here=$pack typed_ahead "typed ahead after the lister" "ZELINFO.ZEL"

# Ctrl-C in the viewer ends the run with 255 and a sane terminal.
start xterm-256color truecolor "$zelview" SIXTY.ZEL
expect_row 25 "F1-Help" "Ctrl-C viewer"
keys C-c
expect_exit 255 "Ctrl-C"

# No terminal on standard input: one line and a non-zero status, no spin.
out=$("$zelview" "$work/SIXTY.ZEL" </dev/null 2>&1 >/dev/null)
status=$?
if [ $status -ne 0 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ]; then ok; else bad "no terminal: status $status, said: $out"; fi

# ---- The real terminal against the model ----------------------------------------------

# The depth the terminal front end picks: 24-bit where COLORTERM says so, else the cube
# for the 256-colour types (neither has the RGB flag), else the 16 ANSI colours.
depth_of() {  # depth_of TERM COLORTERM
  if [ "$2" = truecolor ]; then
    echo direct
  elif [[ "$1" == *256color ]]; then
    echo cube
  else
    echo ansi
  fi
}

# session DIR TERM COLORTERM WORDS...: starts the program and remembers what the model
# needs to replay the run; press adds keys to both.
session() {
  s_dir=$1 s_depth=$(depth_of "$2" "$3")
  s_words=("${@:4}")
  s_keys=""
  here=$s_dir start "$2" "$3" "$zelview" "${@:4}"
}

tmux_key() {
  case $1 in
    PgUp) echo PageUp ;;
    PgDn) echo PageDown ;;
    Ins) echo IC ;;
    Del) echo DC ;;
    Esc) echo Escape ;;
    *) echo "$1" ;;
  esac
}

# press KEY...: model key names (see model_dump.cpp); a word that is no key name is typed.
press() {
  local k
  for k in "$@"; do
    case $k in
      Up | Down | Left | Right | PgUp | PgDn | Home | End | Ins | Del | F[0-9] | F10 | Esc | Enter | Tab | BSpace | Space | C-c)
        keys "$(tmux_key "$k")"
        # A lone Esc is told from a key sequence by a pause after it.
        [ "$k" = Esc ] && sleep 0.1
        ;;
      *) keys -l "$k" ;;
    esac
    s_keys+=" $k"
  done
}

# same_as_model WHAT: waits (up to 5 s) until every cell of the terminal's top left 80x25
# shows what the model shows after the same keys.
same_as_model() {
  local diff=""
  [ -n "$model" ] || { sleep 0.2; return 0; }
  for _ in $(seq 1 50); do
    screen_colours > "$work/capture"
    if diff=$(cd "$s_dir" && "$model" --depth "$s_depth" --compare "$work/capture" --keys "$s_keys" -- "${s_words[@]}"); then
      ok
      return
    fi
    sleep 0.1
  done
  bad "$1: the terminal and the model differ after keys [$s_keys]:"$'\n'"$diff"
}

# step WHAT KEY...: presses the keys and compares the result with the model.
step() {
  local what=$1
  shift
  press "$@"
  same_as_model "$what"
}

mkdir -p "$work/model"
cp -r "$pack" "$work/model/pack"
cp "$work/SIXTY.ZEL" "$work/model/"
model_pack=$work/model/pack

for term in xterm-256color tmux-256color; do
  for colorterm in truecolor ""; do
    what="model $term${colorterm:+ truecolor}"
    session "$work/model" "$term" "$colorterm" SIXTY.ZEL
    same_as_model "$what viewer opens"
    step "$what Down" Down
    step "$what PgDn" PgDn
    step "$what End" End
    step "$what PgUp" PgUp
    step "$what Up" Up
    step "$what Home" Home
    step "$what help" F1
    step "$what help closed" Esc
    step "$what search prompt" s
    step "$what search typed" line Space 42
    step "$what search found" Enter
    step "$what search miss" s nowhere Enter
    step "$what notice closed" Space
    step "$what tab prompt" Tab
    step "$what tab refused" x Enter
    step "$what tab width" Space Del Del 4 Enter
    step "$what colours" c
    step "$what colours changed" Up Right
    step "$what colours kept" Esc
    press Esc
    expect_exit 0 "$what viewer Esc"

    session "$model_pack" "$term" "$colorterm"
    same_as_model "$what lister opens"
    step "$what lister help" F1
    step "$what lister help closed" Esc
    step "$what information page" Enter
    step "$what information page glide" Down Down Down
    step "$what information page back" Up
    step "$what lister again" Esc
    step "$what mask prompt" m
    step "$what mask typed" Del Del Del Del Del "*.*"
    step "$what mask listed" Enter
    step "$what bar down" Down Down Down
    step "$what file viewed" Enter
    step "$what back to the lister" Esc
    press Esc
    expect_exit 0 "$what lister Esc"
  done
done

# A 16-colour terminal: the ANSI colours, red and blue swapped from the VGA order.
session "$work/model" xterm "" SIXTY.ZEL
same_as_model "16 colours viewer"
step "16 colours PgDn" PgDn
step "16 colours help" F1
step "16 colours help closed" Esc
step "16 colours colours" c Up Up Left
step "16 colours colours kept" Esc
press Esc
expect_exit 0 "16 colours viewer Esc"
session "$model_pack" xterm ""
same_as_model "16 colours lister"
step "16 colours information page" Enter Down
step "16 colours information page closed" Esc
press Esc
expect_exit 0 "16 colours lister Esc"

# A directory change, against the model: into EXTRAS and back up.
session "$model_pack" xterm-256color truecolor
same_as_model "directory lister"
press m Del Del Del Del Del "*.*" Enter
same_as_model "directory mask"
for n in $(seq 1 12); do
  line=$(screen_colours | grep -F EXTRAS | head -1)
  [[ "$line" == *"48;2;0;170;170"*EXTRAS* ]] && break
  step "directory bar $n" Down
done
step "directory entered" Enter
expect_screen "OUTTAKE.ZEL" "directory entered shows its files"
for n in $(seq 1 6); do
  line=$(screen_colours | grep -F '..' | head -1)
  [[ "$line" == *"48;2;0;170;170"* ]] && break
  step "directory up bar $n" Down
done
step "directory left" Enter
press Esc
expect_exit 0 "directory Esc"

# ---- Sizes and resizes -------------------------------------------------------------

resize() { tmux -L "$sock" resize-window -t e2e -x "$1" -y "$2" 2>/dev/null; }

# A larger terminal shows the screen at the top left and nothing beyond it.
cols=132 lines=43 session "$work/model" xterm-256color truecolor SIXTY.ZEL
same_as_model "132x43 viewer"
step "132x43 PgDn" PgDn
step "132x43 help" F1
step "132x43 help closed" Esc
if [ -z "$(screen | sed -n '26,43p' | tr -d ' \n')" ] && [ -z "$(screen | perl -CSD -ne 'print substr($_, 80)' | tr -d ' \n')" ]; then
  ok
else
  bad "132x43: something drawn outside the top left 80x25"
fi
press Esc
expect_exit 0 "132x43 Esc"

# Too small: the notice until the terminal is enlarged, then the picture.
lines=24 session "$work/model" xterm-256color truecolor SIXTY.ZEL
expect_screen "zelview needs a terminal of at least 80×25 characters;" "80x24 notice"
expect_screen "this one has 80×24" "80x24 notice size"
resize 80 25
same_as_model "80x24 enlarged to 80x25"
press Esc
expect_exit 0 "80x24 Esc"

# Keys typed while the notice shows act on nothing: Down Enter in the lister would open
# a file unseen, Esc would end the run unseen. Once enlarged, the lister is as it was.
lines=24 session "$model_pack" xterm-256color truecolor
expect_screen "this one has 80×24" "80x24 lister notice"
keys Down Enter Escape
sleep 0.3
resize 80 25
same_as_model "80x24 lister: the keys typed under the notice were dropped"
press Esc
expect_exit 0 "80x24 lister Esc"

# At 40x10 the notice wraps and nothing of it is cut; Ctrl-C still ends the run.
cols=40 lines=10 start xterm-256color truecolor "$zelview" SIXTY.ZEL
expect_row 2 "80×25 characters;" "40x10 notice wrapped"
expect_row 3 "this one has 40×10. Enlarge it to go" "40x10 notice size"
expect_row 4 "on." "40x10 notice end"
keys C-c
expect_exit 255 "40x10 Ctrl-C"

# A resize in every screen: smaller (the notice), larger, and back, with the picture
# right after each.
resize_round() {  # resize_round WHAT
  resize 80 24
  expect_screen "this one has 80×24" "$1 shrunk"
  resize 100 30
  same_as_model "$1 enlarged to 100x30"
  resize 80 25
  same_as_model "$1 back to 80x25"
}
session "$work/model" xterm-256color "" SIXTY.ZEL
press PgDn
resize_round "resize viewer"
press s lin
resize_round "resize search prompt"
step "resize search prompt closed" Esc
press c
resize_round "resize colours"
step "resize colours closed" Esc
press Esc
expect_exit 0 "resize viewer Esc"

session "$model_pack" tmux-256color truecolor
same_as_model "resize lister opens"
resize_round "resize lister"
press F1
resize_round "resize help"
step "resize help closed" Esc
press Enter Down
resize_round "resize information page"
step "resize information page closed" Esc
press Esc
expect_exit 0 "resize lister Esc"

# ---- Every way out -----------------------------------------------------------------

program_pid() {  # the zelview under the pane's shell
  local shell
  shell=$(tmux -L "$sock" display-message -p -t e2e '#{pane_pid}')
  pgrep -P "$shell" | head -1
}

# Esc from the lister and the viewer are above; these end the run any other way: every
# signal whose default ends the process gives the terminal back first, then ends with
# the signal's own status.
for way in "TERM 143" "HUP 129" "QUIT 131" "INT 255" "SEGV 139" "ABRT 134" "USR1 138" "USR2 140" \
  "ALRM 142" "PIPE 141" "XCPU 152" "XFSZ 153" "VTALRM 154" "PROF 155" "SYS 159" "TRAP 133" \
  "PWR 158" "IO 157" "STKFLT 144" "RTMIN 162" "RTMAX 192"; do
  set -- $way
  start xterm-256color truecolor "$zelview" SIXTY.ZEL
  expect_row 25 "F1-Help" "SIG$1 viewer up"
  kill -s "$1" "$(program_pid)"
  expect_exit "$2" "SIG$1"
  expect_screen "Line 24" "SIG$1 leaves the last picture readable"
done

# A fatal signal while every write to the terminal first meets EAGAIN (a full
# non-blocking terminal): the give-back waits for room, as the ordinary writer does.
if [ -n "$shim" ]; then
  start xterm-256color truecolor env LD_PRELOAD="$shim" ZELSHIM_EAGAIN=1 "$zelview" SIXTY.ZEL
  expect_row 25 "F1-Help" "EAGAIN viewer up"
  kill -TERM "$(program_pid)"
  expect_exit 143 "SIGTERM while writes meet EAGAIN"
  expect_screen "Line 24" "SIGTERM while writes meet EAGAIN leaves the last picture"
fi

# Ctrl-C in a dialog and in the lister.
start xterm-256color truecolor "$zelview" SIXTY.ZEL
expect_row 25 "F1-Help" "Ctrl-C dialog viewer"
keys s
expect_screen "Search for:" "Ctrl-C dialog prompt"
keys C-c
expect_exit 255 "Ctrl-C in a dialog"
here=$model_pack start xterm-256color "" "$zelview"
expect_screen "ZELINFO.ZEL" "Ctrl-C lister up"
keys C-c
expect_exit 255 "Ctrl-C in the lister"

# Ctrl-C during a long load: a pipe whose writer is slow keeps the load going for
# seconds. The signal goes to zelview alone, as the terminal's Ctrl-C would, so that the
# pane's shell lives on to report.
mkfifo "$work/SLOW.ZEL"
(for i in $(seq 1 100); do echo "line $i"; sleep 0.05; done > "$work/SLOW.ZEL") 2>/dev/null &
writer=$!
start xterm-256color truecolor "$zelview" SLOW.ZEL
sleep 0.5
kill -INT "$(program_pid)"
if wait_for "[exit 255]"; then ok; else bad "Ctrl-C during a long load did not end the run with 255"; fi
expect_screen "^C" "Ctrl-C during a long load says so"
expect_restored "Ctrl-C during a long load"
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null

# The terminal closed: the pane goes away under the program, which must end, not spin.
start xterm-256color truecolor "$zelview" SIXTY.ZEL
expect_row 25 "F1-Help" "hangup viewer up"
pid=$(program_pid)
tmux -L "$sock" kill-pane -t e2e 2>/dev/null
gone=no
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || { gone=yes; break; }
  sleep 0.05
done
if [ $gone = yes ]; then ok; else bad "zelview lives on after its terminal closed"; kill -KILL "$pid"; fi

# The memory cap set small: "Insufficient memory to load", 255.
for i in $(seq 1 2000); do printf 'row %d\r\n' "$i"; done > "$work/BIG.ZEL"
start xterm-256color truecolor env ZELVIEW_MEMORY=65536 "$zelview" BIG.ZEL
expect_screen "Insufficient memory to load : 'BIG.ZEL'" "memory cap message"
expect_exit 255 "memory cap"

# An address-space limit (ulimit -v) below the heap's cap: a small file still opens, and
# one too large for what the limit leaves ends with "Insufficient memory to load".
yes x | head -n 1000000 | sed 's/$/\r/' > "$work/HUGE.ZEL"
start xterm-256color truecolor sh -c 'ulimit -v 200000 && exec "$0" SIXTY.ZEL' "$zelview"
expect_row 25 "F1-Help" "under ulimit -v a small file opens"
keys Escape
expect_exit 0 "under ulimit -v, Esc"
start xterm-256color truecolor sh -c 'ulimit -v 200000 && exec "$0" HUGE.ZEL' "$zelview"
expect_screen "Insufficient memory to load : 'HUGE.ZEL'" "under ulimit -v a large file"
expect_exit 255 "under ulimit -v a large file"
rm -f "$work/HUGE.ZEL"

# A block the library cannot have outside the heap (operator new refused past 32 KiB, as
# once the address space runs out; the scan's table of shown names needs more): the
# heap's run-time failure, after the terminal is restored.
if [ -n "$shim" ]; then
  mkdir -p "$work/many"
  (cd "$work/many" && for i in $(seq 1 5000); do : >"chapter-$i.zel"; done)
  here=$work/many start xterm-256color truecolor env LD_PRELOAD="$shim" ZELSHIM_NEW_LIMIT=32768 "$zelview"
  expect_screen "Runtime error 203 at 2000:0002." "operator new refused: report"
  expect_exit 203 "operator new refused"
  rm -rf "$work/many"
fi

# A directory that cannot be read is no complete list: a read that fails after three
# entries (EIO, 30) and a directory that cannot be opened (EACCES, 5; as root, only an
# injected fault refuses it) end the run with the report.
if [ -n "$shim" ]; then
  for fault in "ZELSHIM_READDIR_EIO_AFTER=3 030" "ZELSHIM_OPENDIR_ERRNO=13 005"; do
    set -- $fault
    here=$work/model/pack start xterm-256color truecolor env LD_PRELOAD="$shim" "$1" "$zelview"
    expect_screen "Runtime error $2 at 1000:0005." "$1: report"
    expect_exit $((10#$2)) "$1"
  done
fi

# A run-time failure: a file removed after the scan (2), a directory removed after the
# scan (3); the report is on the screen after the terminal is restored.
mkdir -p "$work/rt2" "$work/rt3/GONE.ZEL"
echo text > "$work/rt2/GONE.ZEL"
here=$work/rt2 start xterm-256color truecolor "$zelview"
expect_screen "GONE.ZEL" "file removed: listed"
rm -f "$work/rt2/GONE.ZEL"
keys Down Enter
expect_screen "Runtime error 002 at 1000:0001." "file removed: report"
expect_screen "zelview: $work/rt2/GONE.ZEL: No such file or directory" "file removed: what and why"
expect_exit 2 "file removed after the scan"
here=$work/rt3 start xterm-256color truecolor "$zelview"
expect_screen "GONE.ZEL" "directory removed: listed"
rmdir "$work/rt3/GONE.ZEL"
keys Down Enter
expect_screen "Runtime error 003 at 1000:0004." "directory removed: report"
expect_screen "zelview: $work/rt3/GONE.ZEL: No such file or directory" "directory removed: what and why"
expect_exit 3 "directory removed after the scan"

# ---- Bad input (the cheap cases; the whole table is in the README) -----------------------

mkdir -p "$work/bad"
( cd "$work/bad" || exit 1
  for hi in 0 1 2 3 4 5 6 7 8 9 a b c d e f; do
    for lo in 0 1 2 3 4 5 6 7 8 9 a b c d e f; do
      [ "$hi$lo" = 1a ] || printf "\\x$hi$lo"
    done
  done > ALLBYTES.ZEL
  head -c 3000 /dev/urandom | tr -d '\r\n\032' > NOENDS.ZEL
  printf 'before\r\nstill\032after\r\nnever\r\n' > EOF26.ZEL
  printf 'hyper \033]8;;http://example.invalid/\033\\link\033]8;;\033\\ \033[?1049l\033[31m red\r\n' > LINK.ZEL
  printf 'x\r\n' > "$(printf 'esc\033]0;owned\007.zel')"
  printf 'x\r\n' > "$(printf 'new\nline.zel')"
  printf 'x\r\n' > "$(printf 'tab\there.zel')"
  printf 'x\r\n' > "$(printf 'bad\377\376utf.zel')"
  printf 'x\r\n' > "$(printf '%0196d.zel' 0)"
)
for f in ALLBYTES.ZEL NOENDS.ZEL EOF26.ZEL LINK.ZEL; do
  session "$work/bad" xterm-256color truecolor "$f"
  same_as_model "bad input $f"
  if [ "$f" = EOF26.ZEL ]; then
    if screen | grep -q after; then bad "byte 26 does not end the file"; else ok; fi
  fi
  step "bad input $f End" End
  press Esc
  expect_exit 0 "bad input $f Esc"
  if [ "$(tmux -L "$sock" display-message -p -t e2e '#{pane_title}')" = owned ]; then bad "$f set the title"; else ok; fi
done

# Hostile names in the lister: shown as glyphs, shortened, and never obeyed.
session "$work/bad" xterm-256color truecolor
same_as_model "hostile names listed"
step "hostile names scrolled" Down Down Down Down Down Down Down Down Down Down
if [ "$(tmux -L "$sock" display-message -p -t e2e '#{pane_title}')" = owned ]; then bad "a name set the title"; else ok; fi
press Esc
expect_exit 0 "hostile names Esc"

# A FIFO and a socket matching the mask, chosen in the lister: the FIFO waits for a
# writer, and a link to /dev/zero reads on for ever, until the Ctrl-C key ends the run
# (raw mode makes it a byte, which only a read of the terminal sees); the socket cannot
# be opened (ENXIO, 21).
mkdir -p "$work/pipe" "$work/zero" "$work/sock"
mkfifo "$work/pipe/PIPE.ZEL"
ln -s /dev/zero "$work/zero/ZERO.ZEL"
for endless in pipe/PIPE.ZEL zero/ZERO.ZEL; do
  here=$work/${endless%/*} start xterm-256color truecolor "$zelview"
  expect_screen "${endless#*/}" "$endless listed"
  keys Down Enter
  sleep 0.3
  keys C-c
  expect_exit 255 "the Ctrl-C key on $endless chosen in the lister"
  expect_screen "^C" "the Ctrl-C key on $endless says so"
done

# A regular file whose every read takes 30 s (a stuck network file system, played by a
# preloaded library): Ctrl-C, as the key in the lister and as the terminal's signal in
# viewer mode, ends the run at once, while the read is still pending.
if [ -n "$shim" ]; then
  mkdir -p "$work/slow"
  cp "$work/SIXTY.ZEL" "$work/slow/STUCK.ZEL"
  for way in key signal; do
    if [ "$way" = key ]; then
      here=$work/slow start xterm-256color truecolor env LD_PRELOAD="$shim" ZELSHIM_SLOW_READ=30 "$zelview"
      expect_screen "STUCK.ZEL" "stuck file listed"
      keys Down Enter
    else
      here=$work/slow start xterm-256color truecolor env LD_PRELOAD="$shim" ZELSHIM_SLOW_READ=30 "$zelview" STUCK.ZEL
    fi
    sleep 0.5
    began=$(date +%s%N)
    if [ "$way" = key ]; then keys C-c; else kill -INT "$(program_pid)"; fi
    if wait_for "[exit 255]"; then
      took=$((($(date +%s%N) - began) / 1000000))
      if [ "$took" -lt 2000 ]; then ok; else bad "Ctrl-C ($way) during a stuck read took $took ms"; fi
    else
      bad "Ctrl-C ($way) during a stuck read did not end the run with 255"
    fi
    expect_restored "Ctrl-C ($way) during a stuck read"
  done
fi

if perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) or exit 1' "$work/sock/SOCK.ZEL"; then
  here=$work/sock start xterm-256color truecolor "$zelview"
  expect_screen "SOCK.ZEL" "socket listed"
  keys Down Enter
  expect_screen "Runtime error 021 at 1000:0001." "socket chosen: report"
  expect_exit 21 "socket chosen in the lister"
fi

# A directory named as the file: "File not found", not a hang.
start xterm-256color truecolor "$zelview" bad
expect_screen "File not found : 'bad'" "a directory as the file"
expect_exit 255 "a directory as the file"

# Standard output not a terminal: one line on the terminal, status 1.
start xterm-256color truecolor sh -c "exec \"\$0\" SIXTY.ZEL > out.txt" "$zelview"
expect_screen "zelview" "stdout not a terminal: the message"
expect_exit 1 "stdout not a terminal"

# ---- The loader's faults, and a file that changes while it is viewed ------------------

mkdir -p "$work/load"
# Lines of many parts, with the memory the cap leaves under the README's address-space
# limit too small for them: the message, not an abort for a thread that cannot start.
seq -f 'line %09.0f of it' 3000000 > "$work/load/THREEM.ZEL"
here=$work/load start xterm-256color truecolor sh -c 'ulimit -v 200000 && exec "$0" THREEM.ZEL' "$zelview"
expect_screen "Insufficient memory to load : 'THREEM.ZEL'" "3 M lines under ulimit -v"
expect_exit 255 "3 M lines under ulimit -v"
if [ -n "$shim" ]; then
  # No thread can start: the parts are read by the program's own thread.
  here=$work/load start xterm-256color truecolor env LD_PRELOAD="$shim" ZELSHIM_NO_THREADS=1 "$zelview" THREEM.ZEL
  expect_row 25 "F1-Help" "no thread starts: the file is shown"
  expect_row 1 "line 000000001 of it" "no thread starts: its first line"
  keys End
  expect_row 1 "line 003000000 of it" "no thread starts: End"
  keys Escape
  expect_exit 0 "no thread starts"
  # A block the library cannot give for the parts' reading: the run-time failure, not an
  # abort.
  here=$work/load start xterm-256color truecolor env LD_PRELOAD="$shim" ZELSHIM_NEW_LIMIT=32768 "$zelview" THREEM.ZEL
  expect_screen "Runtime error 203 at 2000:0002." "operator new refused for the parts"
  expect_exit 203 "operator new refused for the parts"
fi
rm -f "$work/load/THREEM.ZEL"

# Lines that cannot fit followed by a hole to 40 GiB: the message as soon as the lines
# read so far cannot fit, not after reading the hole.
seq -f 'row %g' 20000 > "$work/load/HOLE.ZEL"
truncate -s 40G "$work/load/HOLE.ZEL"
began=$(date +%s%N)
here=$work/load start xterm-256color truecolor env ZELVIEW_MEMORY=1M "$zelview" HOLE.ZEL
if wait_for "Insufficient memory to load : 'HOLE.ZEL'"; then
  took=$((($(date +%s%N) - began) / 1000000))
  if [ "$took" -lt 2000 ]; then ok; else bad "the message after a hole took $took ms"; fi
else
  bad "lines and a hole: no message"
fi
expect_exit 255 "lines and a hole"
rm -f "$work/load/HOLE.ZEL"

# A file in UTF-8 that another program appends to faster than it is read (a preloaded
# library appends before every read): it is read up to the length it had when opened.
if [ -n "$shim" ]; then
  { printf '\342\224\214 Growing\r\n'; seq 1 100; } > "$work/load/GROW.ZEL"
  here=$work/load start xterm-256color truecolor env LD_PRELOAD="$shim" ZELSHIM_GROW_ON_READ="$work/load/GROW.ZEL" "$zelview" GROW.ZEL
  expect_row 1 "┌ Growing" "a file growing while it loads is shown"
  keys End
  expect_row 1 "100" "a file growing while it loads ends where it ended when opened"
  keys Escape
  expect_exit 0 "a file growing while it loads"
  rm -f "$work/load/GROW.ZEL"
fi

# Changed while viewed: cut short, the rows past its new end blank; replaced under its
# name, the file that was opened stays.
for i in $(seq 1 200); do printf 'Line %d\r\n' "$i"; done > "$work/load/CUT.ZEL"
here=$work/load start xterm-256color truecolor "$zelview" CUT.ZEL
expect_row 1 "Line 1" "cut short: before"
: > "$work/load/CUT.ZEL"
sleep 0.3  # past the block read for the first page
keys End
expect_row 25 "F1-Help" "cut short: End"
if [ -z "$(row 1 | tr -d ' ')" ]; then ok; else bad "cut short: the last line shows \"$(row 1)\""; fi
keys Home
expect_gone "Line 1" "cut short: Home shows the file as it now is"
keys Escape
expect_exit 0 "cut short while viewed"
for i in $(seq 1 200); do printf 'Line %d\r\n' "$i"; done > "$work/load/SWAP.ZEL"
here=$work/load start xterm-256color truecolor "$zelview" SWAP.ZEL
expect_row 1 "Line 1" "replaced: before"
printf 'another file\r\n' > "$work/load/other"
mv "$work/load/other" "$work/load/SWAP.ZEL"
sleep 0.3
keys End
expect_row 1 "Line 200" "replaced: End shows the file that was opened"
keys Escape
expect_exit 0 "replaced while viewed"
if [ -n "$shim" ]; then
  # Its disk gone: the read's run-time failure.
  for i in $(seq 1 200); do printf 'Line %d\r\n' "$i"; done > "$work/load/DISK.ZEL"
  here=$work/load start xterm-256color truecolor env LD_PRELOAD="$shim" ZELSHIM_READ_FAILS_WHEN="$work/load/gone" "$zelview" DISK.ZEL
  expect_row 1 "Line 1" "disk gone: before"
  : > "$work/load/gone"
  sleep 0.3
  keys End
  expect_screen "Runtime error 030 at 1000:0002." "disk gone: the report"
  expect_screen "zelview: $work/load/DISK.ZEL: Input/output error" "disk gone: what and why"
  expect_exit 30 "disk gone while viewed"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
