#!/usr/bin/env bash
# End-to-end, one terminal type and colour depth: the viewer's movement keys, the status
# row and its colours, Esc and the exit screen left behind; then the viewer and the
# lister, key by key, compared cell by cell with the headless model of the same run.
#
#   cell.sh ZELVIEW PACKDIR MODEL_DUMP FAULT_SHIM TERM [COLORTERM]
. "$(dirname "$0")/lib.sh"
term=$5
colorterm=${6:-}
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

finish
