#!/bin/sh
# Runs every benchmark in one go: builds zelview and the benchmark programs, installs
# less and most when they are missing (with apt-get when run as root), generates the
# data (once; it is kept in DATA_DIR for the next run) and prints the results.
#
#   bench/run.sh [BUILD_DIR [DATA_DIR [REPS]]]
#     BUILD_DIR  default build-bench in the repository
#     DATA_DIR   default $TMPDIR/zelbench (about 120 MB and 10,000 small files)
#     REPS       runs of each measure, the median kept; default 5
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
data=${2:-${TMPDIR:-/tmp}/zelbench}
reps=${3:-5}

missing=""
for tool in less most; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086  # one word a package
    apt-get install -y $missing || { apt-get update && apt-get install -y $missing; }
  else
    echo "without$missing, its columns stay empty; to compare: sudo apt-get install$missing" >&2
  fi
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zelview loader_bench term_bench -j "$(nproc)"
echo "== load into the line store, in a fresh process (loader_bench)"
"$build/loader_bench" "$data"
echo
echo "== the real zelview in an 80x25 pseudo-terminal (term_bench)"
"$build/term_bench" "$build/zelview" "$data" "$reps"
