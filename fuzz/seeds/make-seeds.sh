#!/usr/bin/env bash
# Regenerates fuzz/corpus/ from our own writers: a tiny AVI made with the
# ffmpeg program (16 x 16, two pictures, a little sound; written to a pipe,
# so the muxer reserves no room for its index), then every other
# seed by sld_fuzz_seeds. Run from fuzz.sh's build: make-seeds.sh <fuzz-build>
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ffmpeg -loglevel error -f lavfi -i "testsrc=size=16x16:rate=5:duration=0.4" \
  -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.4" \
  -c:v mjpeg -q:v 31 -c:a pcm_u8 -ac 1 -shortest -fflags +bitexact -f avi - >"$tmp/tiny.avi"
"$build/bin/sld_fuzz_seeds" "$here/corpus" "$tmp/tiny.avi"
