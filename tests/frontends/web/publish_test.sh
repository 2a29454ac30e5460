#!/usr/bin/env bash
# ./zel web of a pack whose names are hard to carry: an accented name, a newline in a name
# and a link to nothing. The page is built, its PACK.ZIP holds every name (the link left
# out, and said so); a build that fails leaves no page behind, finished or half made.
# It runs last: it leaves build-web/ as the failed build leaves it.
#
#   publish_test.sh
set -uo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}

mkdir "$work/pack"
printf 'accented\r\n' >"$work/pack/CAFÉ.ZEL"
printf 'two lines\r\n' >"$work/pack/TWO"$'\n'"LINES.ZEL"
ln -s nowhere "$work/pack/GONE.ZEL"
"$repo/zel" web "$work/pack" >"$work/log" 2>&1
check "./zel web of hard names failed: $(tail -3 "$work/log")" test $? -eq 0
check "the page was not built" test -f "$repo/build-web/index.html"
names=$(python3 -c 'import sys, zipfile; print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))' \
  "$repo/build-web/PACK.ZIP" 2>&1)
check "the page's pack holds $names" test "$names" = "['CAFÉ.ZEL', 'TWO\\nLINES.ZEL']"
check "the link to nothing is not said to be left out" grep -q "left out.*GONE.ZEL.*a link to nothing" "$work/log"

"$repo/zel" web "$work/no-such-pack" >"$work/log" 2>&1
check "./zel web of a missing pack succeeded" test $? -ne 0
check "a failed build left a page" test ! -e "$repo/build-web" -a ! -e "$repo/build-web.new"

echo "web publish test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
