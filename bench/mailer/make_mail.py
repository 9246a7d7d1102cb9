#!/usr/bin/python3
"""Composes the benchmark's mail once, as the sender would: GBK subject and
body, one base64 attachment. make_mail.py ATTACHMENT FROM TO OUT"""
import base64
import os
import sys

attachment, sender, rcpt, out = sys.argv[1:5]
with open(attachment, "rb") as f:
    payload = base64.encodebytes(f.read()).replace(b"\n", b"\r\n")
subject = b"=?gb2312?B?" + base64.b64encode("批量测试".encode("gbk")) + b"?="
name = os.path.basename(attachment).encode()
mail = (b"From: " + sender.encode() + b"\r\nTo: " + rcpt.encode() + b"\r\nSubject: " + subject +
        b"\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
        b"Content-Type: text/plain; charset=\"gb2312\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        base64.b64encode("正文".encode("gbk")) + b"\r\n--b\r\nContent-Type: application/octet-stream; name=\"" +
        name + b"\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
        b"\"\r\n\r\n" + payload + b"--b--\r\n")
with open(out, "wb") as f:
    f.write(mail)
