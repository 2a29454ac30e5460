# zv: run zelview, then change to the directory its lister ended in. Source this file
# from your shell's start-up file (". /usr/share/zelview/zv.sh") and run zv for zelview.
zv() {
  local last; last=$(mktemp) || return
  local status; ZELVIEW_LASTDIR="$last" zelview "$@"; status=$?
  [ -s "$last" ] && cd -- "$(cat -- "$last")"
  rm -f -- "$last"
  return "$status"
}
