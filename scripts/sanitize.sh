#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (leak checks on) and runs every test under it, with the mail test services
# started as ./test does. Exits non-zero on any failure or sanitizer report.
#
#   scripts/sanitize.sh [BUILD_DIR] [ctest arguments...]
#
# BUILD_DIR defaults to build-asan beside the sources; JOBS (default: all
# cores) sets build and test parallelism. The build uses clang, whose
# undefined-behaviour checks include float-to-integer overflow (GCC's do not).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-asan}"
[ $# -gt 0 ] && shift
jobs="${JOBS:-$(nproc)}"

"$root/scripts/deps.sh" sanitize
if [ ! -f "$dir/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVO_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
fi
cmake --build "$dir" -j"$jobs"

state=$(mktemp -d)
stop_services() {
  "$root/scripts/test-services.sh" stop "$state" || true
  rm -rf "$state"
}
trap stop_services EXIT
"$root/scripts/test-services.sh" start "$state"
set -a
# shellcheck disable=SC1091
. "$state/env"
set +a

# The first report ends the program, so ctest counts it as a failure. Leaks
# in system libraries (Qt, fontconfig, GLib...) are suppressed by name only.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
