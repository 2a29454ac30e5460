# The helpers every end-to-end script shares: the real zelview in a real terminal (tmux,
# 80x25), read back from the screen with capture-pane. Keys go in with send-keys. Each
# screen can also be compared cell by cell, glyphs and colours, with the picture the
# headless front end computes for the same words and keys (model_dump). Each script has
# its own tmux server and its own temporary directory, so the scripts run side by side.
#
# The waits go by what the program says rather than by the clock: zelview says when its
# picture is out and it waits for a key (the test hook ZELVIEW_READY, a FIFO here), the
# pane's shell says when a run has ended, and every wait looks at the screen when one of
# them speaks (and every 0.1 s for what neither says), for at most 5 s.
#
# A script sources this file first, with its own arguments still in place:
#   SCRIPT ZELVIEW PACKDIR MODEL_DUMP [FAULT_SHIM] [what the script itself takes...]
# and ends with `finish`. It finds the files below in $work: SIXTY.ZEL (60 numbered
# lines), ESCAPES.ZEL, and $work/model (SIXTY.ZEL and a copy of the pack, $model_pack)
# for the runs compared with the model.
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

# The FIFO both zelview and the pane's shell write their lines to. The harness holds it
# open both ways, so that neither writer waits for a reader.
ready=$work/ready
mkfifo "$ready"
exec {ready_fd}<>"$ready"

# Drops the lines said so far: the next one answers what is done next.
forget_ready() {
  while read -r -t 0 -u "$ready_fd"; do read -r -u "$ready_fd" _; done
}

# settle COMMAND...: true as soon as COMMAND is, false when it still is not after 5 s.
# Between tries it waits for the next line on the FIFO; once one came it looks again
# 10 ms later too, as tmux may show the last bytes a moment after they were written;
# what comes without a line (an animation's frames, a process ending) is looked for
# every $patience seconds (0.1 unless set).
settle() {
  local end=$((${EPOCHREALTIME/./} + 5000000)) wait=${patience:-0.1}
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt "$end" ] || return 1
    if read -r -t "$wait" -u "$ready_fd" _; then wait=0.01; else wait=${patience:-0.1}; fi
  done
}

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
keys() {
  forget_ready
  tmux -L "$sock" send-keys -t e2e "$@"
}

shows() { screen | grep -qF -- "$1"; }
shows_not() { ! shows "$1"; }
differs_from() { [ "$(screen_colours)" != "$1" ]; }  # differs_from SCREEN_COLOURS

# Waits (up to 5 s) until the screen holds text.
wait_for() { settle shows "$1"; }

# Moves the lister's bar down, a key at a time and at most TRIES times, until the first
# row that holds TEXT has it under the bar (the bar's cyan behind it).
bar_to() {  # bar_to TEXT TRIES
  local line before
  for _ in $(seq 1 "$2"); do
    line=$(screen_colours | grep -F -- "$1" | head -1)
    [[ "$line" == *"48;2;0;170;170"*"$1"* ]] && return
    before=$(screen_colours)
    keys Down
    settle differs_from "$before"
  done
}

expect_screen() {  # expect_screen TEXT WHAT
  if wait_for "$1"; then ok; else bad "$2: no \"$1\" on the screen"; fi
}

row() { screen | sed -n "${1}p"; }

# Waits (up to 5 s) until the screen no longer holds text.
expect_gone() {  # expect_gone TEXT WHAT
  if settle shows_not "$1"; then ok; else bad "$2: \"$1\" still on the screen"; fi
}

row_has() {  # row_has N TEXT, the row left in got
  got=$(row "$1")
  [[ "$got" == *"$2"* ]]
}

expect_row() {  # expect_row N TEXT WHAT
  local got
  if settle row_has "$1" "$2"; then ok; else bad "$3: row $1 is \"$got\", wanted \"$2\""; fi
}

# start TERM COLORTERM COMMAND...: a fresh terminal (80x25, or $cols x $lines) in $here
# (or the work directory) running the command, which reports its exit status and the
# terminal's settings when it ends.
start() {
  local term=$1 colorterm=$2
  shift 2
  local dir=${here:-$work}
  tmux -L "$sock" kill-server 2>/dev/null
  forget_ready
  runs=$((runs + 1))
  sock="zele2e$$-$runs"
  local cmd
  printf -v cmd '%q ' "$@"
  tmux -L "$sock" -f /dev/null new-session -d -x "${cols:-80}" -y "${lines:-25}" -s e2e \
    "cd $(printf %q "$dir"); export TERM=$term COLORTERM=$colorterm ZELVIEW_READY=$ready; $cmd; echo \"[exit \$?]\"; stty -a > $work/stty; echo ended > $ready; exec sleep 600"
  tmux -L "$sock" set-option -t e2e status off >/dev/null
}

expect_exit() {  # expect_exit STATUS WHAT
  # The pane's shell says when the run has ended: no need to look in between.
  if patience=1 wait_for "[exit $1]"; then ok; else bad "$2: no exit status $1"; fi
  expect_restored "$2"
}

# The run has ended: the terminal is back in cooked mode, the cursor shown and the
# normal screen back.
expect_restored() {  # expect_restored WHAT
  settle test -s "$work/stty"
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
mkdir -p "$work/model"
cp -r "$pack" "$work/model/pack"
cp "$work/SIXTY.ZEL" "$work/model/"
model_pack=$work/model/pack

# raw_start TERM WORDS...: as start, with every byte the program writes to the terminal
# recorded in $work/raw (the program starts once the recording runs: the pane's shell
# waits for a line on a FIFO of its own).
raw_start() {
  local term=$1
  shift
  rm -f "$work/raw" "$work/gate"
  mkfifo "$work/gate"
  start "$term" "" sh -c 'read -r _ < "$0"; exec "$@"' "$work/gate" "$zelview" "$@"
  tmux -L "$sock" pipe-pane -t e2e -o "cat >> $(printf %q "$work/raw")"
  echo go > "$work/gate"
}
raw_has() { grep -qF -- "$1" "$work/raw" 2>/dev/null; }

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

# The terminal's top left 80x25 shows what the model shows after the same keys; what
# differs is left in diff.
matches_model() {
  screen_colours > "$work/capture"
  diff=$(cd "$s_dir" && "$model" --depth "$s_depth" --compare "$work/capture" --keys "$s_keys" -- "${s_words[@]}")
}

# same_as_model WHAT: waits (up to 5 s) until every cell of the terminal's top left 80x25
# shows what the model shows after the same keys.
same_as_model() {
  local diff=""
  [ -n "$model" ] || { sleep 0.2; return 0; }
  if settle matches_model; then
    ok
  else
    bad "$1: the terminal and the model differ after keys [$s_keys]:"$'\n'"$diff"
  fi
}

# step WHAT KEY...: presses the keys and compares the result with the model.
step() {
  local what=$1
  shift
  press "$@"
  same_as_model "$what"
}

resize() { tmux -L "$sock" resize-window -t e2e -x "$1" -y "$2" 2>/dev/null; }

program_pid() {  # the zelview under the pane's shell
  local shell
  shell=$(tmux -L "$sock" display-message -p -t e2e '#{pane_pid}')
  pgrep -P "$shell" | head -1
}

# Ends the script: the count of checks, and a status that fails when one did.
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
