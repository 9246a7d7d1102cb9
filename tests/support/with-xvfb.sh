#!/usr/bin/env bash
# Runs a command under a private X server with a window manager and a tray host.
# Xvfb picks a free display number itself (-displayfd).
set -u
dir=$(mktemp -d)
cleanup() {
  [ -n "${tray_pid:-}" ] && kill "$tray_pid" 2>/dev/null
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
x_pid=$!
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
export QT_QPA_PLATFORM=xcb

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
if [ -z "${ORVO_NO_TRAY:-}" ]; then
  trayer --edge top --align right --widthtype pixel --width 120 --height 28 --transparent false >/dev/null 2>&1 &
  tray_pid=$!
  # The tray host is ready once its panel window exists.
  for _ in $(seq 600); do
    [ "$(xdotool search --class trayer 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.05
  done
fi
# Give the window manager and the tray host a moment to claim their selections.
for _ in $(seq 40); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
  sleep 0.05
done
sleep 0.3

"$@"
