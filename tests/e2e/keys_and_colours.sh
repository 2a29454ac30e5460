#!/usr/bin/env bash
# End-to-end, keys and colours: keys typed ahead during the exit effects reach the shell,
# Ctrl-C in the viewer, no terminal; a 16-colour terminal and a directory change against
# the model.
#
#   keys_and_colours.sh ZELVIEW PACKDIR MODEL_DUMP FAULT_SHIM
. "$(dirname "$0")/lib.sh"

normal_screen() { [ "$(tmux -L "$sock" display-message -p -t e2e '#{alternate_on}')" = 0 ]; }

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
  settle normal_screen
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
finish
