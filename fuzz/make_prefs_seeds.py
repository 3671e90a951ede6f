#!/usr/bin/env python3
"""Writes the seed corpus of the preferences file fuzz target into
fuzz/corpus/prefs/. Standard library only, so the seeds are the same on
every machine. Run it again after changing it and commit the result.

The layout is the one lframework/prefs/linux/PreferencesFile.h
describes.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "prefs")
MAGIC = b"NIBBLO-PREFERENCES 1\n"


def record(kind, key, value):
    return kind + b" " + str(len(key)).encode() + b":" + key + b" " + str(len(value)).encode() + b":" + value + b"\n"


def sealed(records, count=None):
    body = MAGIC + b"".join(records)
    n = len(records) if count is None else count
    return body + b"END %d %08x\n" % (n, zlib.crc32(body) & 0xFFFFFFFF)


def f32(x):
    return b"%08x" % struct.unpack(">I", struct.pack(">f", x))[0]


def f64(x):
    return b"%016x" % struct.unpack(">Q", struct.pack(">d", x))[0]


SEEDS = {
    "empty": sealed([]),
    "launch": sealed([record(b"i", b"PREFS_LAUNCHES_COUNT", b"3"), record(b"s", b"PREFS_LOCALE", b"en")]),
    "every_type": sealed([
        record(b"b", b"FLAG", b"1"),
        record(b"d", b"RATIO", f64(0.1)),
        record(b"f", b"SCALE", f32(-2.5)),
        record(b"i", b"INT", b"-2147483648"),
        record(b"l", b"WIDE", b"9223372036854775807"),
        record(b"s", "Gr\u00fc\u00dfe".encode(), "\u65e5\u672c \U0001F388".encode()),
    ]),
    "tricky_string": sealed([record(b"s", b"", b"a\nEND 0 00000000\n\x00")]),
    "wrong_count": sealed([record(b"i", b"A", b"1")], count=2),
    "truncated": sealed([record(b"i", b"A", b"1")])[:-5],
    "repeated_key": sealed([record(b"i", b"A", b"1"), record(b"i", b"A", b"2")]),
    "not_prefs": b"this is not a preferences file\n",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
