#!/usr/bin/env python3
"""Writes the seed corpus of the test record fuzz target into
fuzz/corpus/autotest/. Standard library only, so the seeds are the same on
every machine. Run it again after changing it and commit the result.

The messages are the ones lframework/autotest/proto/AutotestRecord.proto
describes, written by hand in the protocol-buffer wire format.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "autotest")


def varint(n):
    n &= (1 << 64) - 1
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def key(field, wire):
    return varint((field << 3) | wire)


def f_varint(field, n):
    return key(field, 0) + varint(n)


def f_float(field, x):
    return key(field, 5) + struct.pack("<f", x)


def f_bytes(field, data):
    return key(field, 2) + varint(len(data)) + data


# Control types (field number minus one) and the nested enums.
INPUT, UPDATE, EVENT, LAUNCH, RESIZE = 1, 2, 3, 4, 5
TOUCH, ACCEL, BUTTON = 1, 2, 3
BEGAN, MOVED, ENDED, CANCELLED = 1, 2, 3, 4


def size(w, h, field=1):
    return f_bytes(field, f_float(1, w) + f_float(2, h))


def launch(w, h):
    return f_varint(1, LAUNCH) + f_bytes(5, size(w, h))


def resize(w, h, field=2):
    return f_varint(1, RESIZE) + f_bytes(6, size(w, h, field))


def step(dt):
    return f_varint(1, UPDATE) + f_bytes(3, f_float(1, dt))


def touch(phase, tid, x, y):
    t = f_varint(1, phase) + f_varint(2, tid) + f_float(3, x) + f_float(4, y)
    return f_varint(1, INPUT) + f_bytes(2, f_varint(1, TOUCH) + f_bytes(2, t))


def accel(x, y, z):
    a = f_float(1, x) + f_float(2, y) + f_float(3, z)
    return f_varint(1, INPUT) + f_bytes(2, f_varint(1, ACCEL) + f_bytes(3, a))


def button():
    return f_varint(1, INPUT) + f_bytes(2, f_varint(1, BUTTON) + f_bytes(4, b""))


def event(name, value):
    return f_varint(1, EVENT) + f_bytes(4, f_bytes(1, name) + f_varint(2, 1 if value else 0))


def record(*controls):
    return b"".join(f_bytes(1, c) for c in controls)


SESSION = record(
    launch(640, 960), event(b"LAUNCHED", False),
    step(1 / 60), touch(BEGAN, 0, 100, 200), event(b"DOWN", False),
    touch(MOVED, 0, 120, 260), touch(ENDED, 0, 130, 270),
    accel(0.25, -0.5, 0.75), button(), resize(1280, 1920),
    touch(CANCELLED, 1, 5, 5), step(0.5),
)

SEEDS = {
    "empty": b"",
    "session": SESSION,
    "session_missing_event": record(launch(640, 960), step(0.1), event(b"NEVER", True)),
    "unexpected_event": record(launch(640, 960), touch(BEGAN, 0, 1, 1), step(0.1)),
    "events_only": record(event(b"A", False), event(b"B", True)),
    "unknown_type": record(f_varint(1, 7)),
    "size_under_one": record(resize(3, 4, field=1)),
    "unknown_fields": record(step(0.1) + f_varint(15, 42) + f_bytes(99, b"kept")) + f_varint(7, 1),
    "nan_touch": record(launch(640, 960), touch(MOVED, 0, float("nan"), 2)),
    "negative_step": record(step(-1.0)),
    "zero_size": record(launch(0, 960)),
    "type_without_content": record(f_varint(1, INPUT), f_varint(1, LAUNCH)),
    "truncated": SESSION[: len(SESSION) // 2],
    "huge_length": key(1, 2) + varint(1 << 40) + b"\x08\x01",
    "single_control": launch(640, 960),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, data in sorted(SEEDS.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print("wrote %d seeds to %s" % (len(SEEDS), OUT))


if __name__ == "__main__":
    main()
