#!/usr/bin/env bash
# Installs what is missing, builds everything and makes the Debian package:
#   ./package.sh          in build/:  build/packages/sldplay_<version>_<arch>.deb
#   ./package.sh DIR      in DIR/ instead
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
sld_install_deps

build="${1:-build}"
cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/packages/*.deb
(cd "$build" && cpack -G DEB --config CPackConfig.cmake)
ls -l "$build"/packages/*.deb
# Debian's checker; the package test (ctest -R package) holds the package to it too.
lintian --info --fail-on error,warning "$build"/packages/*.deb
