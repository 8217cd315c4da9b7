#!/usr/bin/env python3
"""Decodes a data-structure text (list or map) into a canonical line, independently of the engine.

The text is hexadecimal, two digits per byte, of a little-endian stream: an int32 header
(301/302 list, 401/402 map), an int32 count, then values (a map: key then value). A value is
an int32 kind and its payload. Output, one value each:
  r:<16 hex digits of the double's bits>  b:<same>  s:<hex of the text's bytes>
  i:<int32>  l:<int64>  p:<int64>  u  a[(<values>)(<values>)]  ?<kind>
"""
import struct
import sys


def hex_bytes(text):
    out = bytearray()
    i = 0
    digits = "0123456789abcdefABCDEF"
    while i + 1 < len(text) and text[i] in digits and text[i + 1] in digits:
        out.append(int(text[i:i + 2], 16))
        i += 2
    return bytes(out)


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise ValueError("text ends inside a value")
        (v,) = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return v

    def i32(self):
        return self.take("<i")

    def i64(self):
        return self.take("<q")

    def bits(self):
        return "%016x" % self.take("<Q")

    def string(self):
        n = self.take("<I")
        if self.pos + n > len(self.data):
            raise ValueError("text ends inside a string")
        s = self.data[self.pos:self.pos + n]
        self.pos += n
        return s.hex()

    def value(self):
        kind = self.i32()
        if kind == 0:
            return "r:" + self.bits()
        if kind == 13:
            return "b:" + self.bits()
        if kind == 1:
            return "s:" + self.string()
        if kind == 2:
            rows = []
            for _ in range(self.i32()):
                n = self.i32()
                rows.append("(" + ",".join(self.value() for _ in range(n)) + ")")
            return "a[" + "".join(rows) + "]"
        if kind == 3:
            return "p:%d" % self.i64()
        if kind == 5:
            return "u"
        if kind == 7:
            return "i:%d" % self.i32()
        if kind == 10:
            return "l:%d" % self.i64()
        return "?%d" % kind


def decode(text):
    r = Reader(hex_bytes(text.strip()))
    header = r.i32()
    count = r.i32()
    if header in (301, 302):
        return "list " + " ".join(r.value() for _ in range(count))
    if header in (401, 402):
        pairs = []
        for _ in range(count):
            k = r.value()
            v = r.value()
            pairs.append(k + "=" + v)
        return "map " + " ".join(pairs)
    raise ValueError("unknown header %d" % header)


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        print(decode(f.read()))
