# Sourced by the benchmark scripts that talk to the mail test services (with
# $root set to the source tree): starts the services in a scratch folder
# ($state, removed at exit), loads their environment, and stops them at exit
# together with any helper processes the script adds to bench_pids.
state="$(mktemp -d)"
bench_pids=()
stop_bench_services() {
    local pid
    for pid in "${bench_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    "$root/scripts/test-services.sh" stop "$state" || true
    rm -rf "$state"
}
trap stop_bench_services EXIT
"$root/scripts/test-services.sh" start "$state" >/dev/null
set -a
# shellcheck disable=SC1091
. "$state/env"
set +a
