#!/usr/bin/env bash
# Takes the README's screenshots of Windows Orvo under Wine, in a private X
# server: the sidebar, the calendar and the process manager, each opened by a
# click on its sidebar button.
#   docs/screenshots-windows.sh [WINDOWS_BUILD_DIR]  (default build-windows,
#   with the program folder Orvo/ made by scripts/build-windows.sh)
# Writes docs/windows-sidebar.png, docs/windows-calendar.png,
# docs/windows-process-manager.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build-windows}")
if [ -z "${DISPLAY:-}" ] || [ -z "${ORVO_SHOTS_INNER:-}" ]; then
  ORVO_SHOTS_INNER=1 exec "$root/tests/support/with-xvfb.sh" "$0" "$build"
fi
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG=-all QT_QPA_PLATFORM=windows
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$build/Orvo" "$work/Orvo"

sidebar="Orvo超级工具箱1.0  随手可及的工具"
waitFor() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "screenshots: no window named $1" >&2
  return 1
}
# The window's own picture, cut from the screen at its place.
shoot() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" | head -n1)
  sleep 1
  import -window root -crop "$(xdotool getwindowgeometry --shell "$id" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} /^X/{x=$2} /^Y/{y=$2} END{print w "x" h "+" x "+" y}')" +repage "$2"
}
# Opens the tool of one sidebar button (its place on the computer tools
# panel) in a fresh start, shoots it and ends the program.
tool() {
  local x=$1 y=$2 title=$3 out=$4
  wineserver -k 2>/dev/null || true
  wine "$work/Orvo/orvo.exe" >/dev/null 2>&1 &
  waitFor "^$sidebar\$"
  sleep 2
  xdotool mousemove "$x" "$y" click 1
  waitFor "$title"
  shoot "$title" "$out"
}

wine "$work/Orvo/orvo.exe" >/dev/null 2>&1 &
waitFor "^$sidebar\$"
shoot "^$sidebar\$" "$root/docs/windows-sidebar.png"
tool 104 491 "^日历$" "$root/docs/windows-calendar.png"
tool 104 596 "进程" "$root/docs/windows-process-manager.png"
echo "screenshots: docs/windows-*.png"
