#!/bin/bash
# The longest stall of the window thread while an alert starts its music,
# with the default melody and the large General MIDI sound font of Debian's
# fluid-soundfont-gm (installed when missing).
#
#   bench/calendar/run-alert-stall.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-bench}"
font=/usr/share/sounds/sf2/FluidR3_GM.sf2
if [ ! -f "$font" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends fluid-soundfont-gm >/dev/null
fi
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVO_BENCH=ON >/dev/null
cmake --build "$build" --target calendar_alert_stall >/dev/null
build="$(cd "$build" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "sound font: $font ($(du -h "$font" | cut -f1))"
export ORVO_MODULE_PATH="$build/run/modules" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" SDL_SOUNDFONTS="$font"
# Alternating, so that both see the machine alike.
for _ in 1 2 3; do
  for mode in --idle "" --on-window-thread; do
    "$build/bench/calendar/calendar_alert_stall" $mode
  done
done
