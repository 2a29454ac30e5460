#!/usr/bin/env bash
# Holds the tree to the design drawing in doc/design.md: each folder includes only the folders
# below it; a front end reaches the machine only through platform/frontend.h; above
# platform/ and frontends/ no file includes a system header or calls the system; the
# current directory is named and changed in one place; no screen names a key or a
# control character by its number; the environment is read only in platform/ and the
# front ends; and, given the built libraries, no library of a floor uses a symbol of a
# floor above it, and the program's folders keep their state only in the records and
# settings that ResetProgram puts back.
#   design_check.sh SOURCE_DIR [FOLDER=LIBRARY...]
# FOLDER is the folder whose sources the static library LIBRARY holds (platform=
# build/libzelplatform.a, frontends/term=build/libzelterminal.a, ...).
set -uo pipefail
cd "${1:?usage: design_check.sh SOURCE_DIR [FOLDER=LIBRARY...]}"
shift
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The program's own folders: everything of the system they need is a service of the
# emulated PC (platform/) or of a front end.
program="shell lister viewer infopage dialogs screen"

# Known exceptions, by file, while their owners move these below platform/ (each
# deletes its line when done): FILE|headers it may still include|names it may still use.
exceptions=(
)

# The standard headers the program's folders may include: the language's own support,
# numbers, and text and containers held in memory. Not in it, and why:
#   POSIX and Linux (unistd.h, fcntl.h, dirent.h, sys/*, sched.h, strings.h, time.h,
#   signal.h): the system is the platform's;
#   cstdio, iostream, fstream, filesystem: files and the standard streams are the
#   platform's DOS services (the standard streams reach a run through its front end);
#   thread, mutex, atomic, condition_variable, future: the program is one thread of
#   control, helpers are the platform's;
#   chrono, ctime: time is the front end's clock; csignal: Ctrl-Break is the BIOS's;
#   cstdlib: getenv, system, exit and malloc (the heap is the platform's);
#   cctype, clocale, locale: their answers depend on the C locale, and the program
#   upper-cases "a" to "z" itself; cerrno: a failure reaches the program as a DOS code.
standard_headers="cstddef cstdint climits limits cmath bit numeric type_traits concepts
  compare initializer_list utility tuple optional variant functional memory algorithm
  iterator array vector deque list map set unordered_map unordered_set span string
  string_view charconv cstring"

# The system's calls and names the program's folders may not use: files and directories,
# the standard streams and the printf family, the environment and processes, threads,
# time, memory maps, the C locale's comparisons and errno. A name followed by "(" is a
# call; the others are names of any use. Patterns are extended regular expressions.
system_calls="open openat creat read pread write pwrite close lseek stat fstat lstat
  fstatat access unlink rename mkdir rmdir truncate ftruncate fsync dup dup2 pipe
  fcntl ioctl isatty opendir fdopendir readdir closedir scandir getcwd chdir fchdir
  realpath chroot printf fprintf sprintf snprintf vprintf vfprintf vsnprintf dprintf puts
  fputs putchar fputc putc fwrite fread fopen fdopen freopen fclose fflush fgets fgetc
  getchar perror scanf fscanf sscanf getenv secure_getenv setenv unsetenv putenv system
  popen fork execl execlp execv execvp execve waitpid kill raise signal sigaction exit
  _exit abort atexit getpid sched_[a-z_]+ pthread_[a-z_]+ sleep usleep nanosleep
  clock_gettime gettimeofday time localtime gmtime mmap munmap mprotect malloc calloc
  realloc free strerror strcasecmp strncasecmp setlocale"
system_names="errno stdin stdout stderr std::thread std::jthread std::this_thread
  std::mutex std::lock_guard std::unique_lock std::scoped_lock std::condition_variable
  std::atomic std::async std::future std::filesystem std::chrono
  std::cin std::cout std::cerr std::clog std::ifstream std::ofstream std::fstream
  std::random_device std::getenv std::system std::exit"

# The program's state, every global its libraries may change: each unit's record, and
# the settings and chain ends kept as plain globals; each is put back by its owner's
# reset, which ResetProgram (shell/program.cpp) calls before every run.
program_state="StartupMode HeapMark Effects Console Panel Screens FileMask DirHead Lister
  ViewerFore ViewerBack TabSize Viewer LinesHead LinesTail Store InfoPage"
# Constants the compiler cannot make before the program starts (a text built by
# concatenation, a table built by a loop): writable only while they are made.
program_constants="BlankRow InfoTitleBar Glyphs"

# Where the current directory is named and changed: everything else asks it.
curdir_unit=platform/curdir.cpp
curdir_calls="getcwd get_current_dir_name chdir fchdir current_path"

# folder: the folders it may include besides itself
allowed() {
  case $1 in
    shell) echo "lister viewer infopage dialogs screen platform" ;;
    lister) echo "viewer infopage dialogs screen platform" ;;
    viewer) echo "dialogs screen platform" ;;
    infopage | dialogs) echo "screen platform" ;;
    screen) echo "platform" ;;
    platform) echo "" ;;
    # What the front ends share is pure and stands on the platform alone.
    frontends/shared) echo "platform" ;;
    # A front end may use another's pure units (the page shares the window's scaling).
    # The page has its own main, so it names the program's entry, as shell/main.cpp does
    # for the others.
    frontends/web) echo "platform frontends/shared frontends/window shell" ;;
    frontends/*) echo "platform frontends/shared frontends/window frontends/term" ;;
  esac
}

# What a folder may include, for a message.
may_use() {
  local folders
  folders=$(allowed "$1")
  echo "${folders:-nothing but itself}"
}

words() { echo $*; }

echo "design check of $(pwd):"
echo "  quoted includes: each folder only itself and the folders below it"
echo "  in $program:"
echo "    standard headers allowed: $(words $standard_headers)"
echo "    system calls refused: $(words $system_calls)"
echo "    system names refused: $(words $system_names)"
for entry in "${exceptions[@]}"; do
  IFS='|' read -r file headers names <<<"$entry"
  echo "    known exception: $file may still include <${headers// /> <}> and use $names"
done
echo "  the current directory ($(words $curdir_calls)): in platform/, frontends/ and tools/"
echo "    only in $curdir_unit"
echo "  no bare numbers as case labels in $program"
echo "  getenv only in platform/ and frontends/"
if [ $# -gt 0 ]; then
  echo "  library floors: no library uses a symbol of a floor it may not include"
  echo "  in the libraries of $program, writable data only in: $(words $program_state)"
  echo "    and the constants made at start: $(words $program_constants)"
fi

# --- Quoted includes follow the drawing.
for dir in $program platform frontends/*/; do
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
      *) fail "$file includes $target: $dir may include only $(may_use "$dir")" ;;
    esac
  done < <(grep -HE '^#include "' "$dir"/*.cpp "$dir"/*.h 2>/dev/null)
done

# Each line of the files as FILE:LINE:CODE, with comments and the insides of string and
# character literals (raw strings too) blanked, so that only code is matched.
code_of() {
  awk '
    FNR == 1 { state = 0 }
    {
      line = $0; out = ""; i = 1; n = length(line)
      while (i <= n) {
        c = substr(line, i, 1)
        if (state == 1) {
          if (substr(line, i, 2) == "*/") { state = 0; i += 2 } else i++
          continue
        }
        if (state == 2) {
          if (substr(line, i, length(rawend)) == rawend) {
            state = 0; i += length(rawend); out = out "\"\""
          } else i++
          continue
        }
        before = i > 1 ? substr(line, i - 1, 1) : " "
        two = substr(line, i, 2)
        if (two == "//") break
        if (two == "/*") { state = 1; i += 2; continue }
        if (two == "R\"" && before !~ /[A-Za-z0-9_]/) {
          open = index(substr(line, i + 2), "(")
          if (open > 0) {
            rawend = ")" substr(line, i + 2, open - 1) "\""
            state = 2; i += 2 + open
            continue
          }
        }
        if (c == "\"" || (c == "'\''" && before !~ /[A-Za-z0-9_]/)) {
          i++
          while (i <= n && substr(line, i, 1) != c) {
            if (substr(line, i, 1) == "\\") i++
            i++
          }
          i++; out = out c c
          continue
        }
        out = out c; i++
      }
      print FILENAME ":" FNR ":" out
    }' "$@"
}

# The hits of calls (NAME followed by "(") and names in code_of lines, as
# FILE:LINE:NAME, where NAME is what matched.
hits_of() {  # hits_of "CALLS" "NAMES"
  awk -v calls="$1" -v names="$2" '
    BEGIN { nc = split(calls, call, " "); nn = split(names, name, " ") }
    {
      split($0, part, ":"); where = part[1] ":" part[2]
      code = substr($0, length(where) + 2)
      for (k = 1; k <= nc; k++) {
        text = code
        while (match(text, "(^|[^A-Za-z0-9_.>])(" call[k] ")[ \t]*\\(")) {
          hit = substr(text, RSTART, RLENGTH)
          sub(/^[^A-Za-z_]/, "", hit); sub(/[ \t]*\($/, "", hit)
          print where ":" hit
          text = substr(text, RSTART + RLENGTH)
        }
      }
      for (k = 1; k <= nn; k++) {
        text = code
        while (match(text, "(^|[^A-Za-z0-9_])" name[k] "($|[^A-Za-z0-9_])")) {
          print where ":" name[k]
          text = substr(text, RSTART + RLENGTH)
        }
      }
    }'
}

# What the exception list lets a file still use: "headers" or "names".
excepted() {  # excepted FILE headers|names
  local entry file headers names
  for entry in "${exceptions[@]}"; do
    IFS='|' read -r file headers names <<<"$entry"
    if [ "$file" = "$1" ]; then
      if [ "$2" = headers ]; then echo " $headers "; else echo " $names "; fi
    fi
  done
}

program_files=()
for dir in $program; do
  for f in "$dir"/*.cpp "$dir"/*.h; do [ -e "$f" ] && program_files+=("$f"); done
done

# --- Angle-bracket includes above platform/ and frontends/.
allowed_headers=" $(words $standard_headers) "
while IFS= read -r line; do
  file=${line%%:*}
  rest=${line#*:}
  number=${rest%%:*}
  header=${line#*#include <}
  header=${header%%>*}
  case $allowed_headers in *" $header "*) continue ;; esac
  case $(excepted "$file" headers) in *" $header "*) continue ;; esac
  fail "$file:$number includes <$header>: not a header the program's folders may include (the system is platform/'s)"
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "${program_files[@]}")

# --- Calls of the system above platform/ and frontends/.
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  number=${rest%%:*}
  name=${rest#*:}
  case $(excepted "$file" names) in *" $name "*) continue ;; esac
  fail "$file:$number uses $name: the program's folders reach the system through platform/ only"
done < <(code_of "${program_files[@]}" | hits_of "$(words $system_calls)" "$(words $system_names)")

# --- The current directory has one unit (the program's folders refuse these calls
# above).
curdir_files=()
for dir in platform frontends/* tools; do
  for f in "$dir"/*.cpp "$dir"/*.h; do
    [ -e "$f" ] && [ "$f" != "$curdir_unit" ] && curdir_files+=("$f")
  done
done
while IFS= read -r hit; do
  fail "${hit%:*} uses ${hit##*:}: the current directory is $curdir_unit's to name and change"
done < <(code_of "${curdir_files[@]}" | hits_of "$(words $curdir_calls)" "")

# A front end's contract is platform/frontend.h: it includes none of the headers that
# hold the machine's state (only the pure helpers, and the run for the page's entry).
if found=$(grep -HnE '^#include "platform/(pc|heap|files|dirsearch)\.h"' frontends/*/*.cpp \
  frontends/*/*.h); then
  fail "a front end reaches the machine's state besides platform/frontend.h:"$'\n'"$found"
fi

if found=$(grep -rEns 'case [0-9]+:' $program); then
  fail "bare numbers as case labels (use the names of platform/scancodes.h):"$'\n'"$found"
fi
if found=$(grep -rns 'getenv' $program tools); then
  fail "the environment read outside platform/ and frontends/:"$'\n'"$found"
fi

# --- The libraries of the floors: a library may use the symbols of its own floor and
# of the floors its folder may include, never one defined in a floor above. (Inline
# functions and templates, defined weakly wherever they are used, are no floor's.)
if [ $# -gt 0 ]; then
  defined=$(mktemp)
  trap 'rm -f "$defined"' EXIT
  for pair in "$@"; do
    folder=${pair%%=*}
    library=${pair#*=}
    if [ ! -f "$library" ]; then
      fail "no library $library for $folder"
      continue
    fi
    nm -g --defined-only "$library" |
      awk -v folder="$folder" -v lib="${library##*/}" \
        'NF == 3 && $2 ~ /^[TDBRGS]$/ { print $3, folder, lib }' >>"$defined"
  done
  for pair in "$@"; do
    folder=${pair%%=*}
    library=${pair#*=}
    [ -f "$library" ] || continue
    while IFS=' ' read -r symbol owner owner_lib; do
      fail "${library##*/} ($folder) uses $(echo "$symbol" | c++filt) of $owner_lib ($owner): $folder may use only $(may_use "$folder")"
    done < <(nm -u "$library" | awk 'NF == 2 && $1 == "U" { print $2 }' | sort -u |
      awk -v ok=" $folder $(allowed "$folder") " '
        NR == FNR { owner[$1] = $2; lib[$1] = $3; next }
        ($1 in owner) && index(ok, " " owner[$1] " ") == 0 { print $1, owner[$1], lib[$1] }
      ' "$defined" -)
  done
fi

# --- The program's state: a global or static of the program's folders outside the
# records would outlive a run, so that a second run in one process (the tests run many)
# would start from what the first left. Its writable data, from the symbol tables
# (function-local statics included, which no reading of the sources finds easily).
if [ $# -gt 0 ]; then
  for pair in "$@"; do
    folder=${pair%%=*}
    library=${pair#*=}
    case " $program " in *" $folder "*) ;; *) continue ;; esac
    [ -f "$library" ] || continue
    while IFS= read -r name; do
      fail "${library##*/} ($folder) keeps $name outside the records: put it in its unit's record, which its reset puts back before every run"
    done < <(nm -C --defined-only -f sysv "$library" | awk -F'|' \
      -v allowed=" $(words $program_state) $(words $program_constants) " '
        NF >= 7 {
          name = $1; class = $3; section = $7
          gsub(/^[ \t]+|[ \t]+$/, "", name); gsub(/[ \t]/, "", class); gsub(/[ \t]/, "", section)
          if (class !~ /^[bBdDuV]$/) next
          if (section !~ /^\.(bss|data)/ || section ~ /^\.data\.rel\.ro/) next
          if (name ~ /^(\.|DW\.ref\.|guard variable|__)/) next
          bare = name; sub(/^\(anonymous namespace\)::/, "", bare)
          if (index(allowed, " " bare " ") == 0) print name
        }' | sort -u)
  done
fi

[ $failed -eq 0 ] && echo "design check: the tree matches doc/design.md's drawing"
exit $failed
