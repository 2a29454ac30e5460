#!/usr/bin/env bash
# The design check catches what it says it does: a small tree with one fault of each
# kind, and the same names in comments, literals and member calls that must not count;
# and, compiled with CXX into a library of the program's, state kept outside the records.
#   design_check_test.sh DESIGN_CHECK CXX
set -uo pipefail
check=${1:?usage: design_check_test.sh DESIGN_CHECK CXX}
cxx=${2:?usage: design_check_test.sh DESIGN_CHECK CXX}
tree=$(mktemp -d /tmp/zeldesign.XXXXXX)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{shell,screen,viewer,platform,frontends/term,tools}

cat >"$tree/screen/art.cpp" <<'CODE'
#include <unistd.h>
#include <string>
#include "shell/program.h"
int Here() { return getcwd(nullptr, 0) != nullptr; }
// printf("in a comment") and fopen( are no calls
const char* Text = "open( read( std::thread";
const char* Raw = R"x(fopen( in a raw string
and on its second line chdir("/") )x";
/* a block comment: write(1, "", 0);
   exit(1); */
void Close(File& file) { file.close(); file->read(); }
std::filesystem::path Where;
int Failed() { return errno; }
CODE
cat >"$tree/viewer/lines.cpp" <<'CODE'
#include <thread>
#include <fcntl.h>
std::thread Helper;
int Fd() { return ::open("x", O_RDONLY); }
CODE
cat >"$tree/platform/curdir.cpp" <<'CODE'
#include <unistd.h>
int Go() { return chdir("/"); }
CODE
cat >"$tree/platform/pc.cpp" <<'CODE'
#include <unistd.h>
int Go() { return chdir("/"); }
CODE
cat >"$tree/frontends/term/term.cpp" <<'CODE'
#include <unistd.h>
int Say() { return static_cast<int>(write(1, "", 0)); }
int Back() { return fchdir(3); }
CODE
cat >"$tree/tools/tool.cpp" <<'CODE'
#include <filesystem>
auto Here = std::filesystem::current_path();
CODE

expected=(
  "screen/art.cpp:1 includes <unistd.h>"
  "screen/art.cpp includes shell/program.h"
  "screen/art.cpp:4 uses getcwd"
  "screen/art.cpp:12 uses std::filesystem"
  "screen/art.cpp:13 uses errno"
  "viewer/lines.cpp:1 includes <thread>"
  "viewer/lines.cpp:2 includes <fcntl.h>"
  "viewer/lines.cpp:3 uses std::thread"
  "viewer/lines.cpp:4 uses open"
  "platform/pc.cpp:2 uses chdir"
  "frontends/term/term.cpp:3 uses fchdir"
  "tools/tool.cpp:2 uses current_path"
)
out=$("$check" "$tree" 2>&1)
status=$?
failed=0
if [ $status -eq 0 ]; then
  echo "the check passed a tree with faults"
  failed=1
fi
for want in "${expected[@]}"; do
  if ! grep -qF "FAIL: $want" <<<"$out"; then
    echo "not caught: $want"
    failed=1
  fi
done
found=$(grep -c '^FAIL: ' <<<"$out")
if [ "$found" -ne ${#expected[@]} ]; then
  echo "caught $found faults, not ${#expected[@]}: something that is no fault was counted"
  failed=1
fi
if ! grep -q 'system calls refused: open ' <<<"$out"; then
  echo "the check did not print what it checks"
  failed=1
fi
if [ $failed -ne 0 ]; then
  echo "--- the check said:"
  echo "$out"
  exit 1
fi

# State outside the records, in a library of a clean tree: a plain global, a hidden one
# and a function's static are caught; a record, a constant made at start and a table
# that is only read are not.
clean=$tree/clean
mkdir -p "$clean"/{shell,screen,viewer,lister,infopage,dialogs,platform}
cat >"$tree/state.cpp" <<'CODE'
#include <string>
struct ConsoleState { int CurrentAttr = 7; };
ConsoleState Console;
int Stray = 1;
namespace { int Hidden; }
const std::string BlankRow(3, ' ');
const char* const Table[] = {"a"};
int Count() { static int calls = 0; return ++calls; }
int Use() { return Hidden + Count() + Table[0][0] + static_cast<int>(BlankRow.size()); }
CODE
if ! "$cxx" -std=c++20 -O0 -c "$tree/state.cpp" -o "$tree/state.o" ||
  ! ar rcs "$tree/libstate.a" "$tree/state.o"; then
  echo "the planted library did not build"
  exit 1
fi
out=$("$check" "$clean" "shell=$tree/libstate.a" 2>&1)
state_expected=("keeps Stray " "keeps (anonymous namespace)::Hidden " "keeps Count()::calls ")
for want in "${state_expected[@]}"; do
  if ! grep -qF "FAIL: libstate.a (shell) $want" <<<"$out"; then
    echo "not caught: $want"
    failed=1
  fi
done
found=$(grep -c '^FAIL: ' <<<"$out")
if [ "$found" -ne ${#state_expected[@]} ]; then
  echo "caught $found faults of state, not ${#state_expected[@]}: something that is no fault was counted"
  failed=1
fi
if [ $failed -ne 0 ]; then
  echo "--- the check said:"
  echo "$out"
  exit 1
fi
echo "design check test: every planted fault caught, nothing else"
