#!/usr/bin/env bash
# Builds the Debian package of Orvo into build-package/ (orvo_<version>_<arch>.deb).
# Configured for the /usr prefix, because the program compiles in where an
# installed copy lives. Usage: scripts/package.sh [build directory]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
build="${1:-build-package}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DORVO_TESTS=OFF -DORVO_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/*.deb
