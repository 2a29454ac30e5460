#!/usr/bin/env bash
# ./zel itself, run from a scratch copy of the repository whose build/ holds stand-ins
# for the programs and whose PATH holds stand-ins for cmake, dpkg-query, apt-get, id and
# ctest: a relative FILE is the caller's, `run` asks only for the packages building and
# running need, a held apt lock is waited for, and `test` runs the stages it is given.
set -euo pipefail
zel=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
repo=$scratch/repo
bin=$scratch/bin
mkdir -p "$repo/build" "$repo/examples/pack" "$bin" "$scratch/caller/sub"
cp "$zel" "$repo/zel"
for program in zelview zelview-window; do
  printf '#!/bin/sh\necho "%s in $PWD: $*"\n' "$program" >"$repo/build/$program"
done
cat >"$bin/cmake" <<'END'
#!/bin/sh
exit 0
END
# Every package is installed but those named in $scratch/missing.
cat >"$bin/dpkg-query" <<END
#!/bin/sh
for p; do :; done
grep -qx "\$p" "$scratch/missing" 2>/dev/null && exit 1
echo "install ok installed"
END
# The first $scratch/locked calls find the lock held, as apt-get words it.
cat >"$bin/apt-get" <<END
#!/bin/sh
echo "\$*" >>"$scratch/apt-calls"
n=\$(cat "$scratch/locked" 2>/dev/null || echo 0)
if [ "\$n" -gt 0 ]; then
  echo \$((n - 1)) >"$scratch/locked"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
END
printf '#!/bin/sh\necho 0\n' >"$bin/id"
chmod +x "$repo/build/"* "$bin/"*
export PATH="$bin:$PATH"
failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$2], got [$3]" >&2
    failures=$((failures + 1))
  fi
}

: >"$scratch/missing"
cd "$scratch/caller"
check "run FILE, relative" "zelview in $scratch/caller: sub/story.zel" "$("$repo/zel" run sub/story.zel)"
check "window FILE, relative" "zelview-window in $scratch/caller: a b" "$("$repo/zel" window a b)"
check "run with no file" "zelview in $repo/examples/pack: " "$("$repo/zel" run)"

# run installs only what building and running need; test-only packages stay out.
printf '%s\n' tmux clang libgtest-dev zlib1g-dev >"$scratch/missing"
"$repo/zel" run >/dev/null 2>&1
check "run's installs" "install -y -qq zlib1g-dev" "$(grep install "$scratch/apt-calls")"

# A held lock: waited for, said so once, then the install goes on.
rm -f "$scratch/apt-calls"
echo 2 >"$scratch/locked"
out=$("$repo/zel" run 2>&1)
check "lock notice" 1 "$(grep -c 'another apt is running; waiting' <<<"$out")"
check "after the lock" "zelview in $repo/examples/pack: " "$(tail -n 1 <<<"$out")"
check "calls after the lock" 4 "$(wc -l <"$scratch/apt-calls")"

# Another failure of apt is shown as apt said it, and ends ./zel.
cat >"$bin/apt-get" <<'END'
#!/bin/sh
echo "E: Unable to locate package zlib1g-dev" >&2
exit 100
END
status=0
out=$("$repo/zel" run 2>&1) || status=$?
check "apt failure status" 1 "$status"
check "apt failure text" "E: Unable to locate package zlib1g-dev" "$(tail -n 1 <<<"$out")"

# ./zel test: one stage alone runs only its tests, a stage that fails fails the run with
# its output shown, and a stage that does not exist is refused.
cat >"$bin/ctest" <<END
#!/bin/sh
echo "ctest \$*" >>"$scratch/ctest-calls"
echo "the tests said this"
case "\$*" in *"\$(cat "$scratch/failing" 2>/dev/null)"*) exit 8 ;; esac
END
chmod +x "$bin/ctest"
: >"$scratch/missing"
echo "no stage fails" >"$scratch/failing"
status=0
out=$("$repo/zel" test e2e 2>&1) || status=$?
check "one stage: status" 0 "$status"
check "one stage: its tests only" "ctest --test-dir build --output-on-failure -j $(nproc) -L terminal" \
  "$(cat "$scratch/ctest-calls")"
check "one stage: its time" 1 "$(grep -cE '^-- e2e passed in [0-9]+\.[0-9] s$' <<<"$out")"
check "one stage: the table" 1 "$(grep -cE '^  e2e +[0-9]+\.[0-9] s  passed$' <<<"$out")"
rm -f "$scratch/ctest-calls"
echo "-L install" >"$scratch/failing"
status=0
out=$("$repo/zel" test unit install 2>&1) || status=$?
check "a failing stage: status" 1 "$status"
check "a failing stage: its output" 2 "$(grep -c 'the tests said this' <<<"$out")"
check "a failing stage: said" 1 "$(grep -c '^-- install FAILED in' <<<"$out")"
check "the other stage still passes" 1 "$(grep -c '^-- unit passed in' <<<"$out")"
status=0
out=$("$repo/zel" test unit nonsense 2>&1) || status=$?
check "no such stage: status" 2 "$status"
check "no such stage: said" 1 "$(grep -c "no test stage 'nonsense'" <<<"$out")"

[ "$failures" -eq 0 ] && echo "zel: all checks passed"
exit "$failures"
