#!/usr/bin/env bash
# The installed program, as a user or Debian would get it:
#
#   install_test.sh lint PAGE
#       groff and mandoc find nothing to warn about in the manual page.
#   install_test.sh destdir BUILD SOURCE window|nowindow
#       `cmake --install BUILD --prefix /usr` into a DESTDIR under BUILD: every file in
#       its place and nowhere else, the page compressed and rendered, and the installed
#       zelview run on a missing file and without a terminal.
#   install_test.sh package BUILD SOURCE window|nowindow [VERSION]
#       `cpack -G DEB` into a folder under BUILD: the package's name, version, section,
#       Depends line, contents and owners. With ZEL_PACKAGE_INSTALL=1, as root, it is
#       also installed with apt-get, run, and removed again.
#
# Nothing here needs a terminal or a display, and every scratch folder is removed.
set -euo pipefail

checks=0
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
ok() {
  checks=$((checks + 1))
  echo "ok: $*"
}
need() {  # need COMMAND PACKAGE
  command -v "$1" >/dev/null || fail "$1 is not installed (Debian package $2)"
}

scratch=""
manifest=""              # the build's install_manifest.txt
manifest_kept=false      # ... which was there before and is kept in the scratch folder
package_installed=false  # the package is installed on this machine by this test
cleanup() {
  if $package_installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q zelview >/dev/null 2>&1 || true
  fi
  if [ -n "$manifest" ]; then
    if $manifest_kept; then cp -p -- "$scratch/manifest" "$manifest"; else rm -f -- "$manifest"; fi
  fi
  if [ -n "$scratch" ]; then rm -rf -- "$scratch"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Also puts back the build's install_manifest.txt as it was when the test ends:
# cmake --install and cpack rewrite it, and it must go on naming what a real install of
# this build put where.
make_scratch() {  # make_scratch BUILD NAME
  scratch=$(mktemp -d "$1/$2.XXXXXX")
  manifest=$1/install_manifest.txt
  if [ -f "$manifest" ]; then
    cp -p -- "$manifest" "$scratch/manifest"
    manifest_kept=true
  fi
}

# Runs a command in the scratch folder with no terminal (no standard input, the output
# in run.out and run.err), bounded in time so that a program that waits cannot hold the
# test; its exit status is left in status.
status=0
run_program() {  # run_program COMMAND WORDS...
  status=0
  (cd "$scratch" && env -u ZELVIEW_LASTDIR timeout 30 "$@" </dev/null >"$scratch/run.out" \
    2>"$scratch/run.err") || status=$?
  [ "$status" -ne 124 ] || fail "$* did not end within 30 s"
}

# A missing file ends the run with the banner and "File not found" before any screen
# is taken.
check_missing_file() {  # check_missing_file [ENV...] PROGRAM
  local program=${*: -1}
  run_program "$@" no-such-file.zel
  [ "$status" -eq 255 ] || fail "$program on a missing file ended with $status, not 255"
  grep -qF "File not found : 'no-such-file.zel'" "$scratch/run.out" "$scratch/run.err" ||
    fail "$program on a missing file did not say \"File not found\"; it printed:
$(cat "$scratch/run.out" "$scratch/run.err")"
  ok "$program on a missing file: status 255, \"File not found\""
}

# The two ways out that need neither a terminal nor a window.
check_runs() {  # check_runs PROGRAM
  local program=$1
  check_missing_file "$program"
  run_program "$program"
  [ "$status" -eq 1 ] || fail "$program without a terminal ended with $status, not 1"
  [ ! -s "$scratch/run.out" ] || fail "$program without a terminal wrote to standard output:
$(cat "$scratch/run.out")"
  [ "$(wc -l <"$scratch/run.err")" -eq 1 ] || fail "$program without a terminal did not print \
one line on standard error; it printed:
$(cat "$scratch/run.err")"
  ok "$program without a terminal: status 1, one line: $(cat "$scratch/run.err")"
}

# The window opens nowhere without a display; it says so in one line.
check_window_runs() {  # check_window_runs PROGRAM
  local program=$1
  local nowhere=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
  check_missing_file "${nowhere[@]}" "$program"
  run_program "${nowhere[@]}" "$program"
  [ "$status" -eq 1 ] || fail "$program without a display ended with $status, not 1"
  [ "$(wc -l <"$scratch/run.err")" -eq 1 ] || fail "$program without a display did not print \
one line on standard error; it printed:
$(cat "$scratch/run.err")"
  ok "$program without a display: status 1, one line: $(cat "$scratch/run.err")"
}

# The files an install puts in place, relative to the root.
installed_files() {  # installed_files window|nowindow
  local files="usr/bin/zelview usr/share/man/man1/zelview.1.gz usr/share/zelview/zv.sh"
  files+=" usr/share/doc/zelview/README.md usr/share/doc/zelview/examples/ZELVIEW.ART"
  if [ "$1" = window ]; then
    files+=" usr/bin/zelview-window usr/share/man/man1/zelview-window.1.gz"
  fi
  echo "$files"
}

# The page as a reader sees it. man-db's sandbox cannot start in some containers, and
# the text must not depend on the reader's terminal.
render_page() {  # render_page PAGE.gz
  if command -v man >/dev/null; then
    MAN_DISABLE_SECCOMP=1 MANWIDTH=80 MANPAGER=cat man -l "$1" 2>&1
  else
    zcat -- "$1" | groff -man -Tutf8 -P-cbou 2>&1
  fi
}

check_page_renders() {  # check_page_renders PAGE.gz
  local text
  text=$(render_page "$1") || fail "the page $1 did not render: $text"
  for heading in NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT FILES "EXIT STATUS"; do
    grep -q "^$heading" <<<"$text" || fail "the rendered page $1 has no $heading section"
  done
  grep -q "zelview-window" <<<"$text" || fail "the rendered page $1 does not name zelview-window"
  ok "the page $1 renders"
}

# Runs a linter that must print nothing and succeed.
quiet() {  # quiet COMMAND...
  local out
  status=0
  out=$("$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    fail "$* (status $status):
$out"
  fi
  ok "$*: nothing to say"
}

lint() {
  local page=$1
  [ -f "$page" ] || fail "no manual page at $page"
  need groff groff-base
  need mandoc mandoc
  quiet groff -ww -z -man "$page"
  quiet mandoc -T lint "$page"
}

destdir() {
  local build=$1 source=$2 window=$3
  make_scratch "$build" install-test
  local root=$scratch/root
  DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed:
$(cat "$scratch/install.log")"
  # Every file went under DESTDIR, below the prefix.
  local listed outside
  listed=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$scratch/install.log")
  [ -n "$listed" ] || fail "cmake --install named no file it installed:
$(cat "$scratch/install.log")"
  outside=$(grep -v "^$root/usr/" <<<"$listed" || true)
  [ -z "$outside" ] || fail "files installed outside DESTDIR/usr:
$outside"

  local files
  read -r -a files <<<"$(installed_files "$window")"
  for f in "${files[@]}"; do
    [ -f "$root/$f" ] || fail "cmake --install did not install /$f"
  done
  [ -x "$root/usr/bin/zelview" ] || fail "/usr/bin/zelview is not executable"
  ok "installed: ${files[*]}"

  # The page is the source page, compressed without a name or a time in it.
  local page=$root/usr/share/man/man1/zelview.1.gz
  zcat -- "$page" | cmp -s - "$source/doc/zelview.1" ||
    fail "the installed page is not doc/zelview.1"
  [ "$(od -An -tx1 -j3 -N5 "$page" | tr -d ' \n')" = 0000000000 ] ||
    fail "the installed page was compressed with a name or a time stamp (use gzip -n)"
  ok "the installed page is doc/zelview.1, compressed with gzip -n"
  if [ "$window" = window ]; then
    [ "$(zcat -- "$root/usr/share/man/man1/zelview-window.1.gz")" = ".so man1/zelview.1" ] ||
      fail "zelview-window.1.gz does not point at man1/zelview.1"
    ok "zelview-window.1.gz points at man1/zelview.1"
  fi
  check_page_renders "$page"

  bash -n "$root/usr/share/zelview/zv.sh" || fail "zv.sh is not valid shell"
  # shellcheck source=/dev/null
  (. "$root/usr/share/zelview/zv.sh" && declare -F zv >/dev/null) ||
    fail "sourcing zv.sh does not define the function zv"
  ok "zv.sh defines zv"

  check_runs "$root/usr/bin/zelview"
  if [ "$window" = window ]; then check_window_runs "$root/usr/bin/zelview-window"; fi
  # The example a pack's author starts from is one the installed program takes.
  "$root/usr/bin/zelview" --check-art "$root/usr/share/doc/zelview/examples/ZELVIEW.ART" \
    >"$scratch/run.out" 2>&1 || fail "the installed example ZELVIEW.ART: $(cat "$scratch/run.out")"
  ok "the installed example ZELVIEW.ART passes --check-art"
  echo "install_destdir: $checks checks passed"
}

# Whether the Depends line names the package (with or without a version).
depends_on() {  # depends_on DEPENDS PACKAGE
  tr ',|' '\n' <<<"$1" | sed 's/^ *//; s/ .*//' | grep -qx "$2"
}

install_package() {  # install_package DEB WINDOW
  local deb=$1 window=$2
  if dpkg-query -W -f='${Status}' zelview 2>/dev/null | grep -q "install ok installed"; then
    fail "a zelview package is already installed on this machine; remove it first"
  fi
  need apt-get apt
  package_installed=true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$scratch/apt.log" 2>&1 ||
    fail "apt-get install $deb failed:
$(cat "$scratch/apt.log")"
  ok "apt-get installed $(basename "$deb")"

  [ "$(command -v zelview)" = /usr/bin/zelview ] ||
    fail "zelview is found as '$(command -v zelview || true)', not /usr/bin/zelview"
  ok "command -v zelview: /usr/bin/zelview"
  if command -v man >/dev/null; then
    local where
    where=$(MAN_DISABLE_SECCOMP=1 man -w zelview 2>&1) || fail "man -w zelview: $where"
    [ "$where" = /usr/share/man/man1/zelview.1.gz ] ||
      fail "man -w zelview finds '$where', not /usr/share/man/man1/zelview.1.gz"
    ok "man -w zelview: $where"
    if [ "$window" = window ]; then
      MAN_DISABLE_SECCOMP=1 MANWIDTH=80 MANPAGER=cat man zelview-window 2>&1 |
        grep -q "^EXIT STATUS" || fail "man zelview-window does not show the page"
      ok "man zelview-window shows the page"
    fi
  else
    [ -f /usr/share/man/man1/zelview.1.gz ] || fail "no /usr/share/man/man1/zelview.1.gz"
    ok "/usr/share/man/man1/zelview.1.gz is there (man-db is not installed)"
  fi
  check_page_renders /usr/share/man/man1/zelview.1.gz
  check_runs /usr/bin/zelview
  if [ "$window" = window ]; then check_window_runs /usr/bin/zelview-window; fi

  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q zelview >"$scratch/apt.log" 2>&1 ||
    fail "apt-get purge zelview failed:
$(cat "$scratch/apt.log")"
  package_installed=false
  for f in /usr/bin/zelview /usr/bin/zelview-window /usr/share/man/man1/zelview.1.gz \
    /usr/share/zelview/zv.sh; do
    [ ! -e "$f" ] || fail "$f is still there after apt-get purge zelview"
  done
  ok "apt-get purged zelview; its files are gone"
}

package() {
  local build=$1 source=$2 window=$3 version=${4:-}
  [ -n "$version" ] || version=1.0.0
  need cpack cmake
  need dpkg-deb dpkg
  need dpkg-shlibdeps dpkg-dev
  need file file
  make_scratch "$build" package-test
  (cd "$build" && cpack -G DEB -B "$scratch/deb") >"$scratch/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed:
$(cat "$scratch/cpack.log")"
  local arch debs
  arch=$(dpkg --print-architecture)
  debs=("$scratch"/deb/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single .deb file: ${debs[*]}"
  fi
  local deb=${debs[0]}
  [ "$(basename "$deb")" = "zelview_${version}_${arch}.deb" ] ||
    fail "the package is named $(basename "$deb"), not zelview_${version}_${arch}.deb"
  ok "cpack made $(basename "$deb")"

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = zelview ] || fail "Package is '$(field Package)', not zelview"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
  [ "$(field Section)" = text ] || fail "Section is '$(field Section)', not text"
  [ -n "$(field Maintainer)" ] || fail "the package has no Maintainer"
  [ -n "$(field Description)" ] || fail "the package has no Description"
  local long
  long=$(field Description | awk 'length > 80')
  [ -z "$long" ] || fail "Description lines longer than 80 characters:
$long"
  ok "Package zelview, Version $version, Section text, Maintainer $(field Maintainer)"

  local depends wanted=(libc6 libtinfo6)
  depends=$(field Depends)
  if [ "$window" = window ]; then wanted+=(console-data libsdl2-2.0-0); fi
  for p in "${wanted[@]}"; do
    depends_on "$depends" "$p" || fail "Depends does not list $p: '$depends'"
  done
  # Only the window needs the font.
  if [ "$window" != window ] && depends_on "$depends" console-data; then
    fail "Depends lists console-data, but the package holds no zelview-window: '$depends'"
  fi
  ok "Depends lists ${wanted[*]}"

  local contents
  contents=$(dpkg-deb -c "$deb")
  local files
  read -r -a files <<<"$(installed_files "$window")"
  files=("${files[@]/#/./}")  # as dpkg-deb -c names them
  for f in "${files[@]}"; do
    awk '{print $6}' <<<"$contents" | grep -qxF "$f" || fail "the package does not hold $f:
$contents"
  done
  ok "the package holds ${files[*]}"
  local owners
  owners=$(awk '$2 != "root/root"' <<<"$contents")
  [ -z "$owners" ] || fail "entries not owned by root/root:
$owners"
  ok "every entry is owned by root/root"

  # The executables are stripped.
  dpkg-deb -x "$deb" "$scratch/unpacked"
  for f in "${files[@]}"; do
    case $f in ./usr/bin/*)
      if LC_ALL=C readelf -S "$scratch/unpacked/$f" | grep -q '\.debug_info'; then
        fail "$f in the package is not stripped"
      fi
      ;;
    esac
  done
  ok "the executables are stripped"

  echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
  echo "Depends: $depends"

  if [ "${ZEL_PACKAGE_INSTALL:-}" = 1 ]; then
    if [ "$(id -u)" -eq 0 ]; then
      install_package "$deb" "$window"
    else
      echo "ZEL_PACKAGE_INSTALL=1, but installing the package needs root: not installed"
    fi
  fi
  echo "debian_package: $checks checks passed"
}

mode=${1:-}
[ $# -gt 0 ] && shift
case $mode in
  lint) lint "$@" ;;
  destdir) destdir "$@" ;;
  package) package "$@" ;;
  *) fail "usage: install_test.sh lint PAGE | destdir BUILD SOURCE window|nowindow |
  package BUILD SOURCE window|nowindow [VERSION]" ;;
esac
