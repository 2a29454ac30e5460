#!/bin/sh
# Runs the benchmarks in one go: builds zelview and term_bench, installs less and most
# when they are missing (with apt-get when run as root), generates the data (once; it is
# kept in DATA_DIR for the next run) and prints one table on 2 cores and one on 4.
#
#   bench/run.sh [BUILD_DIR [DATA_DIR [REPS [ZELVIEW]]]]
#     BUILD_DIR  default build-bench in the repository
#     DATA_DIR   default $TMPDIR/zelbench (about 1.3 GB and 80,000 small files)
#     REPS       runs of each measure, the median kept; default 5
#     ZELVIEW    the zelview to measure (another build, to compare); default the one built
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
data=${2:-${TMPDIR:-/tmp}/zelbench}
reps=${3:-5}
zelview=${4:-$build/zelview}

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
cmake --build "$build" --target zelview term_bench -j "$(nproc)"
# Pinned, so that the two runs compare like with like: on the machine's last two
# processors, and on its last four. The peers run pinned the same way, beside zelview in
# every round.
all=$(getconf _NPROCESSORS_ONLN)
for n in 2 4; do
  [ "$all" -ge "$n" ] || continue
  cores="$((all - n))-$((all - 1))"
  echo "== on $n cores (taskset -c $cores)"
  taskset -c "$cores" "$build/term_bench" "$zelview" "$data" "$reps"
  echo
done
