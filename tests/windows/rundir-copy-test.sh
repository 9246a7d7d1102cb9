#!/usr/bin/env bash
# Copies the fixture run directory with orvo_rundir_copy and compares the copy
# with the fixture byte for byte.
# Usage: rundir-copy-test.sh PROGRAM FIXTURE SCRATCH (SCRATCH is replaced)
set -euo pipefail
program=$1 fixture=$2 scratch=$3
rm -rf "$scratch"
"$program" "$fixture" "$scratch"
exec "$(dirname "$0")/compare-rundirs.sh" "$fixture" "$scratch"
