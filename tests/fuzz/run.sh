#!/usr/bin/env bash
# Bounded fuzzing: builds the libFuzzer targets under address and undefined-behaviour
# sanitizers in a build directory of their own (build-fuzz, next to build), then runs each
# for a fixed time, as many at once as there are processors, so that each has one
# processor to itself. The repository's corpora are only read, as seeds; what the fuzzer
# finds meanwhile goes to a temporary directory, so a run never changes the tree.
# Exits non-zero on any crash, leak, timeout or sanitizer report, printing the input
# that caused it in base64, ready to be kept under tests/fuzz/regressions/<target>/.
#
#   tests/fuzz/run.sh [SECONDS_PER_TARGET]     (default 20)
#   tests/fuzz/run.sh --build                  only build the targets
#
# Needs clang++ and its fuzzer runtime (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-20}
build=${ZEL_FUZZ_BUILD:-$root/build-fuzz}
targets=(loader uncrunch key_decoder font program art names archive)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZEL_FUZZ=ON -DZEL_TESTS=OFF -DZEL_WERROR=ON >/dev/null
# ZEL_BUILD_NICE: the build's niceness (./zel test builds this beside other work).
${ZEL_BUILD_NICE:+nice -n "$ZEL_BUILD_NICE"} cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
  --target "${targets[@]/#/fuzz_}"
[ "$seconds" = --build ] && exit 0

work=$(mktemp -d /tmp/zelfuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=()

# fuzz TARGET: one bounded run; its log, status and findings are left under $work/TARGET.
fuzz() {
  local t=$1 dir=$work/$1
  mkdir -p "$dir/corpus" "$dir/artifacts"
  # The program target's runs have the fixture as their root: a fault found during one
  # is written under the same path inside it.
  mkdir -p "$dir/fixture$dir/artifacts"
  local status=0
  (cd "$dir" && ZEL_FUZZ_FIXTURE="$dir/fixture" "$build/fuzz_$t" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
    "$dir/corpus" "$root/tests/fuzz/corpus/$t" >"$dir/log" 2>&1) || status=$?
  echo "$status" >"$dir/status"
}

running=()
at_once=$(nproc 2>/dev/null || echo 1)
for t in "${targets[@]}"; do
  if [ "$t" = program ] && [ "$(id -u)" -ne 0 ]; then
    echo "== fuzz_program skipped: it changes its root directory, which needs root"
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  fuzz "$t" &
  running+=("$t")
done
wait

for t in "${running[@]}"; do
  dir=$work/$t
  status=$(cat "$dir/status" 2>/dev/null || echo "none")
  echo "== fuzz_$t for ${seconds} s"
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done)' "$dir/log" || true
  mapfile -t artifacts < <(find "$dir/artifacts" "$dir/fixture$dir/artifacts" -type f)
  if [ "$status" != 0 ] || [ ${#artifacts[@]} -gt 0 ]; then
    failed+=("$t")
    echo "fuzz_$t FAILED (status $status); its log ends:"
    tail -n 60 "$dir/log"
    for a in "${artifacts[@]}"; do
      echo "-- input $(basename "$a") in base64 (keep it as tests/fuzz/regressions/$t/NAME):"
      base64 -w 76 "$a"
    done
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: no findings"
