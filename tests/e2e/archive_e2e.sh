#!/usr/bin/env bash
# End-to-end on an archive: the real zelview in tmux on `zelview LOWTIDE.ZIP`, the sample
# pack as the build packs it. The lister opens inside the archive with the pack's own
# screens, an entry is viewed, ".." leads out to the directory that holds the archive and
# Enter on the archive goes back in; a damaged archive ends with its run-time failure
# and the terminal restored.
#
#   archive_e2e.sh ZELVIEW LOWTIDE.ZIP
set -uo pipefail

zelview=$(realpath "$1")
zip=$(realpath "$2")
work=$(mktemp -d)
sock="zelarc$$"
runs=0
trap 'for n in $(seq 0 "$runs"); do tmux -L "zelarc$$-$n" kill-server 2>/dev/null; done; rm -rf "$work"' EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() {
  failed=$((failed + 1))
  echo "FAIL: $1"
  screen | sed 's/^/  | /'
}
screen() { tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; }
keys() { tmux -L "$sock" send-keys -t e2e "$@"; }
wait_for() {
  for _ in $(seq 1 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}
expect_screen() { if wait_for "$1"; then ok; else bad "$2: no \"$1\" on the screen"; fi; }
expect_gone() {
  for _ in $(seq 1 100); do
    if ! screen | grep -qF -- "$1"; then ok; return; fi
    sleep 0.05
  done
  bad "$2: \"$1\" still on the screen"
}
start() {  # start WORD...: zelview on the words in the work directory
  # Each run has a server of its own: a new session on a server that is still going
  # down from the last run can be lost with it.
  tmux -L "$sock" kill-server 2>/dev/null
  runs=$((runs + 1))
  sock="zelarc$$-$runs"
  rm -f "$work/stty"
  local cmd
  printf -v cmd '%q ' "$zelview" "$@"
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "cd $(printf %q "$work"); export TERM=xterm-256color; $cmd; echo \"[exit \$?]\"; stty -a > $work/stty; exec sleep 600"
  tmux -L "$sock" set-option -t e2e status off >/dev/null
}
expect_exit() {  # expect_exit STATUS WHAT
  if wait_for "[exit $1]"; then ok; else bad "$2: no exit status $1"; fi
  for _ in $(seq 1 100); do [ -s "$work/stty" ] && break; sleep 0.05; done
  if grep -q -- ' icanon' "$work/stty" && grep -q -- ' echo ' "$work/stty"; then ok; else
    bad "$2: terminal not back in cooked mode"
  fi
  rm -f "$work/stty"
}

cp "$zip" "$work/LOWTIDE.ZIP"
echo "just text" > "$work/HERE.ZEL"

start LOWTIDE.ZIP
expect_screen "TIDES.ZEL" "the lister inside the archive"
expect_screen "vellum circle" "the pack's own lister screen, from inside the archive"
expect_gone "HERE.ZEL" "only the archive's entries"
keys Down Enter
expect_gone "pick one" "an entry of the archive is viewed"
keys Escape
expect_screen "pick one" "back in the lister"
# The mask to *.*, then ".." (the third entry) out of the archive.
keys m Delete Delete Delete Delete Delete '*.*' Enter
expect_screen "..           DIR" "the way out of the archive under *.*"
keys Down Down Enter
expect_screen "LOWTIDE.ZIP" "out of the archive: the directory that holds it"
expect_screen "HERE.ZEL" "the disk's own entries"
expect_gone "vellum circle" "zelview's own screens again on the disk"
keys Escape
expect_exit 0 "Esc after leaving the archive"

head -c 300 "$zip" > "$work/CUT.ZIP"
start CUT.ZIP
expect_screen "Runtime error 030 at 1000:0006." "a cut archive"
expect_exit 30 "a cut archive"

echo "archive e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
