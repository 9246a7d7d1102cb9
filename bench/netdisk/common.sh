# Sourced by the disk benchmarks (after bench/services.sh, with $tool, $host,
# $pass and $ca set).
#
# fill_mailbox USER COUNT: disk mails and other programs' mails, alternating,
# put straight into the user's Maildir inbox.
fill_mailbox() { # USER COUNT: disk mails and foreign mails, alternating
    /usr/bin/python3 - "$ORVO_TEST_MAIL_ROOT/$1/Maildir" "$2" "$ORVO_TEST_MAIL_UID" "$1@$ORVO_TEST_MAIL_DOMAIN" <<'PY'
import base64, os, sys
maildir, count, uid, me = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].encode()
marker = "#:::$-Card-Farnwick-Plumo-Soft:::#我的图片".encode("gb18030")
for i in range(1, count + 1):
    if i % 2:
        name = ("文件%d.jpg" % i).encode("gb18030")
        head = (b"From: =?gb2312?B?" + base64.b64encode(name) + b"?= <" + me + b">\nSubject: =?gb2312?B?" +
                base64.b64encode(marker) + b"?=\n")
    else:
        head = b"From: Shop <shop@example.org>\nSubject: offer %d\n" % i
    mail = (b"Date: Tue, 05 Mar 2024 09:07:00 +0800\n" + head + b"To: " + me +
            b"\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
            b"Content-Type: text/plain\n\nbody\n--b\nContent-Type: application/octet-stream; name=\"x.jpg\"\n"
            b"Content-Transfer-Encoding: base64\n\n" + (b"QUJD" * 19 + b"\n") * 40 + b"--b--\n")
    path = os.path.join(maildir, "new", "1700000000.Q%08d.bench" % i)
    with open(path, "wb") as out:
        out.write(mail)
    os.chown(path, uid, uid)
PY
}

# free_port: a loopback port nobody listens on.
free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# download_against_curl LABEL FILE USER [TOOL OPTIONS...]: five alternating
# pairs of the disk downloading FILE (uploaded before to USER's mailbox over
# POP3) and curl fetching the same mail, each line printed, then the median of
# the ratios. A single transfer of this size varies by a quarter from run to
# run on a shared machine.
download_against_curl() {
    local label="$1" file="$2" user="$3"
    shift 3
    local pairs="$state/pairs.$label"
    : >"$pairs"
    for _ in 1 2 3 4 5; do
        printf 'disk: '
        "$tool" download "$host" "$ORVO_TEST_POP3_PORT" "$user" "$pass" "$ca" "$(basename "$file")" \
            "$state/saved.bin" "$@" | tee -a "$pairs"
        cmp -s "$file" "$state/saved.bin" && echo "bytes: identical" || echo "bytes: DIFFER"
        printf 'curl: '
        /usr/bin/python3 -c 'import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], check=True)
print("operation=curl ms=%d peak_kb=%d" % ((time.monotonic() - start) * 1000, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))' \
            curl -s --ssl-reqd --cacert "$ca" -u "$user:$pass" "pop3://$host:$ORVO_TEST_POP3_PORT/1" \
            -o "$state/curl.eml" | tee -a "$pairs"
    done
    /usr/bin/python3 - "$pairs" "$label" <<'PY'
import re, statistics, sys
ms = [int(re.search(r"ms=(\d+)", line).group(1)) for line in open(sys.argv[1])]
ratios = [disk / curl for disk, curl in zip(ms[0::2], ms[1::2])]
print("%s/curl: median %.2fx (runs %s), goal 1.30x" % (sys.argv[2], statistics.median(ratios), " ".join("%.2f" % r for r in ratios)))
PY
}
