#!/usr/bin/env bash
# Takes the README's screenshots of the running program under a private X server:
#   docs/screenshots.sh            (builds nothing; expects build/run/orvo)
# Writes docs/sidebar-*.png, docs/tray-menu.png, docs/calendar.png, docs/diary.png and docs/mini-window.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] || [ -z "${ORVO_SHOTS_INNER:-}" ]; then
  ORVO_SHOTS_INNER=1 exec "$root/tests/support/with-xvfb.sh" "$0" "$@"
fi

run=$(mktemp -d)
cp "$root/build/run/orvo" "$run/"
export XDG_CONFIG_HOME="$run/config"
(cd "$run" && ./orvo >/dev/null 2>&1) &
app=$!
trap 'kill $app 2>/dev/null; rm -rf "$run"' EXIT
sleep 2

shot() { # name x y w h
  import -window root -crop "$4x$5+$2+$3" +repage "$root/docs/$1.png"
}
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.6; }
height=$(xdpyinfo | awk '/dimensions/ {split($2, d, "x"); print d[2]}')

click 13 149; shot sidebar-computer-tools 0 0 240 "$((height - 28))"
click 13 114; shot sidebar-network-tools 0 0 240 "$((height - 28))"
click 13 183; shot sidebar-common-tools 0 0 240 "$((height - 28))"
click 13 78;  shot sidebar-quick-launch 0 0 240 "$((height - 28))"

# The tray icon sits in trayer's panel; right-click it for the menu.
read -r tx ty < <(xdotool search --class trayer | tail -n1 | xargs -I{} xdotool getwindowgeometry {} |
  awk '/Position/ {split($2, p, ",")} /Geometry/ {split($2, g, "x"); print p[1] + g[1] - 12, p[2] + 14}')
click "$tx" "$ty" 3
width=$(xdpyinfo | awk '/dimensions/ {split($2, d, "x"); print d[1]}')
shot tray-menu "$((width - 460))" 0 460 420
xdotool key Escape; sleep 0.4

# The calendar, opened from the computer-tools panel.
click 13 149; click 105 490; sleep 1
import -window "$(xdotool search --name '^日历$' | tail -n1)" "$root/docs/calendar.png"
# Closing a tool window brings the sidebar back; then the diary.
xdotool search --name '^日历$' | tail -n1 | xargs -I{} xdotool windowactivate --sync {} key alt+F4; sleep 0.8
click 13 149; click 105 390; sleep 1
import -window "$(xdotool search --name '^亲密日记薄$' | tail -n1)" "$root/docs/diary.png"
xdotool search --name '^亲密日记薄$' | tail -n1 | xargs -I{} xdotool windowactivate --sync {} key alt+F4; sleep 0.8

# Hide the sidebar to show the mini window at its place.
click 164 16
shot mini-window 0 0 120 90
