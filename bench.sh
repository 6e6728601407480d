#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in build-bench/ (optimised)
# and prints the performance table: sldbench on a generated show of the
# shape in use, then the transition at 1280 x 1024 and 3840 x 2160.
#   ./bench.sh [runs]      runs per figure, 7 unless given
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
sld_install_deps

build=build-bench
runs=${1:-7}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target sldplay make-shaped-show sldbench bench_transition

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make-shaped-show" "$build/bin/sldplay" "$work/shaped-show" "$work/shaped.payload" 2>/dev/null

echo "== sldbench ($(nproc) CPUs, $(uname -r))"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/sldbench" "$work/shaped-show" "$runs" 2>/dev/null

# The transition, per pattern, from bench/transition in the table's format:
# its mean duration (spread over its runs) and its longest gap between steps.
for size in 1280x1024 3840x2160; do
  xvfb-run -a -s "-screen 0 ${size}x24" "$build/bin/bench_transition" 2>/dev/null |
    awk -v size="$size" '$1 ~ /^[0-9]+$/ {
      ok = ($2 <= 404 * 1.1 && $5 <= 25) ? "ok" : "MISSED"
      printf "%-36s %7.2f ms %17s %10s %7s  longest gap %.2f ms; mean <= 444.4 ms, gap <= 25 ms %s\n",
             "transition " size " pattern " $1, $2, sprintf("%.2f-%.2f", $3, $4), "", "", $5, ok
    }'
done
