#!/bin/bash
# Start-up of Windows Orvo against an empty Qt Widgets window built the same
# way, both under Wine, side by side in one run, under a private X server with
# a window manager and a tray host: the time from starting "wine PROGRAM" to
# its first window shown (Wine's own start is in both).
#
#   bench/startup/run-startup-wine.sh [WINDOWS_BUILD_DIR] [RUNS]
#
# WINDOWS_BUILD_DIR is scripts/build-windows.sh's (default: build-windows),
# with the program folder Orvo/ made. RUNS alternating pairs (default 8);
# prints the medians and the ratio (goal: within 1.3x).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(realpath "${1:-$root/build-windows}")"
runs="${2:-8}"
[ -f "$build/Orvo/orvo.exe" ] || { echo "no $build/Orvo/orvo.exe: run scripts/build-windows.sh" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
# Both programs sit in one copy of the program folder, with the same libraries.
cp -r "$build/Orvo" "$scratch/Orvo"
cp "$build/bench/startup/startup_empty_window.exe" "$scratch/Orvo/"
cc -O2 -o "$scratch/mapwatch" "$root/bench/startup/mapwatch.c" -lxcb

export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG=-all
export ORVO_BENCH_SCRATCH="$scratch" ORVO_BENCH_RUNS="$runs"
"$root/tests/support/with-xvfb.sh" bash -c '
set -euo pipefail
export QT_QPA_PLATFORM=windows
watch="$ORVO_BENCH_SCRATCH/mapwatch"
empty="$ORVO_BENCH_SCRATCH/Orvo/startup_empty_window.exe"
orvo="$ORVO_BENCH_SCRATCH/Orvo/orvo.exe"
# Each start finds Wine'"'"'s server already running and no program of the
# last start left (a second Orvo would only wake the first).
fresh() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p 60
  wine cmd /c exit >/dev/null 2>&1 || true
}
# One unmeasured start of each warms Wine and the file cache for both alike.
fresh; "$watch" wine "$empty" >/dev/null
fresh; "$watch" wine "$orvo" >/dev/null
for i in $(seq "$ORVO_BENCH_RUNS"); do
  fresh; echo "empty $("$watch" wine "$empty")"
  fresh; echo "orvo $("$watch" wine "$orvo")"
done > "$ORVO_BENCH_SCRATCH/samples"
cat "$ORVO_BENCH_SCRATCH/samples" >&2
python3 - "$ORVO_BENCH_SCRATCH/samples" <<"PY"
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
def med(kind):
    return statistics.median(float(r[1]) for r in rows if r[0] == kind)
e, o = med("empty"), med("orvo")
print(f"under Wine: empty window {e*1000:.0f} ms, orvo sidebar {o*1000:.0f} ms, ratio {o/e:.2f}x (goal 1.30x)")
PY
'
