#!/bin/bash
# Start-up of Orvo against an empty Qt Widgets window, side by side in one run,
# under a private X server with a window manager and a tray host.
#
#   bench/startup/run-startup.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR is configured with -DORVO_BENCH=ON when needed (default:
# build-bench). For each of RUNS alternating pairs (default 8) it measures the
# time from the start of the process to its first window shown, the resident
# memory then, the shared libraries loaded and the processor time used; it prints the medians and the
# ratios (goal: time within 1.3x, memory within 1.5x of the empty window).
# Then it leaves Orvo idle for 20 s and prints its processor use and wake-ups
# per second (goal: below 0.1 % of a core, under 2 wake-ups a second).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-bench}"
runs="${2:-8}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVO_BENCH=ON >/dev/null
cmake --build "$build" --target orvo startup_empty_window startup_mapwatch >/dev/null

# A copy of the program in a scratch folder keeps its data beside itself there.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$build/run/orvo" "$scratch/"
cp -r "$build/run/modules" "$scratch/" 2>/dev/null || true

export ORVO_BENCH_BUILD="$build" ORVO_BENCH_SCRATCH="$scratch" ORVO_BENCH_RUNS="$runs"
"$root/tests/support/with-xvfb.sh" bash -c '
set -euo pipefail
watch="$ORVO_BENCH_BUILD/bench/startup/startup_mapwatch"
empty="$ORVO_BENCH_BUILD/bench/startup/startup_empty_window"
orvo="$ORVO_BENCH_SCRATCH/orvo"
# One unmeasured start of each warms the file cache for both alike.
"$watch" "$empty" >/dev/null; "$watch" "$orvo" >/dev/null
for i in $(seq "$ORVO_BENCH_RUNS"); do
  echo "empty $("$watch" "$empty")"
  echo "orvo $("$watch" "$orvo")"
done > "$ORVO_BENCH_SCRATCH/samples"

python3 - "$ORVO_BENCH_SCRATCH/samples" <<"PY"
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
def med(kind, col):
    return statistics.median(float(r[col]) for r in rows if r[0] == kind)
et, er, el, ec = (med("empty", i) for i in (1, 2, 3, 4))
ot, orr, ol, oc = (med("orvo", i) for i in (1, 2, 3, 4))
print(f"empty window: {et*1000:.0f} ms, {er/1024:.1f} MB, {el:.0f} libraries, {ec:.0f} ms processor time")
print(f"orvo sidebar: {ot*1000:.0f} ms, {orr/1024:.1f} MB, {ol:.0f} libraries, {oc:.0f} ms processor time")
# Processor time is counted in clock ticks: an empty window may use less than one.
cpu = f"{oc/ec:.2f}x" if ec else f"{oc:.0f} ms against under one tick"
print(f"ratio: time {ot/et:.2f}x (goal 1.30x), memory {orr/er:.2f}x (goal 1.50x), processor time {cpu}")
PY

# Idle: processor time and context switches of every thread over 20 s.
"$orvo" & pid=$!
sleep 5
sample() {
  local ticks switches=0
  ticks=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
  for s in /proc/$pid/task/*/status; do
    switches=$((switches + $(awk "/ctxt_switches/ {n += \$2} END {print n}" "$s")))
  done
  echo "$ticks $switches"
}
read -r t0 s0 < <(sample)
sleep 20
read -r t1 s1 < <(sample)
kill $pid; wait $pid 2>/dev/null || true
hz=$(getconf CLK_TCK)
python3 -c "print(f\"idle: {($t1-$t0)/$hz/20*100:.3f} % of a core, {($s1-$s0)/20:.1f} wake-ups a second\")"
'
