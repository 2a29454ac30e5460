#!/usr/bin/env bash
# End-to-end, the screens and words once each: the dialogs, the lister on the sample
# pack, a pack's own screens, a faulty and a hostile one, a pack in code page 866 and
# --check-art, a file of escape sequences, the missing file, the wheel, a terminal that
# cannot place the cursor, a message to a file, --help.
#
#   screens.sh ZELVIEW PACKDIR MODEL_DUMP FAULT_SHIM
. "$(dirname "$0")/lib.sh"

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
bar_to EXTRAS 12
keys Enter
expect_screen "OUTTAKE.ZEL" "inside the subdirectory"
bar_to '..' 6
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
# A faulty line that holds escape sequences is said on the terminal in its safe form and
# does nothing to it: the title, the cursor, the normal screen and the colours stay.
mkdir -p "$work/hostileart"
printf 'screen ExitScreen\ntop 2\n[\033]2;owned\007\033[?25l\033[?1049h\033[31m]\n' > "$work/hostileart/ZELVIEW.ART"
start xterm-256color truecolor sh -c "cd hostileart && exec \"\$0\"" "$zelview"
expect_screen "WHAT IS A PACK" "hostile ZELVIEW.ART: zelview's own lister"
keys Escape
expect_exit 0 "hostile ZELVIEW.ART: Esc"
expect_screen "unknown layer [?]2;owned??[?25l?[?1049h?[31m]" "hostile ZELVIEW.ART: said safely"
if [ "$(tmux -L "$sock" display-message -p -t e2e '#{pane_title}')" = owned ]; then bad "hostile ZELVIEW.ART set the title"; else ok; fi
if screen_colours | grep -F '[exit 0]' | grep -qF $'\033[31m'; then bad "hostile ZELVIEW.ART left the colour red"; else ok; fi

# A pack written in code page 866 (examples/pack866, whose ZELVIEW.ART says so): its
# Cyrillic names in the lister, a file's text, a Cyrillic search found whatever the
# case, and a UTF-8 file decoded into 866. ZELVIEW_CODEPAGE wins over the pack's line;
# an unknown one is ignored with one line on standard error.
cp -r "$pack/../pack866" "$work/pack866"
start xterm-256color truecolor sh -c "cd pack866 && exec \"\$0\"" "$zelview"
expect_screen "ПРОЧТИ.ZEL" "866 pack: Cyrillic names in the lister"
expect_screen "МОРЕ.ZEL" "866 pack: every name"
bar_to 'МОРЕ.ZEL' 6
keys Enter
expect_screen "Утром море было тихим и серым." "866 pack: the viewer's text"
expect_screen "F1-помощь ▲▼-ход ESC-выход" "866 pack: its own status row in 866"
keys s
expect_screen "Search for:" "866 pack: search prompt"
keys "СТАРЫЙ МАЯК" Enter
expect_row 1 "Сторож говорит, что старый МАЯК" "866 pack: search found whatever the case"
keys Escape
bar_to 'ЗИМА.ZEL' 6
keys Enter
expect_screen "кириллица остаётся" "866 pack: a UTF-8 file decoded into 866"
expect_screen "которого в ней нет (?)" "866 pack: what 866 lacks is ?"
keys Escape Escape
expect_exit 0 "866 pack: Esc"
start xterm-256color truecolor sh -c "cd pack866 && ZELVIEW_CODEPAGE=437 exec \"\$0\" МОРЕ.ZEL" "$zelview"
expect_screen "ôΓα«¼ ¼«αÑ íδ½«" "866 pack with ZELVIEW_CODEPAGE=437: its bytes as 437 glyphs"
keys Escape
expect_exit 0 "866 pack, 437: Esc"
start xterm-256color truecolor sh -c "cd pack866 && ZELVIEW_CODEPAGE=999 exec \"\$0\" 2>../cp.txt" "$zelview"
expect_screen "МОРЕ.ZEL" "unknown ZELVIEW_CODEPAGE: the pack's 866"
keys Escape
expect_exit 0 "unknown ZELVIEW_CODEPAGE: Esc"
cpwant="zelview: ZELVIEW_CODEPAGE '999' is ignored: the code pages are 437, 737, 850, 852, 857, 865, 866"
if [ "$(cat "$work/cp.txt")" = "$cpwant" ]; then ok; else bad "unknown ZELVIEW_CODEPAGE: stderr is \"$(cat "$work/cp.txt")\""; fi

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

finish
