#!/usr/bin/env bash
# Builds the parsers' libFuzzer targets with clang and runs each for a while,
# one after another. New inputs go to a scratch directory; the committed seed
# corpus (fuzz/corpus/<target>) only grows when asked.
#
#   scripts/fuzz.sh [SECONDS per target, default 60] [TARGET...]
#
#   FUZZ_BUILD    build directory (default: build-fuzz beside the sources)
#   FUZZ_SCRATCH  where new inputs and crashes go (default: FUZZ_BUILD/fuzz-runs)
#   FUZZ_MERGE=1  also merge the new inputs into fuzz/corpus/<target>
#
# A crash, leak, time-out or failed check leaves its reproducer in
# FUZZ_SCRATCH/<target>/crashes/; copy it into fuzz/corpus/<target>/ so the
# replay test keeps it found. Exits non-zero when any target found something.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
build="${FUZZ_BUILD:-$root/build-fuzz}"
scratch="${FUZZ_SCRATCH:-$build/fuzz-runs}"

all_targets() {
  sed -n 's/^orvo_fuzz_target(\([a-z0-9_]*\).*/\1/p' "$root/fuzz/CMakeLists.txt"
}
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(all_targets); fi

"$root/scripts/deps.sh" sanitize

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DORVO_FUZZ=ON -DORVO_TESTS=OFF "${launcher[@]}"
fi
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzz}"

export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

found=()
for target in "${targets[@]}"; do
  seeds="$root/fuzz/corpus/$target"
  work="$scratch/$target"
  mkdir -p "$work/corpus" "$work/crashes"
  echo "== $target: ${seconds}s"
  # Inputs that take seconds are findings too (the mail thread must not stall).
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/crashes/" \
    "$work/corpus" "$seeds" >"$work/log.txt" 2>&1; then
    found+=("$target")
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*check failed|.*runtime error)" "$work/log.txt" | head -5 || true
    echo "   reproducer: $(ls -t "$work/crashes" | head -1)"
  fi
  grep -E "stat::number_of_executed_units|cov: " "$work/log.txt" | tail -2 || true
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    "$build/fuzz/${target}_fuzz" -merge=1 "$seeds" "$work/corpus" >>"$work/log.txt" 2>&1
  fi
done

if [ ${#found[@]} -gt 0 ]; then
  echo "findings in: ${found[*]} (see $scratch/<target>/log.txt)"
  exit 1
fi
echo "no findings"
