#!/usr/bin/python3
"""The floor of a batch send: one connection (STARTTLS, AUTH PLAIN), the mail
composed once, then MAIL/RCPT/DATA for every copy, pipelined when the server
offers PIPELINING.

    raw_smtp.py HOST PORT USER PASSWORD CA_FILE COUNT MAIL_FILE RECIPIENT
"""
import base64
import socket
import ssl
import sys
import time


def main():
    host, port, user, password, ca, count, mail_file, rcpt = sys.argv[1:9]
    with open(mail_file, "rb") as f:
        data = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    data = b"\r\n".join(b"." + line if line.startswith(b".") else line for line in data.split(b"\r\n"))
    if not data.endswith(b"\r\n"):
        data += b"\r\n"
    data += b".\r\n"
    start = time.monotonic()
    sock = socket.create_connection((host, int(port)))
    reader = sock.makefile("rb")

    def reply():
        lines = []
        while True:
            line = reader.readline()
            if not line:
                raise SystemExit("connection closed")
            lines.append(line)
            if line[3:4] != b"-":
                return int(line[:3]), lines

    def command(line, expected):
        sock.sendall(line + b"\r\n")
        code, lines = reply()
        if code // 100 != expected:
            raise SystemExit(b"".join(lines).decode(errors="replace"))
        return lines

    reply()
    command(b"EHLO bench", 2)
    command(b"STARTTLS", 2)
    context = ssl.create_default_context(cafile=ca)
    sock = context.wrap_socket(sock, server_hostname=host)
    reader = sock.makefile("rb")
    features = command(b"EHLO bench", 2)
    pipelining = any(b"PIPELINING" in line.upper() for line in features)
    command(b"AUTH PLAIN " + base64.b64encode(b"\0" + user.encode() + b"\0" + password.encode()), 2)
    envelope = [b"MAIL FROM:<" + user.encode() + b"@orvo.test>", b"RCPT TO:<" + rcpt.encode() + b">", b"DATA"]
    for _ in range(int(count)):
        if pipelining:
            sock.sendall(b"".join(line + b"\r\n" for line in envelope))
            for expected in (2, 2, 3):
                code, lines = reply()
                if code // 100 != expected:
                    raise SystemExit(b"".join(lines).decode(errors="replace"))
        else:
            for line, expected in zip(envelope, (2, 2, 3)):
                command(line, expected)
        sock.sendall(data)
        code, lines = reply()
        if code // 100 != 2:
            raise SystemExit(b"".join(lines).decode(errors="replace"))
    command(b"QUIT", 2)
    print("ms=%d pipelining=%s" % ((time.monotonic() - start) * 1000, "yes" if pipelining else "no"))


if __name__ == "__main__":
    main()
