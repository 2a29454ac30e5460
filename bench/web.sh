#!/usr/bin/env bash
# The web page beside the terminal front end: builds the page (./zel web) and zelview
# (in build-bench), installs the browser test's npm tooling and runs web_bench.mjs.
#
#   bench/web.sh [REPS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/zel" web >/dev/null
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-bench" --target zelview -j "$(nproc)" >/dev/null
(cd "$root/tests/frontends/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node "$root/bench/web_bench.mjs" "$root/build-web" "$root/build-bench/zelview" \
  "$root/examples/pack" "${1:-5}"
