#!/bin/sh
# The in-place writer's property test run long: several seeds, many changes per
# table, each change read back with mdb-export. ./test runs one seed with 30
# changes per table; this is for a night run or after touching the writer.
#
#   bench/dbbrowser/write_property.sh [build dir] [first seed] [seeds] [changes per table]
#
# Builds the test program and the Access module in the build directory; a
# failure names the seed, the table and the change to replay it with
# ORVO_DB_PROPERTY_SEED and ORVO_DB_PROPERTY_COUNT.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
first=${2:-1}
seeds=${3:-20}
count=${4:-300}
cmake --build "$build" --target dbbrowser_write_property_tests orvo_mdb -j2 >/dev/null
export QT_QPA_PLATFORM=offscreen ORVO_SOURCE_DIR="$root" ORVO_SHARED_DIR="$root/../shared" \
    ORVO_MODULE_PATH="$build/run/modules" ORVO_DB_PROPERTY_COUNT="$count"
seed=$first
while [ "$seed" -lt $((first + seeds)) ]; do
    ORVO_DB_PROPERTY_SEED=$seed "$build/tests/dbbrowser/dbbrowser_write_property_tests" 2>/dev/null |
        grep -a -A1 -E "^seed|Failure|trace:|reads back|changed" || true
    seed=$((seed + 1))
done
