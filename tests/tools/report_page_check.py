#!/usr/bin/env python3
"""Checks of chargerctl's report page for its test.

  report_page_check.py html PAGE      the page read by Python's HTML parser: every
                                      element closed in order, nothing that loads
                                      (no script, link, img, iframe, object, embed or
                                      base; no src, srcset, action, formaction,
                                      poster, data or a href that leaves the page),
                                      no URL scheme and no url() anywhere, and a
                                      Content-Security-Policy of default-src 'none'
  report_page_check.py colour PNG R G B TOLERANCE
                                      prints how many pixels of the PNG are within
                                      TOLERANCE of the colour in each channel
Exit status 1 with the faults on stderr; 0 otherwise.
"""
import html.parser
import struct
import sys
import zlib

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
        "source", "track", "wbr"}
LOADING = {"script", "link", "img", "iframe", "object", "embed", "base", "audio", "video",
           "source", "frame", "use", "image"}
LOADING_ATTRIBUTES = {"src", "srcset", "action", "formaction", "poster", "data", "xlink:href",
                      "background", "ping"}


class Checker(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.faults = []
        self.policy = None

    def fault(self, text):
        self.faults.append("line %d: %s" % (self.getpos()[0], text))

    def attributes(self, tag, attrs):
        if tag in LOADING:
            self.fault("a <%s> element" % tag)
        for name, value in attrs:
            if name in LOADING_ATTRIBUTES:
                self.fault("attribute %s on <%s>" % (name, tag))
            if name == "href" and not (value or "").startswith("#"):
                self.fault("a link out of the page: %r" % value)
            if name.startswith("on"):
                self.fault("an event handler %s on <%s>" % (name, tag))
        if tag == "meta" and dict(attrs).get("http-equiv", "").lower() == \
                "content-security-policy":
            self.policy = dict(attrs).get("content", "")

    def handle_starttag(self, tag, attrs):
        self.attributes(tag, attrs)
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.attributes(tag, attrs)

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.fault("</%s> where <%s> is open" % (tag, self.stack[-1] if self.stack else ""))
            return
        self.stack.pop()


def check_html(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    checker = Checker()
    checker.feed(text)
    checker.close()
    faults = checker.faults
    if checker.stack:
        faults.append("not closed at the end: %s" % ", ".join(checker.stack))
    if checker.policy is None:
        faults.append("no Content-Security-Policy")
    elif not checker.policy.startswith("default-src 'none'"):
        faults.append("a policy that allows loads: %r" % checker.policy)
    if not text.startswith("<!DOCTYPE html>"):
        faults.append("no doctype")
    for needle in ("://", "url(", "@import"):
        if needle in text:
            faults.append("the page holds %r" % needle)
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults else 0


def png_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at = 8
    idat = b""
    width = height = depth = kind = interlace = None
    while at < len(data):
        length, chunk = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if chunk == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif chunk == b"IDAT":
            idat += body
        elif chunk == b"IEND":
            break
    channels = {2: 3, 6: 4}.get(kind)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError("an 8-bit RGB or RGBA PNG without interlacing is expected")
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        kind_of_filter = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + a) & 255
            elif kind_of_filter == 2:
                line[i] = (line[i] + b) & 255
            elif kind_of_filter == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + predictor) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def count_colour(path, r, g, b, tolerance):
    width, height, channels, rows = png_pixels(path)
    count = 0
    for line in rows:
        for x in range(0, width * channels, channels):
            if abs(line[x] - r) <= tolerance and abs(line[x + 1] - g) <= tolerance and \
                    abs(line[x + 2] - b) <= tolerance:
                count += 1
    print(count)
    return 0


def main(args):
    if len(args) == 2 and args[0] == "html":
        return check_html(args[1])
    if len(args) == 6 and args[0] == "colour":
        return count_colour(args[1], *(int(v) for v in args[2:]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
