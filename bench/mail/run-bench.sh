#!/bin/bash
# Mail benchmarks against the test servers (Dovecot, aiosmtpd) on loopback.
#
#   bench/mail/run-bench.sh [BUILD_DIR]
#
# BUILD_DIR must be configured with -DORVO_BENCH=ON (default: build-bench).
# MAIL_BENCH_PARTS="scan attachments" chooses the parts (default: both).
# Prints one line per measurement: header scans of 1,000 and 10,000 messages
# (TOP n 3 for each, pipelined and one command at a time, direct and through a
# proxy adding 5 ms each way), send and retr of a 50 MB attachment against curl
# retrieving the same message, and the 200 MB attachment round trip.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-bench}"
tool="$build/bench/mail/mail_bench_tool"
cmake --build "$build" --target mail_bench_tool >/dev/null

. "$root/bench/services.sh"
host="$ORVO_TEST_MAIL_HOST"
pass="$ORVO_TEST_MAIL_PASSWORD"
ca="$ORVO_TEST_CA_CERT"

fill_mailbox() { # USER COUNT: network-disk sized mails straight into the Maildir
    /usr/bin/python3 - "$ORVO_TEST_MAIL_ROOT/$1/Maildir" "$2" "$ORVO_TEST_MAIL_UID" <<'PY'
import base64, os, sys
maildir, count, uid = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
marker = "#:::$-Card-Farnwick-Plumo-Soft:::#我的图片".encode("gb18030")
for i in range(1, count + 1):
    name = ("文件%d.jpg" % i).encode("gb18030")
    mail = (b"Date: Tue, 05 Mar 2024 09:07:00 +0800\nFrom: =?gb2312?B?" + base64.b64encode(name) +
            b"?= <orvo@orvo.test>\nTo: orvo@orvo.test\nSubject: =?gb2312?B?" + base64.b64encode(marker) +
            b"?=\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
            b"Content-Type: text/plain\n\nbody\n--b\nContent-Type: application/octet-stream; name=\"x.jpg\"\n"
            b"Content-Transfer-Encoding: base64\n\n" + (b"QUJD" * 19 + b"\n") * 40 + b"--b--\n")
    path = os.path.join(maildir, "new", "1700000000.Q%08d.bench" % i)
    with open(path, "wb") as out:
        out.write(mail)
    os.chown(path, uid, uid)
PY
}

measure() { # COMMAND...: wall time and peak memory of a child process
    /usr/bin/python3 -c 'import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], check=True)
print("ms=%d peak_kb=%d" % ((time.monotonic() - start) * 1000, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))' "$@"
}

free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

parts="${MAIL_BENCH_PARTS:-scan attachments}"
if [[ " $parts " == *" scan "* ]]; then
fill_mailbox orvo2 1000
fill_mailbox orvo3 10000
proxy_port="$(free_port)"
/usr/bin/python3 "$root/bench/mail/delay_proxy.py" "$proxy_port" "$ORVO_TEST_POP3_PORT" 5 &
bench_pids+=($!)
sleep 0.5

echo "# header scan: TOP n 3 for every message (STLS-encrypted POP3)"
for user in orvo2 orvo3; do
    "$tool" scan "$host" "$ORVO_TEST_POP3_PORT" "$user" "$pass" "$ca" >/dev/null # let Dovecot index first
    for route in loopback delay5ms; do
        port="$ORVO_TEST_POP3_PORT"
        [ "$route" = delay5ms ] && port="$proxy_port"
        for mode in pipe nopipe; do
            printf '%s %s %s: ' "$user" "$route" "$mode"
            "$tool" scan "$host" "$port" "$user" "$pass" "$ca" "$mode"
        done
    done
done
fi

measure_attachment() { # SIZE_MB USER
    local size="$1" user="$2" file="$state/attachment-$1MB.bin"
    head -c "$((size * 1024 * 1024))" /dev/urandom >"$file"
    echo "# ${size} MB attachment"
    printf 'send: '
    "$tool" send "$host" "$ORVO_TEST_SMTP_PORT" "$user" "$pass" "$ca" "$file" "$user@$ORVO_TEST_MAIL_DOMAIN"
    printf 'retr: '
    "$tool" retr "$host" "$ORVO_TEST_POP3_PORT" "$user" "$pass" "$ca" 1 "$state/saved.bin"
    if cmp -s "$file" "$state/saved.bin"; then echo "attachment bytes: identical"; else echo "attachment bytes: DIFFER"; fi
    printf 'curl retr: '
    measure curl -s --ssl-reqd --cacert "$ca" -u "$user:$pass" "pop3://$host:$ORVO_TEST_POP3_PORT/1" \
        -o "$state/curl.eml"
    rm -f "$file" "$state/saved.bin" "$state/curl.eml"
}

if [[ " $parts " == *" attachments "* ]]; then
    measure_attachment 50 orvo4
    measure_attachment 200 orvo5
fi
