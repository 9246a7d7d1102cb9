#!/usr/bin/env bash
# Checks or applies the C++ layout of the root .clang-format with the one
# clang-format version the tree is formatted with: other versions place some
# braces and lambdas differently, and a tree formatted by two of them churns.
#
#   scripts/format.sh [--check] [FILE...]
#
# Without files: every tracked C++ file. --check changes nothing and exits
# non-zero, listing the files, when any would change. CLANG_FORMAT overrides
# the program (it must still be version 14).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pinned=14
tool="${CLANG_FORMAT:-clang-format-$pinned}"

if ! command -v "$tool" >/dev/null; then
  echo "format.sh: $tool not found (apt-get install clang-format-$pinned)" >&2
  exit 2
fi
version=$("$tool" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != "$pinned" ]; then
  echo "format.sh: $tool is version $version, the tree is formatted with $pinned" >&2
  exit 2
fi

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

cd "$root"
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
[ ${#files[@]} -gt 0 ] || exit 0

if [ $check -eq 0 ]; then
  "$tool" -i --style=file "${files[@]}"
  exit 0
fi
unformatted=()
for f in "${files[@]}"; do
  "$tool" --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${unformatted[@]}" >&2
  exit 1
fi
