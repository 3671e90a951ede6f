/*
 * Turns a block of RGBA pixels into the bytes of a PNG file, and for writePngFile stores them
 * through the file manager. encodePngRGBA puts a one-byte filter tag before each pixel row,
 * deflates the whole block in one zlib call, then writes the signature and three chunks through
 * putChunk. putChunk frames each payload with its length and CRC, using putU32 for both. The
 * output vector is cleared first, so it is empty whenever false is returned.
 */
#include "core/linux/PngWriter.h"

#include "native/FileManager.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace LF::Linux {

namespace {

// Largest picture accepted: a screenshot of a very large window.
constexpr uint64_t kMaxDimension = 16384;

// Most significant byte first, the order PNG uses for lengths, sizes and CRCs.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The CRC covers the four type bytes and the payload but not the length. typeAt marks where they
// start in out, since earlier chunks already lie before them.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length) {
    putU32(out, uint32_t(length));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (length) out.insert(out.end(), data, data + length);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, uInt(4 + length));
    putU32(out, uint32_t(crc));
}

}  // namespace

bool encodePngRGBA(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
    out.clear();
    if (!rgba || width <= 0 || height <= 0) return false;
    if (uint64_t(width) > kMaxDimension || uint64_t(height) > kMaxDimension) return false;
    // For a 2 x 2 picture, rowBytes is 8 and rawSize is (8 + 1) * 2 = 18, because each row gains
    // its filter byte.
    const uint64_t rowBytes = uint64_t(width) * 4u;
    const uint64_t rawSize = (rowBytes + 1u) * uint64_t(height);

    std::vector<uint8_t> raw(static_cast<size_t>(rawSize));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + size_t((rowBytes + 1u) * uint64_t(y));
        row[0] = 0;  // filter: none
        std::memcpy(row + 1, rgba + size_t(rowBytes * uint64_t(y)), size_t(rowBytes));
    }
    // compressBound gives the worst-case deflated size. compress2 then lowers packedSize to the
    // bytes it wrote, and only that many go into IDAT.
    uLongf packedSize = compressBound(uLong(rawSize));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(rawSize), 6) != Z_OK) return false;

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    putU32(header, uint32_t(width));
    putU32(header, uint32_t(height));
    header.push_back(8);  // bit depth
    header.push_back(6);  // colour type: RGBA
    header.push_back(0);  // compression
    header.push_back(0);  // filter method
    header.push_back(0);  // no interlace
    putChunk(out, "IHDR", header.data(), header.size());
    putChunk(out, "IDAT", packed.data(), packedSize);
    putChunk(out, "IEND", nullptr, 0);
    return true;
}

bool writePngFile(const std::string& path, const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> png;
    if (path.empty() || !encodePngRGBA(rgba, width, height, png)) return false;
    return LNative::FileManager::writeBytes(path, png.data(), png.size());
}

}  // namespace LF::Linux
