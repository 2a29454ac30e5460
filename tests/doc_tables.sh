#!/usr/bin/env bash
# The tables that the README and the manual page both give agree with each other and
# with the program: the sites of the run-time failure report ("Runtime error 002 at
# 1000:0001."), whose list is the Site constants of platform/pc.h and whose words are
# the README's.
#   doc_tables.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: doc_tables.sh SOURCE_DIR}"
failed=0

# "inline constexpr uint32_t SiteOpenText = 0x10000001;" is site 1000:0001.
program=$(sed -nE 's/^inline constexpr uint32_t Site[A-Za-z]+ = 0x([0-9A-Fa-f]{4})([0-9A-Fa-f]{4});.*/\1:\2/p' \
  platform/pc.h | tr a-f A-F | sort)
# The README's rows: "| 1000:0001 | opening a text file |".
readme=$(sed -nE 's/^\| ([0-9A-F]{4}:[0-9A-F]{4}) \| (.*) \|$/\1 \2/p' README.md | sort)
# The manual's entries: ".B 1000:0001", then the words, ended by ";" or ".".
manual=$(sed -nE '/^\.B [0-9A-F]{4}:[0-9A-F]{4}$/{N;s/^\.B ([^\n]*)\n(.*)[;.]$/\1 \2/p}' doc/zelview.1 | sort)

if [ -z "$program" ]; then
  echo "FAIL: no Site constants found in platform/pc.h"
  failed=1
fi
if [ "$(cut -d' ' -f1 <<<"$readme")" != "$program" ]; then
  echo "FAIL: the README's run-time sites are not the program's"
  diff <(echo "$program") <(cut -d' ' -f1 <<<"$readme") | sed 's/^/  /'
  failed=1
fi
if [ "$manual" != "$readme" ]; then
  echo "FAIL: the manual's run-time sites differ from the README's (< README, > manual)"
  diff <(echo "$readme") <(echo "$manual") | sed 's/^/  /'
  failed=1
fi
[ "$failed" -eq 0 ] && echo "run-time sites: $(wc -l <<<"$program") in the program, the README and the manual alike"
exit "$failed"
