#!/usr/bin/env bash
# The tables that appear in more than one place agree with each other and with the
# program, so that none can drift from the others:
# - the sites of the run-time failure report ("Runtime error 002 at 1000:0001."): the Site
#   constants of platform/pc.h, the table of doc/design.md and the manual's list;
# - the keys of each screen: the README's table, the manual's KEYS section and
#   `zelview --help` (shell/usage.cpp);
# - the environment: the variables the program reads, the manual's ENVIRONMENT section,
#   `--help` and the window's settings table in doc/design.md;
# - the exit statuses: the manual's EXIT STATUS section, `--help` and the table of ways
#   out in doc/design.md.
#   doc_tables.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: doc_tables.sh SOURCE_DIR}"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
same() {  # same WHAT LEFT-NAME LEFT RIGHT-NAME RIGHT
  if [ "$3" != "$5" ]; then
    fail "$1: $2 and $4 differ (< $2, > $4)"
    diff <(echo "$3") <(echo "$5") | sed 's/^/  /'
  fi
}
manual=doc/zelview.1
# The text of --help, as shell/usage.cpp holds it.
help=$(sed -n '/R"(usage:/,/^)";/p' shell/usage.cpp)
[ -n "$help" ] || fail "no --help text found in shell/usage.cpp"
# The manual's section NAME, up to the next .SH.
section() { awk -v h=".SH $1" '$0 == h {on = 1; next} /^\.SH / {on = 0} on' "$manual"; }

# --- Run-time sites.
# "inline constexpr uint32_t SiteOpenText = 0x10000001;" is site 1000:0001.
program=$(sed -nE 's/^inline constexpr uint32_t Site[A-Za-z]+ = 0x([0-9A-Fa-f]{4})([0-9A-Fa-f]{4});.*/\1:\2/p' \
  platform/pc.h | tr a-f A-F | sort)
# doc/design.md's rows: "| 1000:0001 | opening a text file |".
design=$(sed -nE 's/^\| ([0-9A-F]{4}:[0-9A-F]{4}) \| (.*) \|$/\1 \2/p' doc/design.md | sort)
# The manual's entries: ".B 1000:0001", then the words, ended by ";" or ".".
sites=$(sed -nE '/^\.B [0-9A-F]{4}:[0-9A-F]{4}$/{N;s/^\.B ([^\n]*)\n(.*)[;.]$/\1 \2/p}' "$manual" | sort)
[ -n "$program" ] || fail "no Site constants found in platform/pc.h"
same "run-time sites" "platform/pc.h" "$program" "doc/design.md" "$(cut -d' ' -f1 <<<"$design")"
same "run-time sites" "doc/design.md" "$design" "the manual" "$sites"

# --- Keys, as "SCREEN KEY" lines.
# The README's table: "| lister | Up, Down | ... |", a blank first cell continuing the
# screen above.
readme_keys=$(awk -F' \\| ' '
  /^\| Where \| Key \| Does \|$/ {on = 1; next}
  on && !/^\|/ {exit}
  on && /^\|---/ {next}
  on {
    where = $1; sub(/^\| */, "", where); if (where != "") screen = where
    n = split($2, keys, /, /)
    for (i = 1; i <= n; i++) print screen " " keys[i]
  }' README.md | sort)
[ -n "$readme_keys" ] || fail "no keys table found in the README"
# The manual's KEYS section: ".SS The lister", then ".TP" and ".B M" or ".BR Up \", \" Down".
manual_keys=$(section KEYS | awk '
  /^\.SS / {
    s = substr($0, 5); gsub(/^The /, "", s); s = tolower(s)
    screen = (s == "lister" || s == "viewer" || s == "information page" || s == "everywhere") ? s : ""
    next
  }
  /^\.TP$/ {tag = 1; next}
  tag && screen != "" {
    line = $0; sub(/^\.BR? /, "", line); gsub(/\\-/, "-", line); gsub(/"/, "", line)
    n = split(line, keys, / *, */)
    for (i = 1; i <= n; i++) if (keys[i] != "") print screen " " keys[i]
  }
  {tag = 0}' | sort)
same "keys" "the README" "$readme_keys" "the manual" "$manual_keys"
# --help: each screen's lines, from its name up to the next screen's; every key of the
# README's row for the screen is named there as a word.
help_screen() {  # help_screen NAME: the text of that screen's lines in --help
  awk -v name="$1" '
    /^Keys$/ {keys = 1; next}
    keys && /^[^ ]/ {exit}
    keys && /^  [a-z]/ {on = (substr($0, 3, length(name)) == name); if (on) sub("^  " name, "")}
    keys && on' <<<"$help" | tr '\n' ' '
}
while read -r line; do
  key=${line##* }
  screen=${line% *}
  name=$screen
  [ "$screen" = "information page" ] && name="info page"
  text=$(help_screen "$name")
  [ -n "$text" ] || { fail "keys: --help has no line for the $screen"; continue; }
  grep -qE "(^|[ ,;])$key([ ,;]|$)" <<<"$text" || fail "keys: --help does not name $key for the $screen"
done <<<"$readme_keys"

# --- The environment.
# The variables of zelview's own the program reads.
# (getenv("ZELVIEW_MEMORY"), or a name kept as "ZELVIEW_SCALE" to be read).
program_vars=$(grep -rhoE '"ZELVIEW_[A-Z_]+"' platform frontends shell lister viewer infopage dialogs screen |
  tr -d '"' | sort -u)
manual_vars=$(section ENVIRONMENT | awk '/^\.TP$/ {tag = 1; next} tag {print} {tag = 0}' |
  sed -E 's/^\.BR? //; s/"[^"]*"/ /g' | tr ' ' '\n' | grep -E '^[A-Z][A-Z_]+$' | sort -u)
same "environment" "the program's getenv" "$program_vars" "the manual's ZELVIEW_ variables" \
  "$(grep '^ZELVIEW_' <<<"$manual_vars")"
help_vars=$(awk '/^Environment$/ {on = 1; next} on && /^[^ ]/ {exit} on' <<<"$help" |
  grep -oE '\b([A-Z]+_[A-Z_]+|TERM|COLORTERM)\b' | sort -u)
[ -n "$help_vars" ] || fail "environment: no Environment section in --help"
for v in $help_vars; do
  grep -qx "$v" <<<"$manual_vars" || fail "environment: --help names $v, the manual's ENVIRONMENT does not"
done
design_vars=$(sed -nE 's/^\| `([A-Z][A-Z_]+)` \|.*/\1/p' doc/design.md | sort -u)
[ -n "$design_vars" ] || fail "environment: no settings table in doc/design.md"
for v in $design_vars; do
  grep -qx "$v" <<<"$manual_vars" || fail "environment: doc/design.md names $v, the manual's ENVIRONMENT does not"
done

# --- Exit statuses: the single statuses each place gives (the run-time codes aside).
# The manual's are the tags before its first paragraph (the run-time codes follow).
manual_statuses=$(section 'EXIT STATUS' | awk '/^\.PP$/ {exit} /^\.TP$/ {tag = 1; next} tag {print} {tag = 0}' |
  sed -E 's/^\.B //' | tr ',' '\n' | tr -d ' ' | grep -E '^[0-9]+$' | sort -un)
help_statuses=$(awk '/^Exit status$/ {on = 1; next} on && /^[^ ]/ {exit} on && /^  [0-9]/ && !/^  [0-9]+-/' <<<"$help" |
  sed -E 's/^  ([0-9, ]*[0-9]).*/\1/' | tr ',' '\n' | tr -d ' ' | grep -E '^[0-9]+$' | sort -un)
design_statuses=$(awk '/^  \| Way out \| Exit status \|$/ {on = 1; next} on && !/^  \|/ {exit} on' doc/design.md |
  sed -E 's/.*\| ([^|]*) \|$/\1/' | tr ',' '\n' | tr -d ' ' | grep -E '^[0-9]+$' | sort -un)
[ -n "$manual_statuses" ] || fail "exit statuses: none found in the manual"
same "exit statuses" "the manual" "$manual_statuses" "--help" "$help_statuses"
same "exit statuses" "the manual" "$manual_statuses" "doc/design.md" "$design_statuses"

if [ "$failed" -eq 0 ]; then
  echo "run-time sites: $(wc -l <<<"$program") in the program, doc/design.md and the manual alike"
  echo "keys: $(wc -l <<<"$readme_keys") in the README, the manual and --help alike"
  echo "environment: $(wc -l <<<"$program_vars") ZELVIEW_ variables read, all in the manual;" \
    "--help's and doc/design.md's in it too"
  echo "exit statuses: $(tr '\n' ' ' <<<"$manual_statuses")in the manual, --help and doc/design.md alike"
fi
exit "$failed"
