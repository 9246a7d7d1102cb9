#!/usr/bin/env bash
# Lists every file that differs between two run directories: one that only
# one of them holds, or one whose bytes differ (with where they first do).
# Exits 1 when any file differs, 0 when none does, 2 on wrong arguments.
# Usage: compare-rundirs.sh A B
set -euo pipefail
if [ $# -ne 2 ] || [ ! -d "$1" ] || [ ! -d "$2" ]; then
  echo "usage: compare-rundirs.sh A B (two directories)" >&2
  exit 2
fi
a=${1%/} b=${2%/}

files() { (cd "$1" && find . -type f -print0); }

status=0
while IFS= read -r -d '' file; do
  file=${file#./}
  if [ ! -f "$a/$file" ]; then
    echo "only in $b: $file"
  elif [ ! -f "$b/$file" ]; then
    echo "only in $a: $file"
  elif ! where=$(cmp -- "$a/$file" "$b/$file" 2>&1); then
    echo "differs: $file (${where##*: })"
  else
    continue
  fi
  status=1
done < <({ files "$a"; files "$b"; } | LC_ALL=C sort -zu)
[ $status = 0 ] && echo "the run directories hold the same files"
exit $status
