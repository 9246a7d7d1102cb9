#!/usr/bin/env bash
# Copies the fixture run directory with orvo_rundir_copy and compares the copy
# with the fixture byte for byte.
# Usage: rundir-copy-test.sh [--wine] PROGRAM FIXTURE SCRATCH (SCRATCH is replaced)
#   --wine  PROGRAM is the Windows build's, run under Wine
set -euo pipefail
run=()
if [ "$1" = --wine ]; then
  run=(wine)
  shift
fi
program=$1 fixture=$2 scratch=$3
rm -rf "$scratch"
"${run[@]}" "$program" "$fixture" "$scratch"
exec "$(dirname "$0")/compare-rundirs.sh" "$fixture" "$scratch"
