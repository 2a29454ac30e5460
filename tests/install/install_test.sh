#!/usr/bin/env bash
# The installed program, as a user or Debian would get it:
#
#   install_test.sh lint PAGE
#       groff and mandoc find nothing to warn about in the manual page.
#   install_test.sh destdir BUILD SOURCE window|nowindow
#       `cmake --install BUILD --prefix /usr` into a DESTDIR under BUILD: every file in
#       its place and no other, the page made for the prefix, compressed and rendered
#       (also for a second prefix), the copyright file, the sample pack, and the
#       installed zelview run on a missing file and without a terminal.
#   install_test.sh package BUILD SOURCE window|nowindow [VERSION]
#       `cpack -G DEB` into a folder under BUILD: the two packages zelview and
#       zelview-window (one without the window), each one's name, version, section,
#       Depends line, contents, copyright file and owners. With ZEL_PACKAGE_INSTALL=1,
#       as root, zelview is installed with apt-get and run, then zelview-window, and
#       both are removed again.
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
manifests=""             # the build folder whose install_manifest*.txt are put back
package_installed=false  # packages are installed on this machine by this test
# apt-get waiting up to two minutes while another apt or dpkg holds its lock.
apt_get() {  # apt_get WORDS...
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -q "$@"
}
cleanup() {
  if $package_installed; then
    apt_get purge zelview-window zelview >/dev/null 2>&1 || true
  fi
  if [ -n "$manifests" ]; then
    rm -f -- "$manifests"/install_manifest*.txt
    cp -p -- "$scratch"/manifests/* "$manifests"/ 2>/dev/null || true
  fi
  if [ -n "$scratch" ]; then rm -rf -- "$scratch"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Also puts back the build's install_manifest.txt (and cpack's install_manifest_*.txt,
# one per package) as they were when the test ends: cmake --install and cpack rewrite
# them, and they must go on naming what a real install of this build put where.
make_scratch() {  # make_scratch BUILD NAME
  scratch=$(mktemp -d "$1/$2.XXXXXX")
  mkdir "$scratch/manifests"
  cp -p -- "$1"/install_manifest*.txt "$scratch/manifests/" 2>/dev/null || true
  manifests=$1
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

# The files (and links) of each package, relative to the root, one a line, sorted: the
# terminal viewer's, with the README, the documents of doc/ and bench/README.md and their
# pictures, and the whole sample pack as SOURCE
# holds them, and the window's. An install puts both in place.
terminal_files() {  # terminal_files SOURCE
  {
    printf '%s\n' usr/bin/zelview usr/share/man/man1/zelview.1.gz usr/share/zelview/zv.sh \
      usr/share/doc/zelview/README.md usr/share/doc/zelview/copyright
    (cd "$1/doc" && find pictures web-page.png -name '*.png' -type f | sed 's|^|usr/share/doc/zelview/doc/|')
    (cd "$1/doc" && find . -maxdepth 1 -name '*.md' -type f | sed 's|^\./|usr/share/doc/zelview/doc/|')
    echo usr/share/doc/zelview/bench/README.md
    (cd "$1/examples/pack" && find . -type f | sed 's|^\./|usr/share/doc/zelview/examples/lowtide/|')
  } | LC_ALL=C sort
}
window_files() {
  printf '%s\n' usr/bin/zelview-window usr/share/doc/zelview-window/copyright \
    usr/share/man/man1/zelview-window.1.gz
}
installed_files() {  # installed_files SOURCE window|nowindow
  {
    terminal_files "$1"
    if [ "$2" = window ]; then window_files; fi
  } | LC_ALL=C sort
}

# Every file and link under a folder, relative to it, one a line, sorted.
files_under() {  # files_under DIR
  (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

# A list of files is exactly the one wanted; else the test fails and says the difference.
same_files() {  # same_files WHAT WANTED GOT
  [ "$2" = "$3" ] || fail "$1 are not the ones wanted (< wanted, > there):
$(diff <(echo "$2") <(echo "$3") | grep '^[<>]')"
}

# The manual page as an install under PREFIX makes it: the installed folders it names are
# under PREFIX (the console font stays console-data's).
page_for() {  # page_for SOURCE PREFIX
  sed "s|@ZEL_DATA@|$2/share/zelview|g; s|@ZEL_EXAMPLES@|$2/share/doc/zelview/examples|g" \
    "$1/doc/zelview.1"
}

# The copyright file is in Debian's machine-readable format, with our licence as LICENSE
# has it (holder and text) for every file, and names the console font's GPL-2 as the
# font's, not ours.
check_copyright() {  # check_copyright FILE SOURCE
  local file=$1 source=$2
  [ -f "$file" ] || fail "no copyright file $file"
  [ "$(head -n 1 "$file")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "$file does not start with the machine-readable format's Format line"
  local bad
  bad=$(grep -nvE '^([A-Z][A-Za-z-]*:( .*)?| [^ ].*|)$' "$file" || true)
  [ -z "$bad" ] || fail "$file has lines that are neither a field nor its continuation:
$bad"
  # The header paragraph, then the paragraph of all files.
  local header files
  header=$(awk 'BEGIN { RS = "" } NR == 1' "$file")
  files=$(awk 'BEGIN { RS = "" } /^Files: \*\n/' "$file")
  grep -qx "Upstream-Name: zelview" <<<"$header" || fail "$file has no Upstream-Name: zelview"
  [ -n "$files" ] || fail "$file has no paragraph for Files: *"
  local holder
  holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
  grep -qxF "Copyright: $holder" <<<"$files" || fail "$file does not give LICENSE's holder, $holder"
  grep -qx "License: Expat" <<<"$files" || fail "$file does not license the files as Expat (MIT)"
  local text wanted
  text=$(sed -n '/^License: Expat$/,$ { /^ /p }' <<<"$files" | sed 's/^ //; s/^\.$//')
  wanted=$(sed '1,/^Copyright (c) /d' "$source/LICENSE" | sed '/./,$!d')
  [ "$text" = "$wanted" ] || fail "the licence text in $file is not LICENSE's:
$(diff <(echo "$wanted") <(echo "$text"))"
  # Continuation lines joined, so that a phrase may break anywhere.
  local comment
  comment=$(sed -n '/^Comment:/,/^[^ ]/p' <<<"$header" | tr '\n' ' ' | tr -s ' ')
  for phrase in "console-data" "GNU General Public License, version 2" \
    "/usr/share/common-licenses/GPL-2" "neither zelview nor zelview-window contains that font"; do
    grep -qF "$phrase" <<<"$comment" || fail "the Comment of $file does not say \"$phrase\""
  done
  ok "$file: machine-readable, Expat for our files as LICENSE says, the font's GPL-2 named"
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

# cmake --install BUILD --prefix PREFIX into the folder ROOT; every file it names is
# under ROOT/PREFIX.
install_into() {  # install_into BUILD ROOT PREFIX
  local log=$scratch/install.log
  DESTDIR=$2 cmake --install "$1" --prefix "$3" >"$log" 2>&1 || fail "cmake --install failed:
$(cat "$log")"
  local listed outside
  listed=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$log")
  [ -n "$listed" ] || fail "cmake --install named no file it installed:
$(cat "$log")"
  outside=$(grep -v "^$2$3/" <<<"$listed" || true)
  [ -z "$outside" ] || fail "files installed outside DESTDIR$3:
$outside"
}

destdir() {
  local build=$1 source=$2 window=$3
  make_scratch "$build" install-test
  local root=$scratch/root
  install_into "$build" "$root" /usr
  same_files "the installed files" "$(installed_files "$source" "$window" | sed 's|^usr/||')" \
    "$(files_under "$root/usr")"
  [ -x "$root/usr/bin/zelview" ] || fail "/usr/bin/zelview is not executable"
  ok "installed, and nothing else: $(installed_files "$source" "$window" | wc -l) files"

  # The page is the source page made for the prefix, compressed without a name or a time.
  local page=$root/usr/share/man/man1/zelview.1.gz
  zcat -- "$page" | cmp -s - <(page_for "$source" /usr) ||
    fail "the installed page is not doc/zelview.1 made for /usr:
$(diff <(page_for "$source" /usr) <(zcat -- "$page"))"
  ! zgrep -q '@ZEL_' "$page" || fail "the installed page has a name left unfilled"
  [ "$(od -An -tx1 -j3 -N5 "$page" | tr -d ' \n')" = 0000000000 ] ||
    fail "the installed page was compressed with a name or a time stamp (use gzip -n)"
  ok "the installed page is doc/zelview.1 made for /usr, compressed with gzip -n"
  check_page_renders "$page"
  if [ "$window" = window ]; then
    local link=$root/usr/share/man/man1/zelview-window.1.gz
    if [ ! -L "$link" ] || [ "$(readlink -- "$link")" != zelview.1.gz ]; then
      fail "zelview-window.1.gz is not a link to zelview.1.gz"
    fi
    # man -l follows the link from anywhere, and man finds it in the installed folder.
    check_page_renders "$link"
    local text
    text=$(cd / && MAN_DISABLE_SECCOMP=1 MANWIDTH=80 MANPAGER=cat man -M "$root/usr/share/man" \
      zelview-window 2>&1) || fail "man -M ROOT/usr/share/man zelview-window: $text"
    grep -q "^EXIT STATUS" <<<"$text" || fail "man -M ROOT/usr/share/man zelview-window does not \
show the page: $text"
    ok "zelview-window.1.gz links to zelview.1.gz; man -l and man -M show the page"
  fi

  # Another prefix: the page names the files where that install put them.
  install_into "$build" "$scratch/other" /opt/zelview
  zcat -- "$scratch/other/opt/zelview/share/man/man1/zelview.1.gz" |
    cmp -s - <(page_for "$source" /opt/zelview) ||
    fail "installed under /opt/zelview, the page is not doc/zelview.1 made for /opt/zelview"
  for f in share/zelview/zv.sh share/doc/zelview/examples/lowtide/ZELVIEW.ART; do
    zgrep -qF "/opt/zelview/$f" "$scratch/other/opt/zelview/share/man/man1/zelview.1.gz" ||
      fail "installed under /opt/zelview, the page does not name /opt/zelview/$f"
    [ -f "$scratch/other/opt/zelview/$f" ] || fail "the page names /opt/zelview/$f, not installed"
  done
  ok "installed under /opt/zelview, the page names the files there"

  check_copyright "$root/usr/share/doc/zelview/copyright" "$source"
  if [ "$window" = window ]; then
    cmp -s "$root/usr/share/doc/zelview/copyright" "$root/usr/share/doc/zelview-window/copyright" ||
      fail "zelview-window's copyright file is not zelview's"
    ok "zelview-window's copyright file is zelview's"
  fi

  bash -n "$root/usr/share/zelview/zv.sh" || fail "zv.sh is not valid shell"
  # shellcheck source=/dev/null
  (. "$root/usr/share/zelview/zv.sh" && declare -F zv >/dev/null) ||
    fail "sourcing zv.sh does not define the function zv"
  ok "zv.sh defines zv"

  # The sample pack, byte for byte.
  diff -r "$source/examples/pack" "$root/usr/share/doc/zelview/examples/lowtide" >/dev/null ||
    fail "/usr/share/doc/zelview/examples/lowtide is not examples/pack"
  ok "the sample pack is installed whole in /usr/share/doc/zelview/examples/lowtide"

  check_runs "$root/usr/bin/zelview"
  if [ "$window" = window ]; then check_window_runs "$root/usr/bin/zelview-window"; fi
  # The example a pack's author starts from is one the installed program takes.
  local art=$root/usr/share/doc/zelview/examples/lowtide/ZELVIEW.ART
  "$root/usr/bin/zelview" --check-art "$art" >"$scratch/run.out" 2>&1 ||
    fail "the installed example ZELVIEW.ART: $(cat "$scratch/run.out")"
  ok "the installed example ZELVIEW.ART passes --check-art"
  echo "install_destdir: $checks checks passed"
}

# Whether the Depends line names the package (with or without a version).
depends_on() {  # depends_on DEPENDS PACKAGE
  tr ',|' '\n' <<<"$1" | sed 's/^ *//; s/ .*//' | grep -qx "$2"
}

# Whether a package of that name is installed on this machine.
is_installed() {  # is_installed PACKAGE
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

apt_install() {  # apt_install DEB
  apt_get install "$1" >"$scratch/apt.log" 2>&1 ||
    fail "apt-get install $1 failed:
$(cat "$scratch/apt.log")"
  ok "apt-get installed $(basename "$1")"
}

# man finds the page of NAME where the package put it (man -w names the page a link
# leads to), and shows it.
check_man() {  # check_man NAME
  if command -v man >/dev/null; then
    local where
    where=$(MAN_DISABLE_SECCOMP=1 man -w "$1" 2>&1) || fail "man -w $1: $where"
    [ "$(realpath -- "$where")" = "$(realpath -- "/usr/share/man/man1/$1.1.gz")" ] ||
      fail "man -w $1 finds '$where', not /usr/share/man/man1/$1.1.gz"
    MAN_DISABLE_SECCOMP=1 MANWIDTH=80 MANPAGER=cat man "$1" 2>&1 | grep -q "^EXIT STATUS" ||
      fail "man $1 does not show the page"
    ok "man $1 shows /usr/share/man/man1/$1.1.gz"
  else
    [ -f "/usr/share/man/man1/$1.1.gz" ] || fail "no /usr/share/man/man1/$1.1.gz"
    ok "/usr/share/man/man1/$1.1.gz is there (man-db is not installed)"
  fi
}

# zelview first and alone (it needs nothing of the window's), then zelview-window; both
# run and have their page; then both are purged and leave nothing behind.
install_packages() {  # install_packages TERMINAL_DEB [WINDOW_DEB]
  local terminal=$1 window=${2:-}
  for p in zelview zelview-window; do
    if is_installed "$p"; then
      fail "the package $p is already installed on this machine; remove it first"
    fi
  done
  need apt-get apt
  package_installed=true
  apt_install "$terminal"
  [ "$(command -v zelview)" = /usr/bin/zelview ] ||
    fail "zelview is found as '$(command -v zelview || true)', not /usr/bin/zelview"
  ok "command -v zelview: /usr/bin/zelview"
  check_man zelview
  check_page_renders /usr/share/man/man1/zelview.1.gz
  check_runs /usr/bin/zelview
  [ -f /usr/share/doc/zelview/examples/lowtide/TIDES.ZEL ] ||
    fail "the sample pack is not in /usr/share/doc/zelview/examples/lowtide"
  ok "the sample pack is in /usr/share/doc/zelview/examples/lowtide"
  if [ -n "$window" ]; then
    [ ! -e /usr/bin/zelview-window ] || fail "zelview alone installed /usr/bin/zelview-window"
    apt_install "$window"
    check_man zelview-window
    check_window_runs /usr/bin/zelview-window
  fi

  apt_get purge zelview-window zelview >"$scratch/apt.log" 2>&1 ||
    fail "apt-get purge zelview-window zelview failed:
$(cat "$scratch/apt.log")"
  package_installed=false
  local left=()
  for p in zelview zelview-window; do
    if is_installed "$p"; then left+=("package $p"); fi
  done
  for f in /usr/bin/zelview /usr/bin/zelview-window /usr/share/man/man1/zelview.1.gz \
    /usr/share/man/man1/zelview-window.1.gz /usr/share/zelview /usr/share/doc/zelview \
    /usr/share/doc/zelview-window; do
    if [ -e "$f" ] || [ -L "$f" ]; then left+=("$f"); fi
  done
  [ ${#left[@]} -eq 0 ] || fail "still there after apt-get purge: ${left[*]}"
  ok "apt-get purged both packages; their files are gone"
}

# The control fields every package of ours has.
check_fields() {  # check_fields DEB NAME VERSION
  local deb=$1 name=$2 version=$3 arch
  arch=$(dpkg --print-architecture)
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = "$name" ] || fail "Package is '$(field Package)', not $name"
  [ "$(field Version)" = "$version" ] || fail "$name: Version is '$(field Version)', not $version"
  [ "$(field Architecture)" = "$arch" ] || fail "$name: Architecture is '$(field Architecture)'"
  [ "$(field Section)" = text ] || fail "$name: Section is '$(field Section)', not text"
  [ -n "$(field Maintainer)" ] || fail "$name has no Maintainer"
  [ -n "$(field Description)" ] || fail "$name has no Description"
  local long
  long=$(field Description | awk 'length > 80')
  [ -z "$long" ] || fail "$name: Description lines longer than 80 characters:
$long"
  ok "Package $name, Version $version, Section text, Maintainer $(field Maintainer)"
}

# The Depends line lists every package of WANTED and none of SHUNNED.
check_depends() {  # check_depends DEB "WANTED..." "SHUNNED..."
  local deb=$1 depends name
  depends=$(dpkg-deb -f "$deb" Depends)
  name=$(dpkg-deb -f "$deb" Package)
  for p in $2; do
    depends_on "$depends" "$p" || fail "$name: Depends does not list $p: '$depends'"
  done
  for p in $3; do
    ! depends_on "$depends" "$p" || fail "$name: Depends lists $p: '$depends'"
  done
  ok "$name: Depends lists $2${3:+, not $3}"
  echo "$name Depends: $depends"
}

# What the package holds: exactly FILES, every entry owned by root/root, the executables
# stripped, and the copyright file.
check_contents() {  # check_contents DEB FILES SOURCE
  local deb=$1 files=$2 source=$3 name contents
  name=$(dpkg-deb -f "$deb" Package)
  contents=$(dpkg-deb -c "$deb")
  local unpacked=$scratch/unpacked/$name
  mkdir -p "$unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  same_files "the files of $name" "$files" "$(files_under "$unpacked")"
  ok "$name holds its $(wc -l <<<"$files") files and no other"
  local owners
  owners=$(awk '$2 != "root/root"' <<<"$contents")
  [ -z "$owners" ] || fail "$name: entries not owned by root/root:
$owners"
  ok "$name: every entry is owned by root/root"
  while read -r f; do
    case $f in usr/bin/*)
      if LC_ALL=C readelf -S "$unpacked/$f" | grep -q '\.debug_info'; then
        fail "$f in $name is not stripped"
      fi
      ;;
    esac
  done <<<"$files"
  ok "$name: the executables are stripped"
  check_copyright "$unpacked/usr/share/doc/$name/copyright" "$source"
}

# The "`NAME` (about N KB)" of the README and of doc/design.md is the package's size to
# within a fifth.
check_readme_size() {  # check_readme_size DEB SOURCE
  local name size said doc
  name=$(dpkg-deb -f "$1" Package)
  size=$(stat -c %s "$1")
  echo "package: $(basename "$1"), $size bytes"
  for doc in README.md doc/design.md; do
    said=$(grep -o "\`$name\` (about [0-9]* KB)" "$2/$doc" | head -n 1 | tr -dc 0-9)
    [ -n "$said" ] || fail "$doc does not give $name's size as \"\`$name\` (about N KB)\""
    if [ $((size * 5)) -lt $((said * 4000)) ] || [ $((size * 5)) -gt $((said * 6000)) ]; then
      fail "$doc says $name is about $said KB; it is $size bytes"
    fi
    ok "$doc's size of $name, about $said KB, is right"
  done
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
  local arch
  arch=$(dpkg --print-architecture)
  local terminal=$scratch/deb/zelview_${version}_${arch}.deb
  local windowdeb=$scratch/deb/zelview-window_${version}_${arch}.deb
  local wanted
  wanted=$(basename "$terminal")
  if [ "$window" = window ]; then wanted+=$'\n'$(basename "$windowdeb"); fi
  same_files "the packages cpack made" "$(LC_ALL=C sort <<<"$wanted")" \
    "$(cd "$scratch/deb" && find . -maxdepth 1 -name '*.deb' | sed 's|^\./||' | LC_ALL=C sort)"
  ok "cpack made $(tr '\n' ' ' <<<"$wanted")"

  # The terminal viewer needs no font and no window library.
  check_fields "$terminal" zelview "$version"
  check_depends "$terminal" "libc6 libtinfo6 libarchive13" "console-data libsdl2-2.0-0 zelview-window"
  check_contents "$terminal" "$(terminal_files "$source")" "$source"
  check_readme_size "$terminal" "$source"
  if [ "$window" = window ]; then
    check_fields "$windowdeb" zelview-window "$version"
    check_depends "$windowdeb" "zelview console-data libsdl2-2.0-0 libc6" ""
    local exact
    exact=$(dpkg-deb -f "$windowdeb" Depends | tr ',' '\n' | sed 's/^ *//' | grep '^zelview ' || true)
    [ "$exact" = "zelview (= $version)" ] ||
      fail "zelview-window does not depend on zelview (= $version) but on '$exact'"
    ok "zelview-window depends on zelview (= $version)"
    check_contents "$windowdeb" "$(window_files)" "$source"
    # Its page is a link to zelview's, which the package it depends on holds.
    [ "$(readlink -- "$scratch/unpacked/zelview-window/usr/share/man/man1/zelview-window.1.gz")" = \
      zelview.1.gz ] || fail "zelview-window's page is not a link to zelview.1.gz"
    ok "zelview-window's page links to zelview.1.gz, which zelview holds"
    check_readme_size "$windowdeb" "$source"
  fi

  if [ "${ZEL_PACKAGE_INSTALL:-}" = 1 ]; then
    if [ "$(id -u)" -eq 0 ]; then
      if [ "$window" = window ]; then
        install_packages "$terminal" "$windowdeb"
      else
        install_packages "$terminal"
      fi
    else
      echo "ZEL_PACKAGE_INSTALL=1, but installing the packages needs root: not installed"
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
