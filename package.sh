#!/usr/bin/env bash
# Installs what is missing, builds everything in build/ and makes the Debian
# package: build/packages/sldplay_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
sld_install_deps

build=build
cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake)
ls -l "$build"/packages/*.deb
