#!/usr/bin/env python3
"""Writes the sample game's texture page: a 64 x 64 RGBA PNG of placeholder art, as hex.

Row 0: a 16 x 16 block (the instances' sprite) and a 16 x 16 ball (the sprite elements').
Row 1: four 16 x 16 tiles (0 empty, 1 grass, 2 earth, 3 brick). Rows 2-3: a 32 x 32 sky.
"""
import struct
import sys
import zlib

W = H = 64


def page():
    px = [[(0, 0, 0, 0)] * W for _ in range(H)]

    def put(x, y, c):
        px[y][x] = c

    for y in range(16):
        for x in range(16):
            edge = x in (0, 15) or y in (0, 15)
            put(x, y, (120, 80, 0, 255) if edge else (240, 200, 40, 255))
            dx, dy = x - 7.5, y - 7.5
            if dx * dx + dy * dy <= 7.5 * 7.5:
                put(16 + x, y, (220, 40, 40, 255) if dx * dx + dy * dy > 16 else (255, 150, 150, 255))
            put(16 + 16 + x, 16 + y, (150, 90, 40, 255) if (x + y) % 5 else (120, 70, 30, 255))
            put(16 + x, 16 + y, (40, 170, 60, 255) if y >= 4 else (90, 220, 90, 255))
            brick = (y % 8 == 7) or ((x + (4 if (y // 8) % 2 else 0)) % 8 == 7)
            put(48 + x, 16 + y, (90, 90, 90, 255) if brick else (170, 60, 50, 255))
    for y in range(32):
        for x in range(32):
            light = ((x // 8) + (y // 8)) % 2 == 0
            put(x, 32 + y, (110, 160, 230, 255) if light else (90, 140, 210, 255))
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    sys.stdout.write(page().hex() + "\n")
