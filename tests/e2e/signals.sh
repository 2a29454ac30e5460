#!/usr/bin/env bash
# End-to-end, the signals: every signal whose default ends the process gives the
# terminal back first and ends with the signal's own status, also while every write to
# the terminal meets EAGAIN.
#
#   signals.sh ZELVIEW PACKDIR MODEL_DUMP FAULT_SHIM
. "$(dirname "$0")/lib.sh"

# Esc from the lister and the viewer is tried in the other scripts; these end the run
# any other way: every signal whose default ends the process gives the terminal back
# first, then ends with the signal's own status.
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

finish
