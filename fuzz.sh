#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (ASan + UBSan) in fuzz-build/
# and runs each for SECONDS (default 60), one after another, from its seed
# corpus in fuzz/corpus/<target>/. Every crash, timeout or out-of-memory
# input is copied to tests/regressions/<target>/ under a name that says
# what it did, where the normal suite replays it (tests/fuzzreplay).
#   ./fuzz.sh [SECONDS] [TARGET...]
# Environment: FUZZ_JOBS parallel targets (default 1), FUZZ_BUILD_JOBS.
set -euo pipefail
cd "$(dirname "$0")"
root="$(pwd)"
seconds="${1:-60}"
shift || true

source scripts/deps.sh
sld_install_deps
# The fuzzing packages only this script needs; the normal build never pulls them in.
sld_packages=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
sld_install_deps

build="$root/fuzz-build"
cmake -S . -B "$build" -G Ninja -DSLD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-8}" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do
    targets+=("$(basename "$bin" | sed 's/^fuzz_//')")
  done
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:handle_abort=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

run_one() {
  local t="$1"
  local work="$build/runs/$t"
  # The corpus the fuzzer grew stays for the next run; findings are new each time.
  rm -rf "$work/artifacts"
  mkdir -p "$work/corpus" "$work/artifacts"
  local seeds="$root/fuzz/corpus/$t"
  local leaks=() asan="$ASAN_OPTIONS"
  local dict=()
  [ -f "$root/fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
  # One input may take 10 s and 2 GB at most; inputs stay below 64 KB.
  (cd "$work" && ASAN_OPTIONS="$asan" "$build/fuzz/fuzz_$t" "${leaks[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds") >"$work/log" 2>&1 || true
  local execs
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' | tail -1)"
  local kept=0
  for f in "$work"/artifacts/*; do
    [ -f "$f" ] || continue
    local kind hash
    kind="$(basename "$f" | sed 's/-.*//')"              # crash, timeout, oom, leak, slow-unit
    [ "$kind" = "slow" ] && continue
    hash="$(sha1sum "$f" | cut -c1-12)"
    mkdir -p "$root/tests/regressions/$t"
    cp "$f" "$root/tests/regressions/$t/$kind-$hash"
    kept=$((kept + 1))
  done
  echo "$t: ${execs:-?} executions, $kept finding(s) kept; log in $work/log"
}

jobs="${FUZZ_JOBS:-1}"
for t in "${targets[@]}"; do
  run_one "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
done
wait
