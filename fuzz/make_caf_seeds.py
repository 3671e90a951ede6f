#!/usr/bin/env python3
"""Writes the seed corpus of the CAF sound fuzz target into fuzz/corpus/caf/.
Standard library only, so the seeds are the same on every machine. Run it
again after changing it and commit the result.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "caf")

STEPS = [7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88,
         97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
         724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660,
         4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
         18500, 20350, 22385, 24623, 27086, 29794, 32767]
ADJUST = [-1, -1, -1, -1, 2, 4, 6, 8]


def sine(frames, channels, hz, rate, amp):
    out = []
    for i in range(frames):
        for c in range(channels):
            out.append(int(round(amp * math.sin(2 * math.pi * hz * (1 + 0.5 * c) * i / rate))))
    return out


def ima4(samples, channels):
    frames = len(samples) // channels
    packets = (frames + 63) // 64
    state = [[0, 0] for _ in range(channels)]
    out = bytearray()
    for p in range(packets):
        for c in range(channels):
            pred, index = state[c]
            header = ((pred & 0xFFFF) & 0xFF80) | index
            pred = struct.unpack(">h", struct.pack(">H", header & 0xFF80))[0]
            out += struct.pack(">H", header)
            codes = []
            for i in range(64):
                f = p * 64 + i
                s = samples[f * channels + c] if f < frames else 0
                step = STEPS[index]
                diff = s - pred
                code = 0
                if diff < 0:
                    code, diff = 8, -diff
                delta = step >> 3
                if diff >= step:
                    code |= 4; diff -= step; delta += step
                if diff >= step >> 1:
                    code |= 2; diff -= step >> 1; delta += step >> 1
                if diff >= step >> 2:
                    code |= 1; delta += step >> 2
                pred = max(-32768, min(32767, pred - delta if code & 8 else pred + delta))
                index = max(0, min(88, index + ADJUST[code & 7]))
                codes.append(code)
            for i in range(0, 64, 2):
                out.append(codes[i] | (codes[i + 1] << 4))
            state[c] = [pred, index]
    return bytes(out)


def caf(rate, fmt, flags, bpp, fpp, channels, bits, audio, unknown=False, extra=b""):
    desc = struct.pack(">d4sIIIII", rate, fmt, flags, bpp, fpp, channels, bits)
    out = b"caff" + struct.pack(">HH", 1, 0)
    out += b"desc" + struct.pack(">q", len(desc)) + desc
    out += extra
    size = -1 if unknown else len(audio) + 4
    out += b"data" + struct.pack(">q", size) + struct.pack(">I", 0) + audio
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    mono = sine(64 * 4, 1, 440, 22050, 12000)
    stereo = sine(64 * 3, 2, 330, 22050, 9000)
    seeds = {
        "ima4_mono": caf(22050, b"ima4", 0, 34, 64, 1, 0, ima4(mono, 1)),
        "ima4_stereo": caf(44100, b"ima4", 0, 68, 64, 2, 0, ima4(stereo, 2)),
        "ima4_open_size": caf(22050, b"ima4", 0, 34, 64, 1, 0, ima4(mono, 1), unknown=True),
        "lpcm16_be": caf(8000, b"lpcm", 0, 2, 1, 1, 16, struct.pack(">%dh" % 64, *mono[:64])),
        "lpcm16_le_stereo": caf(8000, b"lpcm", 2, 4, 1, 2, 16, struct.pack("<%dh" % 64, *stereo[:64])),
        "lpcm8": caf(8000, b"lpcm", 0, 1, 1, 1, 8, bytes(range(0, 256, 4))),
        "lpcm24": caf(8000, b"lpcm", 0, 3, 1, 1, 24, bytes(range(48))),
        "float32": caf(8000, b"lpcm", 3, 4, 1, 1, 32, struct.pack("<4f", 0.5, -1.0, 2.0, 0.0)),
        "float64_be": caf(8000, b"lpcm", 1, 8, 1, 1, 64, struct.pack(">2d", 0.25, -0.25)),
        "with_info": caf(22050, b"ima4", 0, 34, 64, 1, 0, ima4(mono[:64], 1),
                         extra=b"info" + struct.pack(">q", 9) + b"\x00\x00\x00\x01a\x00b\x00\x00"),
        "unknown_format": caf(22050, b"aac ", 0, 0, 1024, 2, 0, b"\x00" * 32),
        "truncated": caf(22050, b"ima4", 0, 34, 64, 1, 0, ima4(mono, 1))[:90],
        "not_caf": b"RIFF\x00\x00\x00\x00WAVEfmt ",
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
