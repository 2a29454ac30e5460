#!/usr/bin/env bash
# End-to-end, the ways out: a normal end's last rows, Ctrl-C in a dialog, in the lister
# and during a long load, the terminal closed, memory that runs out (the cap, ulimit -v,
# operator new), a directory that cannot be read (which one and why), and the run-time
# failures, each with the terminal given back; and the test hook that never holds a run up.
#
#   ways_out.sh ZELVIEW PACKDIR MODEL_DUMP FAULT_SHIM
. "$(dirname "$0")/lib.sh"

# Where a normal end leaves the cursor: the program puts it at column 1 of row 21, the
# exit screen's last row, and the terminal goes on to row 22, so that what the shell
# writes next (here the exit status) comes under the exit screen, row 21 left whole.
mkdir -p "$work/end"
printf 'The end.\r\n' > "$work/end/END.ZEL"
for words in END.ZEL ""; do
  what="normal end (${words:-lister})"
  here=$work/end start xterm-256color truecolor "$zelview" $words
  if [ -n "$words" ]; then expect_screen "The end." "$what: up"; else expect_screen "ZELINFO.ZEL" "$what: up"; fi
  keys Escape
  expect_exit 0 "$what"
  if [[ "$(row 21)" == "└"*"┘" && "$(row 22)" == "[exit 0]" ]]; then
    ok
  else
    bad "$what: row 21 is \"$(row 21)\", row 22 \"$(row 22)\""
  fi
done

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
if patience=1 wait_for "[exit 255]"; then ok; else bad "Ctrl-C during a long load did not end the run with 255"; fi
expect_screen "^C" "Ctrl-C during a long load says so"
expect_restored "Ctrl-C during a long load"
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null

# The terminal closed: the pane goes away under the program, which must end, not spin.
start xterm-256color truecolor "$zelview" SIXTY.ZEL
expect_row 25 "F1-Help" "hangup viewer up"
pid=$(program_pid)
tmux -L "$sock" kill-pane -t e2e 2>/dev/null
ended() { ! kill -0 "$1" 2>/dev/null; }
if settle ended "$pid"; then ok; else bad "zelview lives on after its terminal closed"; kill -KILL "$pid"; fi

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
    why="Permission denied"
    [ "$2" = 030 ] && why="Input/output error"
    expect_screen "zelview: $work/model/pack: $why" "$1: which directory and why"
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

# The test hook ZELVIEW_READY (every wait here uses it): a regular file gets a numbered
# line for each wait for a key, and a FIFO nobody reads, or a directory, never holds
# the run up.
: >"$work/ready.txt"
start xterm-256color truecolor env ZELVIEW_READY="$work/ready.txt" "$zelview" SIXTY.ZEL
expect_row 25 "F1-Help" "hook in a file: viewer up"
keys Down
expect_row 1 "Line 2" "hook in a file: Down"
keys Escape
expect_exit 0 "hook in a file: Esc"
if [ "$(head -2 "$work/ready.txt")" = $'ready 1\nready 2' ]; then ok; else bad "hook in a file: $(head -3 "$work/ready.txt")"; fi
mkfifo "$work/unread"
for hook in "$work/unread" "$work"; do
  start xterm-256color truecolor env ZELVIEW_READY="$hook" "$zelview" SIXTY.ZEL
  expect_row 25 "F1-Help" "hook $hook: viewer up"
  keys Down
  expect_row 1 "Line 2" "hook $hook: Down"
  keys Escape
  expect_exit 0 "hook $hook: Esc"
done
finish
