#!/usr/bin/python3
"""The floor for a header scan: log in over STLS (certificate checked), then
TOP n 3 for every message with a window of commands in flight, reading each
reply to its end without decoding anything.

    raw_top_scan.py HOST PORT USER PASSWORD CA [WINDOW]
"""
import socket, ssl, sys, time

host, port, user, password, ca = sys.argv[1:6]
window = int(sys.argv[6]) if len(sys.argv) > 6 else 64
start = time.monotonic()
raw = socket.create_connection((host, int(port)))
plain = raw.makefile("rb")
def line(f):
    return f.readline()
line(plain)
raw.sendall(b"STLS\r\n")
assert line(plain).startswith(b"+OK")
context = ssl.create_default_context(cafile=ca)
sock = context.wrap_socket(raw, server_hostname=host)
f = sock.makefile("rb")
def command(text):
    sock.sendall(text.encode() + b"\r\n")
    reply = line(f)
    assert reply.startswith(b"+OK"), reply
    return reply
command("USER " + user)
command("PASS " + password)
count = int(command("STAT").split()[1])
sent = done = 0
while done < count:
    burst = []
    while sent < count and sent - done < window:
        sent += 1
        burst.append(b"TOP %d 3\r\n" % sent)
    if burst:
        sock.sendall(b"".join(burst))
    assert line(f).startswith(b"+OK")
    while line(f) != b".\r\n":
        pass
    done += 1
sock.sendall(b"QUIT\r\n")
import resource
print("operation=raw_scan ms=%d peak_kb=%d messages=%d" % ((time.monotonic() - start) * 1000,
      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, count))
