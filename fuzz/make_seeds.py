#!/usr/bin/env python3
"""Writes the seed corpus of the picture fuzz targets into fuzz/corpus/.

Only the standard library is used (zlib, struct), so the seeds are the same
on every machine. Run it again after changing it and commit the result.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, color_type, rows, palette=b"", trns=b"", pieces=1, interlace=0):
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace))
    if palette:
        out += chunk(b"PLTE", palette)
    if trns:
        out += chunk(b"tRNS", trns)
    stream = zlib.compress(rows, 9)
    step = max(1, (len(stream) + pieces - 1) // pieces)
    for i in range(0, len(stream), step):
        out += chunk(b"IDAT", stream[i:i + step])
    return out + chunk(b"IEND", b"")


def pattern(n, seed):
    x = seed * 2654435761 + 1
    out = bytearray()
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def rows(width, height, bytes_per_row, seed):
    data = bytearray()
    body = pattern(bytes_per_row * height, seed)
    for y in range(height):
        data.append(y % 5)  # every filter type in turn
        data += body[y * bytes_per_row:(y + 1) * bytes_per_row]
    return bytes(data)


def png_seeds():
    seeds = {}
    seeds["rgba_5x4"] = png(5, 4, 8, 6, rows(5, 4, 20, 1))
    seeds["rgb_7x3_split"] = png(7, 3, 8, 2, rows(7, 3, 21, 2), pieces=3)
    seeds["grey_alpha_4x4"] = png(4, 4, 8, 4, rows(4, 4, 8, 3))
    pal = pattern(16 * 3, 4)
    seeds["indexed8_6x2"] = png(6, 2, 8, 3, rows(6, 2, 6, 5), palette=pal, trns=b"\x00\x80")
    seeds["indexed4_9x3"] = png(9, 3, 4, 3, rows(9, 3, 5, 6), palette=pal)
    seeds["indexed2_4x1"] = png(4, 1, 2, 3, b"\x00\x1b", palette=pal[:12], trns=b"\x00\x80")
    seeds["indexed1_17x2"] = png(17, 2, 1, 3, rows(17, 2, 3, 7), palette=pal[:6])
    seeds["bad_filter"] = png(2, 2, 8, 2, b"\x05" + bytes(6) + b"\x00" + bytes(6))
    seeds["grey_rejected"] = png(2, 2, 8, 0, rows(2, 2, 2, 8))
    seeds["no_idat"] = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)) + chunk(b"IEND", b"")
    return seeds


def raw(width, height, code, texels, unpacked=None):
    stream = zlib.compress(texels, 9)
    size = len(texels) if unpacked is None else unpacked
    return b"\xbd\x07" + struct.pack("<HHBII", width, height, code, size, len(stream)) + stream


def raw_seeds():
    # The first byte is the number of continuation files the rest is split
    # into (see fuzz_raw.cpp).
    seeds = {}
    seeds["rgba_4x4"] = b"\x00" + raw(4, 4, 0, pattern(64, 1))
    seeds["rgb565_3x5"] = b"\x00" + raw(3, 5, 1, pattern(30, 2))
    seeds["single8_8x8"] = b"\x00" + raw(8, 8, 4, pattern(64, 3))
    # The stream runs on into two continuation files: fuzz_raw gives the
    # first file only a third of the bytes, header included.
    seeds["rgba_16x16_two_continuations"] = b"\x02" + raw(16, 16, 0, pattern(1024, 4))
    seeds["bad_code"] = b"\x00" + raw(2, 2, 7, pattern(16, 5))
    seeds["short_unpacked"] = b"\x00" + raw(4, 4, 0, pattern(64, 6), unpacked=60)
    return seeds


def pvr(width, height, bits, data):
    words = [52, height, width, 0, 0, 0, bits, 0, 0, 0, 0, 0x21525650, 1]
    return struct.pack("<13I", *words) + data


def dds(four_cc, width, height, data):
    header = bytearray(128)
    header[0:4] = b"DDS "
    struct.pack_into("<IIIII", header, 4, 124, 0x1007, height, width, len(data))
    header[84:88] = four_cc
    return bytes(header) + data


def jpeg_grey_8x8():
    """A baseline greyscale 8 x 8 JPEG of one flat block, written by hand:
    one DC code (category 0) and one AC code (end of block)."""
    out = b"\xff\xd8"
    out += b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + bytes([1] * 64)
    out += b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, 8, 8, 1) + b"\x01\x11\x00"
    counts = bytes([1] + [0] * 15)
    out += b"\xff\xc4" + struct.pack(">H", 2 + 1 + 16 + 1) + b"\x00" + counts + b"\x00"
    out += b"\xff\xc4" + struct.pack(">H", 2 + 1 + 16 + 1) + b"\x10" + counts + b"\x00"
    out += b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00" + b"\x00\x3f\x00"
    out += b"\x3f"  # DC '0', EOB '0', padded with ones
    return out + b"\xff\xd9"


def webp_lossless_header(width, height):
    """RIFF/WEBP with a VP8L header giving the size; the image data itself
    is left for the fuzzer to build."""
    bits = (width - 1) | ((height - 1) << 14) | (1 << 28)
    payload = b"\x2f" + struct.pack("<I", bits) + b"\x00" * 8
    return b"RIFF" + struct.pack("<I", 4 + 8 + len(payload)) + b"WEBP" + b"VP8L" + struct.pack("<I", len(payload)) + payload


def picture_seeds():
    # The first byte is the format code, the second the requested pixel
    # format (see fuzz_picture.cpp).
    seeds = {}
    for name, data in png_seeds().items():
        if name in ("rgba_5x4", "indexed4_9x3", "grey_alpha_4x4"):
            seeds["png_" + name] = b"\x01\x00" + data
    seeds["png_rgb565"] = b"\x01\x01" + png(3, 3, 8, 6, rows(3, 3, 12, 9))
    seeds["png_rgba5551"] = b"\x01\x03" + png(3, 3, 8, 6, rows(3, 3, 12, 10))
    seeds["jpeg_grey"] = b"\x00\x00" + jpeg_grey_8x8()
    seeds["raw_rgba"] = b"\x02\x00" + raw(4, 4, 0, pattern(64, 7))
    seeds["pvr4"] = b"\x03\x00" + pvr(8, 8, 4, pattern(32, 8))
    seeds["pvr2"] = b"\x03\x00" + pvr(8, 8, 2, pattern(16, 9))
    seeds["dds_dxt1"] = b"\x04\x00" + dds(b"DXT1", 4, 4, pattern(8, 10))
    seeds["dds_dxt2"] = b"\x04\x00" + dds(b"DXT2", 4, 4, pattern(16, 11))
    seeds["dds_dxt5"] = b"\x04\x00" + dds(b"DXT5", 8, 4, pattern(32, 12))
    seeds["webp_header"] = b"\x05\x00" + webp_lossless_header(3, 2)
    return seeds


def write(target, seeds):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, data in sorted(seeds.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    write("png", png_seeds())
    write("raw", raw_seeds())
    write("picture", picture_seeds())


if __name__ == "__main__":
    main()
