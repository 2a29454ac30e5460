#!/usr/bin/env bash
# End-to-end, sizes and resizes: a larger terminal, one too small and then enlarged,
# keys typed under the notice, a tiny one, and a resize in every screen, each picture
# compared with the model.
#
#   sizes.sh ZELVIEW PACKDIR MODEL_DUMP FAULT_SHIM
. "$(dirname "$0")/lib.sh"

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

finish
