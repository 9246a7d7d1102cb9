#!/usr/bin/python3
"""Test SMTP server: delivers every accepted mail into the recipient's Maildir.

Two listeners on 127.0.0.1: one plain port offering STARTTLS, one implicit-TLS
port. Both require AUTH (PLAIN or LOGIN) with the test users' password. A mail
for user@anything goes to MAIL_ROOT/user/Maildir when that directory exists,
otherwise to the default user's Maildir.
"""
import argparse
import os
import signal
import socket
import ssl
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class MaildirDelivery:
    def __init__(self, mail_root, default_user, uid, gid):
        self.mail_root = mail_root
        self.default_user = default_user
        self.uid = uid
        self.gid = gid
        self.counter = 0
        self.lock = threading.Lock()

    def maildir_for(self, address):
        local = address.split("@", 1)[0].strip().lower()
        path = os.path.join(self.mail_root, local, "Maildir")
        if local and os.path.isdir(path):
            return path
        return os.path.join(self.mail_root, self.default_user, "Maildir")

    def deliver(self, maildir, content):
        with self.lock:
            self.counter += 1
            # Dovecot numbers new mails in the order of their file names.
            unique = "%d.Q%08dP%d.orvo-test" % (time.time(), self.counter, os.getpid())
        tmp = os.path.join(maildir, "tmp", unique)
        with open(tmp, "wb") as out:
            out.write(content.replace(b"\r\n", b"\n"))
        try:
            os.chown(tmp, self.uid, self.gid)
        except PermissionError:
            pass
        os.rename(tmp, os.path.join(maildir, "new", unique))

    async def handle_DATA(self, server, session, envelope):
        content = envelope.original_content or envelope.content
        # As a delivering server does: the envelope sender goes on top.
        content = b"Return-Path: <" + (envelope.mail_from or "").encode() + b">\r\n" + content
        for maildir in sorted({self.maildir_for(rcpt) for rcpt in envelope.rcpt_tos}):
            self.deliver(maildir, content)
        return "250 OK delivered"


class PasswordCheck:
    def __init__(self, users, password):
        self.users = users
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            user = auth_data.login.decode(errors="replace")
            if user in self.users and auth_data.password == self.password:
                return AuthResult(success=True)
        return AuthResult(success=False, handled=False)


def tls_context(cert, key):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--tls-port", type=int, required=True)
    parser.add_argument("--mail-root", required=True)
    parser.add_argument("--users", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--uid", type=int, default=5000)
    args = parser.parse_args()

    users = args.users.split()
    handler = MaildirDelivery(args.mail_root, users[0], args.uid, args.uid)
    common = dict(
        authenticator=PasswordCheck(users, args.password),
        auth_required=True,
        auth_require_tls=False,
        data_size_limit=None,
        server_hostname="orvo-test-smtp",
    )
    plain = Controller(handler, hostname="127.0.0.1", port=args.port,
                       tls_context=tls_context(args.cert, args.key), **common)
    implicit = Controller(handler, hostname="127.0.0.1", port=args.tls_port,
                          ssl_context=tls_context(args.cert, args.key), **common)
    plain.start()
    implicit.start()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.wait(1):
        pass
    plain.stop()
    implicit.stop()


if __name__ == "__main__":
    main()
