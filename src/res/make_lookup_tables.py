#!/usr/bin/env python3
"""Writes the camera's colour look-up tables as 512 x 512 RGB PNGs.

A table is 8 x 8 tiles of 64 x 64 pixels: blue level b (0-63) picks the tile
(column b % 8, row b // 8); inside it, the column is the red level and the row
the green level. The pixel found there is the new colour. Each table here is
a colour grade of the identity table, so the grades stay ours and can be
redrawn after a change. Run it from this folder; the PNGs are committed so
that a build needs nothing but the files.
"""
import struct
import zlib

LEVELS = 64
TILE = 64
SIZE = 512


def level_value(i):
    # The identity: level 63 is full intensity, so (255, 0, 0) stays itself.
    return round(i * 255 / (LEVELS - 1))


def clamp(v):
    return max(0, min(255, int(round(v))))


def curve(x, gamma=1.0, lift=0.0, gain=1.0, contrast=0.0):
    """One channel in 0..1: gamma, then an S-curve of strength `contrast`,
    then lift of the blacks and gain of the whites."""
    y = min(1.0, max(0.0, x)) ** gamma
    if contrast:
        s = y * y * (3 - 2 * y)
        y = y + (s - y) * contrast
    return lift + (gain - lift) * y


def saturate(r, g, b, amount):
    grey = 0.299 * r + 0.587 * g + 0.114 * b
    return (grey + (r - grey) * amount, grey + (g - grey) * amount, grey + (b - grey) * amount)


def identity(r, g, b):
    return r, g, b


def subash(r, g, b):
    # Warm evening light: reds and greens lifted, blues held back, a little richer.
    r, g, b = saturate(r, g, b, 1.1)
    return (curve(r, gamma=0.88, lift=0.03, gain=1.0),
            curve(g, gamma=0.97, lift=0.02, gain=0.96),
            curve(b, gamma=1.12, lift=0.04, gain=0.82))


def inciting(r, g, b):
    # Bold: a strong S-curve and deeper colours.
    r, g, b = saturate(r, g, b, 1.35)
    return (curve(r, contrast=0.55), curve(g, contrast=0.55), curve(b, contrast=0.5, gain=0.97))


def morning(r, g, b):
    # Soft morning light: shadows lifted, a brighter midtone, a faint rose cast.
    r, g, b = saturate(r, g, b, 0.9)
    return (curve(r, gamma=0.8, lift=0.07, gain=1.0),
            curve(g, gamma=0.84, lift=0.06, gain=0.98),
            curve(b, gamma=0.86, lift=0.08, gain=0.97))


def table(grade):
    rows = []
    for y in range(SIZE):
        tile_row, green = divmod(y, TILE)
        row = bytearray()
        for x in range(SIZE):
            tile_col, red = divmod(x, TILE)
            blue = tile_row * 8 + tile_col
            r, g, b = (level_value(v) / 255 for v in (red, green, blue))
            row += bytes(clamp(c * 255) for c in grade(r, g, b))
        rows.append(row)
    return rows


def write_png(path, rows):
    raw = bytearray()
    for row in rows:
        # Filter "Sub": the tables change by small steps along a row.
        raw.append(1)
        prev = bytes(3)
        for i in range(0, len(row), 3):
            px = row[i:i + 3]
            raw += bytes((px[k] - prev[k]) & 0xFF for k in range(3))
            prev = px

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    # "cool" is the identity: it only reduces colours to 6 bits per channel.
    for name, grade in (("cool", identity), ("subash", subash), ("Inciting", inciting), ("morning", morning)):
        write_png("lookup/lookup_%s.png" % name, table(grade))
