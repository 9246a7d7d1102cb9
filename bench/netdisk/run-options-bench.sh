#!/bin/bash
# The disk's per-account choices against the test servers (Dovecot, aiosmtpd).
#
#   bench/netdisk/run-options-bench.sh [BUILD_DIR]
#
# BUILD_DIR must be configured with -DORVO_BENCH=ON (default: build-bench).
#  1. Scan of a mailbox of 10,000 mails (5,000 of them disk mails): over IMAP
#     (one search, one header fetch) beside the POP3 scan and the raw
#     pipelined TOP floor, on loopback and through proxies adding 5 ms and
#     50 ms each way. Goal: 10,000 mails over IMAP at 50 ms in under 2 s.
#  2. Download of a sealed 50 MB file beside curl fetching the same mail, in
#     five alternating pairs with the median of their ratios. Goal: 1.30x.
#  3. Peak memory of a sealed 500 MB file in 20 MB parts, uploaded and
#     downloaded over IMAP, each in a process of its own. Goal: under 64 MB.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-bench}"
tool="$build/bench/netdisk/netdisk_bench_tool"
raw="$root/bench/netdisk/raw_top_scan.py"
cmake --build "$build" --target netdisk_bench_tool >/dev/null

. "$root/bench/services.sh"
. "$root/bench/netdisk/common.sh"
host="$ORVO_TEST_MAIL_HOST"
pass="$ORVO_TEST_MAIL_PASSWORD"
ca="$ORVO_TEST_CA_CERT"

declare -A pop3_at imap_at
pop3_at[loopback]=$ORVO_TEST_POP3_PORT imap_at[loopback]=$ORVO_TEST_IMAP_PORT
delay() { # ROUTE_TABLE ROUTE TARGET_PORT DELAY_MS: a proxy for the route
    local port
    port="$(free_port)"
    /usr/bin/python3 "$root/bench/mail/delay_proxy.py" "$port" "$3" "$4" >/dev/null 2>&1 &
    bench_pids+=($!)
    eval "$1[$2]=$port"
}

echo "# 1. scan of 10,000 mails: IMAP, POP3, raw pipelined TOP"
fill_mailbox orvo3 10000
for ms in 5 50; do
    delay pop3_at "delay${ms}ms" "$ORVO_TEST_POP3_PORT" $ms
    delay imap_at "delay${ms}ms" "$ORVO_TEST_IMAP_PORT" $ms
done
sleep 0.5
"$raw" "$host" "$ORVO_TEST_POP3_PORT" orvo3 "$pass" "$ca" >/dev/null # let Dovecot index first
"$tool" scan "$host" "$ORVO_TEST_IMAP_PORT" orvo3 "$pass" "$ca" --imap=INBOX >/dev/null
for route in loopback delay5ms delay50ms; do
    printf '%s imap: ' "$route"
    "$tool" scan "$host" "${imap_at[$route]}" orvo3 "$pass" "$ca" --imap=INBOX
    printf '%s pop3: ' "$route"
    "$tool" scan "$host" "${pop3_at[$route]}" orvo3 "$pass" "$ca"
    printf '%s raw:  ' "$route"
    "$raw" "$host" "${pop3_at[$route]}" orvo3 "$pass" "$ca"
done

echo "# 2. sealed 50 MB download against curl"
file="$state/big.bin"
head -c $((50 * 1024 * 1024)) /dev/urandom >"$file"
sealed=(--passphrase=bench-口令)
"$tool" upload "$host" "$ORVO_TEST_SMTP_PORT" orvo4 "$pass" "$ca" "$file" "orvo4@$ORVO_TEST_MAIL_DOMAIN" "${sealed[@]}"
download_against_curl "sealed download" "$file" orvo4 "${sealed[@]}"
rm -f "$file" "$state/saved.bin" "$state/curl.eml"

echo "# 3. sealed 500 MB in 20 MB parts over IMAP: peak memory"
head -c $((500 * 1024 * 1024)) /dev/urandom >"$file"
options=(--imap=Orvo --passphrase=bench-口令 --part-mb=20)
"$tool" upload "$host" "$ORVO_TEST_IMAP_PORT" orvo5 "$pass" "$ca" "$file" "orvo5@$ORVO_TEST_MAIL_DOMAIN" "${options[@]}"
"$tool" download "$host" "$ORVO_TEST_IMAP_PORT" orvo5 "$pass" "$ca" big.bin "$state/saved.bin" "${options[@]}"
cmp -s "$file" "$state/saved.bin" && echo "bytes: identical" || echo "bytes: DIFFER"
