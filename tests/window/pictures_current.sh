#!/usr/bin/env bash
# The README's pictures are what the program draws now: they are drawn anew into a
# scratch folder and compared byte for byte with doc/pictures (./zel pictures redraws
# them after a change to the program's look).
#
#   pictures_current.sh PICTURES PACKDIR COMMITTED_DIR
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" "$2" "$work" >/dev/null
status=0
for shot in "$work"/*.png; do
  name=$(basename "$shot")
  if ! cmp -s "$shot" "$3/$name"; then
    echo "FAIL: doc/pictures/$name is not what the program draws now; run ./zel pictures"
    status=1
  fi
done
exit $status
