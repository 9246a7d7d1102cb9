#!/usr/bin/python3
"""An SMTP server that accepts every mail and throws it away, fast enough not
to be the bottleneck of a responsiveness run: no TLS, no AUTH, DATA read in
large pieces. sink_smtpd.py PORT"""
import socket
import sys
import threading


def serve(conn):
    conn.sendall(b"220 sink\r\n")
    buffer = b""
    while True:
        while b"\r\n" not in buffer:
            piece = conn.recv(65536)
            if not piece:
                return
            buffer += piece
        line, buffer = buffer.split(b"\r\n", 1)
        verb = line[:4].upper()
        if verb == b"EHLO":
            conn.sendall(b"250-sink\r\n250 8BITMIME\r\n")
        elif verb == b"DATA":
            conn.sendall(b"354 go on\r\n")
            while True:
                end = buffer.find(b"\r\n.\r\n")
                if end >= 0 or buffer.startswith(b".\r\n"):
                    buffer = buffer[end + 5:] if end >= 0 else buffer[3:]
                    break
                buffer = buffer[-4:]
                piece = conn.recv(1 << 20)
                if not piece:
                    return
                buffer += piece
            conn.sendall(b"250 taken\r\n")
        elif verb == b"QUIT":
            conn.sendall(b"221 bye\r\n")
            return
        else:
            conn.sendall(b"250 ok\r\n")


def main():
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", int(sys.argv[1])))
    listener.listen(4)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
