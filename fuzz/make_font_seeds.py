#!/usr/bin/env python3
"""Writes the seed corpus of the font fuzz target into fuzz/corpus/font/:
small TrueType fonts assembled table by table (two or three outline
glyphs, a Unicode cmap, with and without a kerning table) and damaged
copies of them. Standard library only, so the seeds are the same on every
machine. Run it again after changing it and commit the result.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "font")


def glyph(points):
    """One contour of on-curve points (x, y), as a simple glyph."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
    out += struct.pack(">H", len(points) - 1) + struct.pack(">H", 0)
    out += bytes([0x01] * len(points))  # on curve, 16-bit deltas
    px = py = 0
    dx = b""
    dy = b""
    for x, y in points:
        dx += struct.pack(">h", x - px)
        dy += struct.pack(">h", y - py)
        px, py = x, y
    out += dx + dy
    if len(out) % 2:
        out += b"\0"
    return out


def cmap(mapping):
    """Format 4 subtable for (code, glyph) pairs of consecutive codes."""
    segs = [(c, c, g - c) for c, g in mapping] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segs)
    search = 2 * (1 << (n.bit_length() - 1))
    selector = (n.bit_length() - 1)
    body = b"".join(struct.pack(">H", s[1]) for s in segs) + b"\0\0"
    body += b"".join(struct.pack(">H", s[0]) for s in segs)
    body += b"".join(struct.pack(">h", s[2]) for s in segs)
    body += b"".join(struct.pack(">H", 0) for s in segs)
    sub = struct.pack(">HHHHHHH", 4, 14 + len(body), 0, 2 * n, search, selector, 2 * n - search) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def font(kern=False):
    glyphs = [b"", glyph([(50, 0), (300, 700), (550, 0)]), glyph([(0, 0), (0, 700), (600, 700), (600, 0)]),
              glyph([(100, -200), (100, 500), (400, 500)])]
    loca = b""
    glyf = b""
    for g in glyphs:
        loca += struct.pack(">H", len(glyf) // 2)
        glyf += g
    loca += struct.pack(">H", len(glyf) // 2)
    n = len(glyphs)
    tables = {
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0,
                             0, -200, 600, 700, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">Ihhh" + "H" + "hhh" + "hhh" + "hhhh" + "hH", 0x10000, 800, -200, 90, 600, 0, 0, 600,
                             1, 0, 0, 0, 0, 0, 0, 0, n),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x10000, n, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        b"hmtx": b"".join(struct.pack(">Hh", 600, 0) for _ in range(n)),
        b"cmap": cmap([(0x41, 1), (0x56, 2), (0x67, 3)]),
        b"loca": loca,
        b"glyf": glyf,
    }
    if kern:
        pairs = struct.pack(">HHh", 1, 2, -120) + struct.pack(">HHh", 2, 1, 40)
        sub = struct.pack(">HHHHHHH", 0, 14 + len(pairs), 0x0001, 2, 12, 1, 0) + pairs
        tables[b"kern"] = struct.pack(">HH", 0, 1) + sub
    tags = sorted(tables)
    count = len(tags)
    search = 16 * (1 << (count.bit_length() - 1))
    out = struct.pack(">IHHHH", 0x10000, count, search, count.bit_length() - 1, count * 16 - search)
    offset = 12 + 16 * count
    body = b""
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag, 0, offset + len(body), len(data))
        body += data + b"\0" * ((4 - len(data) % 4) % 4)
    return out + body


def main():
    os.makedirs(OUT, exist_ok=True)
    plain = font()
    kerned = font(kern=True)
    seeds = {
        "plain.ttf": plain,
        "kerned.ttf": kerned,
        "truncated.ttf": kerned[: len(kerned) // 2],
        "header_only.ttf": plain[:12],
        "bad_glyph_offsets.ttf": plain.replace(struct.pack(">hhhhh", 1, 50, 0, 550, 700),
                                               struct.pack(">hhhhh", 40, 50, 0, 550, 700)),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
