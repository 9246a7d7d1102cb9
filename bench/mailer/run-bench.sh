#!/bin/bash
# Batch-send benchmark against the test SMTP server (aiosmtpd, STARTTLS) on loopback.
#
#   bench/mailer/run-bench.sh [BUILD_DIR] [COUNT]
#
# BUILD_DIR must be configured with -DORVO_BENCH=ON (default: build-bench).
# COUNT mails (default 1000) with a 1 MB attachment to one recipient, sent:
#   - by the mail sender's batch (one connection for all),
#   - by a curl loop (one curl, so one connection and TLS handshake, per mail),
#   - by raw_smtp.py, the floor: one connection, the mail composed once,
#     pipelined when the server offers PIPELINING.
# Prints one line per way with the wall time and the ratio to the floor.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-bench}"
count="${2:-1000}"
tool="$build/bench/mailer/mailer_batch_bench"
cmake --build "$build" --target mailer_batch_bench >/dev/null

. "$root/bench/services.sh"
host="$ORVO_TEST_MAIL_HOST"
port="$ORVO_TEST_SMTP_PORT"
pass="$ORVO_TEST_MAIL_PASSWORD"
ca="$ORVO_TEST_CA_CERT"
user=orvo7
rcpt="orvo8@$ORVO_TEST_MAIL_DOMAIN"
inbox="$ORVO_TEST_MAIL_ROOT/orvo8/Maildir/new"

head -c 1048576 /dev/urandom >"$state/bench.bin"
/usr/bin/python3 "$root/bench/mailer/make_mail.py" "$state/bench.bin" "$user@$ORVO_TEST_MAIL_DOMAIN" "$rcpt" "$state/bench.eml"

delivered() { find "$inbox" -type f | wc -l; }
empty_inbox() { find "$inbox" -type f -delete; }
ms_of() { sed -n 's/.*ms=\([0-9]*\).*/\1/p'; }

empty_inbox
floor_line="$(/usr/bin/python3 "$root/bench/mailer/raw_smtp.py" "$host" "$port" "$user" "$pass" "$ca" "$count" "$state/bench.eml" "$rcpt")"
floor="$(echo "$floor_line" | ms_of)"
echo "raw SMTP floor (one connection, $floor_line): ${floor} ms, delivered $(delivered)"

empty_inbox
ours="$("$tool" "$host" "$port" "$user" "$pass" "$ca" "$count" "$state/bench.bin" "$rcpt" | ms_of)"
echo "mail sender batch (one connection): ${ours} ms, delivered $(delivered), $(awk "BEGIN{printf \"%.2f\", $ours/$floor}")x floor"

empty_inbox
start=$(date +%s%N)
for _ in $(seq "$count"); do
    curl -s --ssl-reqd --cacert "$ca" --user "$user:$pass" --mail-from "$user@$ORVO_TEST_MAIL_DOMAIN" \
        --mail-rcpt "$rcpt" --upload-file "$state/bench.eml" "smtp://$host:$port"
done
curl_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "curl loop (one connection per mail): ${curl_ms} ms, delivered $(delivered), $(awk "BEGIN{printf \"%.2f\", $curl_ms/$floor}")x floor; batch is $(awk "BEGIN{printf \"%.2f\", $curl_ms/$ours}")x faster"
empty_inbox

# The window while COUNT mails with a 10 MB attachment go out to a sink server
# (the test server would spend minutes writing them to disk): the longest time
# the window thread was kept from its events.
stall="$build/bench/mailer/mailer_window_stall"
cmake --build "$build" --target mailer_window_stall >/dev/null
head -c 10485760 /dev/urandom >"$state/big.bin"
sink_port="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
/usr/bin/python3 "$root/bench/mailer/sink_smtpd.py" "$sink_port" &
bench_pids+=($!)
sleep 0.5
echo "window during the batch (10 MB attachment): $(QT_QPA_PLATFORM=offscreen "$stall" "$sink_port" "$count" "$state/big.bin" 2>/dev/null)"
