#!/usr/bin/env bash
# Installs what is missing, builds, and starts the sample presentation.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
sld_install_deps
cmake -S . -B build -G Ninja
cmake --build build -j"$(nproc)"
if [ -x build/bin/sample-show ]; then
  exec build/bin/sample-show
else
  exec build/bin/sldtool info build/samples/sample.sld
fi
