#!/usr/bin/env python3
"""Writes the seed corpus of the stored GL program fuzz target into
fuzz/corpus/programs/. Standard library only, so the seeds are the same on
every machine. Run it again after changing it and commit the result.

The layout is the one lframework/gfx/ProgramCache.cpp writes: "LFPB",
version 1, the 32-byte key, the binary's format, its length and its
SHA-256, then the binary; numbers little-endian.
"""
import hashlib
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "programs")


def stored(key, fmt, binary, version=1):
    return (b"LFPB" + struct.pack("<I", version) + key + struct.pack("<II", fmt, len(binary))
            + hashlib.sha256(binary).digest() + binary)


KEY = hashlib.sha256(b"vertex fragment vendor renderer version").digest()
BINARY = bytes((i * 7 + 3) & 0xFF for i in range(600))
GOOD = stored(KEY, 0x8741, BINARY)

SEEDS = {
    "good": GOOD,
    "one_byte": stored(KEY, 0x1, b"\x00"),
    "truncated": GOOD[:-1],
    "header_only": GOOD[:80],
    "longer": GOOD + b"\x00",
    "other_version": stored(KEY, 0x8741, BINARY, version=2),
    "bad_hash": GOOD[:-1] + bytes([GOOD[-1] ^ 1]),
    "huge_length": GOOD[:44] + b"\xff\xff\xff\xff" + GOOD[48:],
    "empty": b"",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
