#!/bin/bash
# Network disk benchmarks against the test servers (Dovecot, aiosmtpd).
#
#   bench/netdisk/run-bench.sh [BUILD_DIR]
#
# BUILD_DIR must be configured with -DORVO_BENCH=ON (default: build-bench).
# Prints, for mailboxes of 1,000 and 10,000 mails (half of them other
# programs' mails), the disk's structure scan beside a raw pipelined TOP scan
# with the same TLS and window, on loopback and through a proxy adding 5 ms
# each way; then the download of a 50 MB file beside curl fetching the same
# mail, in five alternating pairs with the median of their ratios. Each line
# carries the wall time and the peak memory; the disk's lines also the longest
# pause of an event loop running beside the job.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-bench}"
tool="$build/bench/netdisk/netdisk_bench_tool"
raw="$root/bench/netdisk/raw_top_scan.py"
cmake --build "$build" --target netdisk_bench_tool >/dev/null

. "$root/bench/services.sh"
host="$ORVO_TEST_MAIL_HOST"
pass="$ORVO_TEST_MAIL_PASSWORD"
ca="$ORVO_TEST_CA_CERT"

. "$root/bench/netdisk/common.sh"


fill_mailbox orvo2 1000
fill_mailbox orvo3 10000
proxy_port="$(free_port)"
/usr/bin/python3 "$root/bench/mail/delay_proxy.py" "$proxy_port" "$ORVO_TEST_POP3_PORT" 5 &
bench_pids+=($!)
sleep 0.5

echo "# structure scan against the raw pipelined TOP scan"
for user in orvo2 orvo3; do
    "$raw" "$host" "$ORVO_TEST_POP3_PORT" "$user" "$pass" "$ca" >/dev/null # let Dovecot index first
    for route in loopback delay5ms; do
        port="$ORVO_TEST_POP3_PORT"
        [ "$route" = delay5ms ] && port="$proxy_port"
        printf '%s %s disk: ' "$user" "$route"
        "$tool" scan "$host" "$port" "$user" "$pass" "$ca"
        printf '%s %s raw:  ' "$user" "$route"
        "$raw" "$host" "$port" "$user" "$pass" "$ca"
    done
done

echo "# 50 MB download against curl"
file="$state/big.bin"
head -c $((50 * 1024 * 1024)) /dev/urandom >"$file"
"$tool" upload "$host" "$ORVO_TEST_SMTP_PORT" orvo4 "$pass" "$ca" "$file" "orvo4@$ORVO_TEST_MAIL_DOMAIN"
download_against_curl "download" "$file" orvo4
