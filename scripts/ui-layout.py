#!/usr/bin/env python3
"""Saves Qt Designer forms in Designer's indented layout (one element a line,
one space a level), with the parsed XML unchanged.

  scripts/ui-layout.py write FILE...   re-save; says "same" when the parsed
                                       XML is unchanged (it always should be)
  scripts/ui-layout.py check FILE...   change nothing; list forms not in the
                                       layout, exit 1 when there are any
"""
import os
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr


def blank(s):
    return s is None or s.strip() == ""


def canon(e):
    # Whitespace between elements is layout; text of leaf elements is content.
    kids = list(e)
    text = e.text if not kids else (None if blank(e.text) else e.text)
    for k in kids:
        assert blank(k.tail), "mixed content"
    return (e.tag, tuple(e.attrib.items()), text or "", tuple(canon(k) for k in kids))


def attrs(e):
    return "".join(" %s=%s" % (k, quoteattr(v)) for k, v in e.attrib.items())


def emit(e, depth, out):
    pad = " " * depth
    kids = list(e)
    if kids:
        assert blank(e.text), "mixed content in <%s>" % e.tag
        out.append("%s<%s%s>" % (pad, e.tag, attrs(e)))
        for k in kids:
            emit(k, depth + 1, out)
        out.append("%s</%s>" % (pad, e.tag))
    elif e.text is None or e.text == "":
        out.append("%s<%s%s/>" % (pad, e.tag, attrs(e)))
    else:
        out.append("%s<%s%s>%s</%s>" % (pad, e.tag, attrs(e), escape(e.text), e.tag))


def layout(path):
    root = ET.parse(path).getroot()
    out = ['<?xml version="1.0" encoding="UTF-8"?>']
    emit(root, 0, out)
    return "\n".join(out) + "\n"


def main():
    mode, files = sys.argv[1], sys.argv[2:]
    bad = 0
    for f in files:
        text = layout(f)
        if mode == "check":
            laid_out = open(f, encoding="utf-8").read() == text
            bad += not laid_out
            if not laid_out:
                print("not in Designer's layout: %s" % f)
            continue
        before = canon(ET.parse(f).getroot())
        with open(f + ".tmp", "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(f + ".tmp", f)
        same = before == canon(ET.fromstring(text.encode("utf-8")))
        bad += not same
        print("%s %s" % ("same" if same else "DIFFERENT", f))
    sys.exit(1 if bad else 0)


main()
