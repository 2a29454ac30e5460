#!/usr/bin/env bash
# Holds the tree to the README's design drawing: each folder includes only the folders
# below it, no screen names a key or a control character by its number, and the
# environment is read only in platform/ and the front ends.
#   design_check.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: design_check.sh SOURCE_DIR}"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# folder: the folders it may include besides itself
allowed() {
  case $1 in
    shell) echo "lister viewer infopage dialogs screen platform" ;;
    lister) echo "viewer infopage dialogs screen platform" ;;
    viewer) echo "dialogs screen platform" ;;
    infopage | dialogs) echo "screen platform" ;;
    screen) echo "platform" ;;
    platform) echo "" ;;
    # A front end may use another's pure units (the page shares the window's key map
    # and scaling).
    frontends/web) echo "platform frontends/window" ;;
    frontends/*) echo "platform frontends/window frontends/term" ;;
  esac
}

for dir in shell lister viewer infopage dialogs screen platform frontends/*/; do
  dir=${dir%/}
  ok=" $dir $(allowed "$dir") "
  while IFS= read -r line; do
    file=${line%%:*}
    target=${line#*#include \"}
    target=${target%\"*}
    case $target in
      frontends/*) folder=$(echo "$target" | cut -d/ -f1-2) ;;
      */*) folder=${target%%/*} ;;
      *) continue ;;
    esac
    case $ok in
      *" $folder "*) ;;
      *) fail "$file includes $target: $dir may include only $(allowed "$dir")" ;;
    esac
  done < <(grep -HE '^#include "' "$dir"/*.cpp "$dir"/*.h 2>/dev/null)
done

if found=$(grep -rEn 'case [0-9]+:' shell lister viewer dialogs infopage screen); then
  fail "bare numbers as case labels (use the names of platform/scancodes.h):"$'\n'"$found"
fi
if found=$(grep -rn 'getenv' shell lister viewer dialogs infopage screen tools); then
  fail "the environment read outside platform/ and frontends/:"$'\n'"$found"
fi

[ $failed -eq 0 ] && echo "design check: the tree matches the README's drawing"
exit $failed
