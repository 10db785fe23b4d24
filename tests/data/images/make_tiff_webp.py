#!/usr/bin/env python3
"""Writes rgb.tiff (4 x 3 RGB, uncompressed, little-endian, one strip) and pixel.webp (1 x 1
lossless WebP). The engine knows both types by their signatures and decodes neither."""
import base64
import struct

rows = [
    [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)],
    [(0, 0, 0), (128, 128, 128), (255, 255, 0), (0, 255, 255)],
    [(255, 0, 255), (10, 20, 30), (200, 100, 50), (1, 2, 3)],
]
pixels = bytes(c for row in rows for p in row for c in p)
width, height = 4, 3
entries = []
data_offset = 8
bps_offset = data_offset + len(pixels)
ifd_offset = bps_offset + 6
tags = [
    (256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, bps_offset), (259, 3, 1, 1), (262, 3, 1, 2),
    (273, 4, 1, data_offset), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels)),
]
out = b"II*\x00" + struct.pack("<I", ifd_offset) + pixels + struct.pack("<3H", 8, 8, 8)
out += struct.pack("<H", len(tags))
for tag, kind, count, value in tags:
    packed = struct.pack("<H", value) + b"\x00\x00" if kind == 3 and count == 1 else struct.pack("<I", value)
    out += struct.pack("<HHI", tag, kind, count) + packed
out += struct.pack("<I", 0)
with open("rgb.tiff", "wb") as f:
    f.write(out)
with open("pixel.webp", "wb") as f:
    f.write(base64.b64decode("UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA=="))
