#!/usr/bin/env bash
# End-to-end, bad input (the cheap cases; the whole table is in doc/design.md): every byte,
# no line ends, byte 26, hostile links and names, a FIFO, /dev/zero, a socket, a file
# whose reads hang, the user's own terminal as the file, a directory as the file,
# standard output not a terminal; the loader's faults (too little address space, no
# helper threads, memory refused to a helper, lines then a hole, a file growing as it
# loads) and a file cut short, replaced or unreadable while it is viewed.
#
#   bad_input.sh ZELVIEW PACKDIR MODEL_DUMP FAULT_SHIM
. "$(dirname "$0")/lib.sh"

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
    if patience=1 wait_for "[exit 255]"; then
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

# A *.ZEL leading to the user's own terminal (a link to /dev/tty chosen in the lister,
# the terminal as /proc/self/fd/0 on the command line): refused as a busy device and
# never read, so no key of the user's is taken for the file's text and the run ends.
mkdir -p "$work/trap"
ln -s /dev/tty "$work/trap/TRAP.ZEL"
here=$work/trap start xterm-256color truecolor "$zelview"
expect_screen "TRAP.ZEL" "a link to the terminal: listed"
keys Down Enter
expect_screen "Runtime error 005 at 1000:0001." "a link to the terminal: report"
expect_screen "zelview: $work/trap/TRAP.ZEL: Device or resource busy" "a link to the terminal: what and why"
expect_exit 5 "a link to the terminal chosen in the lister"
start xterm-256color truecolor "$zelview" /proc/self/fd/0
expect_screen "zelview: /proc/self/fd/0: Device or resource busy" "the terminal named: refused"
expect_exit 5 "the terminal named on the command line"

# A directory named as the file: "File not found", not a hang.
start xterm-256color truecolor "$zelview" bad
expect_screen "File not found : 'bad'" "a directory as the file"
expect_exit 255 "a directory as the file"

# Standard output not a terminal: one line on the terminal, status 1.
start xterm-256color truecolor sh -c "exec \"\$0\" SIXTY.ZEL > out.txt" "$zelview"
expect_screen "zelview" "stdout not a terminal: the message"
expect_exit 1 "stdout not a terminal"

# The loader's faults, and a file that changes while it is viewed.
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
finish
