/*
 * Decodes PNG bytes strictly, for checking the shell's screenshots. It checks the signature, then
 * walks the chunks, checking each CRC. It requires one 13-byte IHDR for 8-bit RGBA before any
 * IDAT, concatenates the IDAT data, and requires IEND to end the file exactly. It then inflates
 * the data with zlib to exactly one filter byte plus width x 4 bytes per row, accepts only filter
 * 0 and copies the pixels out. Any failure returns at once with a short name in error.
 */
#include "PngCheck.h"

#include <zlib.h>

#include <cstring>

namespace apptest {

namespace {
// Reads four bytes as a big-endian unsigned integer, the byte order PNG uses.
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
}  // namespace

DecodedPng readShellPng(const std::vector<uint8_t>& f) {
    DecodedPng out;
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (f.size() < 8 || std::memcmp(f.data(), sig, 8) != 0) {
        out.error = "signature";
        return out;
    }
    size_t pos = 8;
    std::vector<uint8_t> idat;
    bool sawHeader = false, sawEnd = false;
    // A chunk is length (4), type (4), data (len) and CRC (4), so at least 12 bytes must remain.
    while (pos + 12 <= f.size()) {
        uint32_t len = be32(&f[pos]);
        // The sum is taken in 64 bits so that a huge length cannot wrap around and pass.
        if (pos + 12 + uint64_t(len) > f.size()) {
            out.error = "chunk length";
            return out;
        }
        std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
        const uint8_t* data = &f[pos + 8];
        // The CRC covers the type and the data, not the length.
        uLong crc = crc32(crc32(0L, Z_NULL, 0), &f[pos + 4], uInt(4 + len));
        if (crc != be32(data + len)) {
            out.error = "crc of " + type;
            return out;
        }
        if (type == "IHDR") {
            if (sawHeader || len != 13) {
                out.error = "IHDR";
                return out;
            }
            sawHeader = true;
            out.width = int(be32(data));
            out.height = int(be32(data + 4));
            // Bit depth 8 and colour type 6 (RGBA), with compression, filter method and interlace
            // all 0.
            if (data[8] != 8 || data[9] != 6 || data[10] || data[11] || data[12]) {
                out.error = "format";
                return out;
            }
        } else if (type == "IDAT") {
            if (!sawHeader) {
                out.error = "IDAT before IHDR";
                return out;
            }
            idat.insert(idat.end(), data, data + len);
        } else if (type == "IEND") {
            sawEnd = true;
            // Steps past IEND before leaving, so that the check below rejects any trailing bytes.
            pos += 12 + len;
            break;
        }
        pos += 12 + len;
    }
    if (!sawHeader || !sawEnd || pos != f.size()) {
        out.error = "structure";
        return out;
    }
    // One filter byte plus 4 bytes a pixel: a 3 x 2 image has 13-byte rows and 26 raw bytes.
    uint64_t row = uint64_t(out.width) * 4 + 1;
    uLongf rawSize = uLongf(row * uint64_t(out.height));
    std::vector<uint8_t> raw(rawSize);
    uLongf got = rawSize;
    // The inflated size must match exactly; short or failed data is rejected.
    if (uncompress(raw.data(), &got, idat.data(), uLong(idat.size())) != Z_OK || got != rawSize) {
        out.error = "inflate";
        return out;
    }
    out.rgba.reserve(size_t(out.width) * size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* r = raw.data() + row * uint64_t(y);
        // Only filter type 0 is accepted, so each row is copied as it stands, without its filter
        // byte.
        if (r[0] != 0) {
            out.error = "filter";
            return out;
        }
        out.rgba.insert(out.rgba.end(), r + 1, r + row);
    }
    return out;
}

}  // namespace apptest
