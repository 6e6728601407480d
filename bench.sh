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

for size in 1280x1024 3840x2160; do
  echo "== transition at $size (target: 101 steps within 10 % of 404 ms, no step gap above 25 ms)"
  xvfb-run -a -s "-screen 0 ${size}x24" "$build/bin/bench_transition" 2>/dev/null
done
