#!/usr/bin/env bash
# Builds the Debian packages of Orvo into build-package/: orvo_<version>_<arch>.deb
# (the program and its menu entry) and orvo-browser_<version>_<arch>.deb (the
# web search's embedded browser, recommended by orvo), and checks them with
# scripts/check-package.sh (lintian, desktop-file-validate, dependencies).
# Usage: scripts/package.sh [build directory]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
build="${1:-build-package}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DORVO_TESTS=OFF -DORVO_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
scripts/check-package.sh "$build" "$build"
ls "$build"/*.deb
