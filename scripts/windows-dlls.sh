#!/usr/bin/env bash
# Copies into a Windows program folder every DLL its programs and libraries
# import, recursively, from the given search folders. DLLs found in none of
# them are the system's own (kernel32, user32, ...) and stay out.
# Usage: scripts/windows-dlls.sh FOLDER SEARCH_DIR...
set -euo pipefail
dist=$1
shift
search=("$@")
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=()
while IFS= read -r -d '' f; do queue+=("$f"); done < <(find "$dist" \( -name '*.exe' -o -name '*.dll' \) -print0)
declare -A seen
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(imports "$file"); do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    [ -e "$dist/$dll" ] && continue
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$dist/$dll"
        queue+=("$dist/$dll")
        break
      fi
    done
  done
done
