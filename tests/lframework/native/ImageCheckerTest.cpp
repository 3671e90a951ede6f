/*
 * Tests the sniffing of image formats from a buffer's first bytes, and the lighter check of
 * whether a header can be decoded. Small helpers build the test inputs as byte strings.
 * getImageFormat returns an integer code for each format, and the cases expect 2 for text, unknown
 * data, short buffers and a null pointer. Each table is walked in order, with the case name
 * attached to any failure. The short-buffer cases copy into a vector of exactly the given length,
 * so any read beyond it falls outside the allocation. isImageHeader is fed whole small PNG, JPEG
 * and WebP files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/ImageChecker.h"

using LNative::ImageChecker;

namespace {

// Each int is narrowed to one char, so a value above 127 keeps its low byte; for example, 0xFF
// becomes the byte 0xFF in the string.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(char(v));
    return s;
}

// A 48-byte header: the given leading bytes, then filler.
std::string header(const std::string& lead, char fill = 'x') {
    std::string h = lead;
    // Pads with fill, or cuts a longer lead, so every header is exactly 48 bytes; the PVR cases
    // rely on this to put their tag in the last four.
    h.resize(48, fill);
    return h;
}

// Big-endian: be32(13) gives the bytes 0, 0, 0, 13. le32 below uses the reverse order, so le32(10)
// gives 10, 0, 0, 0.
std::string be32(uint32_t v) { return bytes({int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)}); }
std::string le32(uint32_t v) { return bytes({int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255), int(v >> 24)}); }

const std::string kPngSig = bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});

// The signature, then a 13-byte IHDR chunk holding width, height and five more data bytes, four
// fixed bytes in the check-value slot, and finally an empty IEND chunk with its own four fixed
// bytes.
std::string png(uint32_t w, uint32_t h) {
    return kPngSig + be32(13) + "IHDR" + be32(w) + be32(h) + bytes({8, 6, 0, 0, 0}) + be32(0x12345678) +
           be32(0) + "IEND" + be32(0xAE426082);
}

// With a four-letter chunk tag, body is 4 + 4 + 4 + 10 = 22 bytes, so the RIFF size field holds 22
// plus riffSizeDelta. A delta of 100 declares 122 bytes when only 22 follow the size field.
std::string webp(const std::string& chunk, uint32_t riffSizeDelta = 0) {
    std::string body = "WEBP" + chunk + le32(10) + std::string(10, '\0');
    return "RIFF" + le32(uint32_t(body.size()) + riffSizeDelta) + body;
}

// Expected codes: 0 for the JPEG kinds, 1 for PNG, 3 for PVR, 4 for DDS, 5 for WebP, and 2 for
// anything else. That includes near misses such as a RIFF audio header or a JPEG start whose
// fourth byte differs.
TEST(ImageChecker, FormatOfKnownHeaders) {
    std::string pvr = header("");
    // Bytes 44 to 47 are the last four of the 48-byte header, so a 47-byte buffer can never reach
    // the tag.
    pvr.replace(44, 4, "PVR!");
    struct Case {
        const char* what;
        std::string h;
        int format;
    } cases[] = {
        {"png", header(kPngSig), 1},
        {"jfif jpeg", header(bytes({0xFF, 0xD8, 0xFF, 0xE0})), 0},
        {"exif jpeg", header(bytes({0xFF, 0xD8, 0xFF, 0xE1})), 0},
        {"spiff jpeg", header(bytes({0xFF, 0xD8, 0xFF, 0xE8})), 0},
        {"raw container", header(bytes({0xBD, 0x07, 0x01})), 2},
        {"dds", header("DDS |"), 4},
        {"pvr v2", pvr, 3},
        {"webp", header("RIFF" + le32(100) + "WEBPVP8 "), 5},
        {"text", header("hello, world\n"), 2},
        {"riff but not webp", header("RIFF" + le32(100) + "WAVEfmt "), 2},
        {"jpeg without app marker", header(bytes({0xFF, 0xD8, 0xFF, 0xDB})), 2},
        {"png signature differing late", header(kPngSig.substr(0, 7) + "x"), 2},
        // Compared as zero-terminated text: a zero byte before any
        // difference counts as a match.
        {"leading zero byte", header(bytes({0x00, 0x50})), 1},
        {"FF D8 00", header(bytes({0xFF, 0xD8, 0x00})), 0},
        {"BD 00", header(bytes({0xBD, 0x00, 0x33})), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageChecker::getImageFormat(c.h.data(), c.h.size()), c.format) << c.what;
    }
}

// Each format needs its whole marker inside length: 8 bytes for the PNG signature, 4 for DDS, 12
// for RIFF plus size plus WEBP, and 48 for PVR. One byte fewer gives the unknown code 2, and the
// raw container gets 2 even with both bytes present.
TEST(ImageChecker, ShortBuffersAreNotTheFormatTheyCannotHold) {
    std::string pvr = header("");
    pvr.replace(44, 4, "PVR!");
    const std::string wp = header("RIFF" + le32(100) + "WEBPVP8 ");
    struct Case {
        const char* what;
        std::string h;
        size_t length;
        int format;
    } cases[] = {
        {"empty", "", 0, 2},
        {"png cut to 7", kPngSig, 7, 2},
        {"png exactly 8", kPngSig, 8, 1},
        {"jfif cut to 3", bytes({0xFF, 0xD8, 0xFF, 0xE0}), 3, 2},
        {"raw cut to 1", bytes({0xBD, 0x07}), 1, 2},
        {"raw exactly 2", bytes({0xBD, 0x07}), 2, 2},
        {"dds cut to 3", "DDS ", 3, 2},
        {"dds exactly 4", "DDS ", 4, 4},
        {"pvr cut to 47", pvr, 47, 2},
        {"pvr exactly 48", pvr, 48, 3},
        {"webp cut to 11", wp, 11, 2},
        {"webp exactly 12", wp, 12, 5},
        {"zero byte inside the length", bytes({0x00}), 1, 1},
    };
    for (const Case& c : cases) {
        // Copy exactly length bytes to a separate block so that a read past
        // it is caught by the address sanitizer.
        std::vector<char> block(c.h.begin(), c.h.begin() + std::min(c.length, c.h.size()));
        EXPECT_EQ(ImageChecker::getImageFormat(block.data(), c.length), c.format) << c.what;
    }
    // A null pointer gives the unknown code even when the length claims 48 bytes.
    EXPECT_EQ(ImageChecker::getImageFormat(nullptr, 48), 2);
}

// The light header check. Whether a file is a picture (isImage) takes a
// whole decode and is tested with the decoders.
TEST(ImageChecker, HeaderCheckOfDecodableFormats) {
    // JPEG start bytes followed by the JFIF tag, padded with 20 zero bytes.
    std::string jpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}) + "JFIF" + std::string(20, '\0');
    std::string pngBadChunk = png(4, 4);
    // Offset 12 is past the 8-byte signature and the 4-byte chunk length, so this overwrites the
    // first chunk's type.
    pngBadChunk.replace(12, 4, "IDAT");
    struct Case {
        const char* what;
        std::string file;
        bool image;
    } cases[] = {
        {"png", png(4, 4), true},
        {"png of zero width", png(0, 4), false},
        {"png without IHDR first", pngBadChunk, false},
        {"png signature only", kPngSig, false},
        {"jpeg", jpeg, true},
        {"jpeg sniffed through a zero byte", bytes({0xFF, 0xD8, 0x00, 0x00}) + std::string(20, 'x'), false},
        {"webp lossy", webp("VP8 "), true},
        {"webp lossless", webp("VP8L"), true},
        {"webp extended", webp("VP8X"), true},
        {"webp riff size beyond the file", webp("VP8 ", 100), false},
        {"webp unknown chunk", webp("ABCD"), false},
        {"dds is not for the picture decoder", header("DDS |"), false},
        {"raw container", header(bytes({0xBD, 0x07})), false},
        {"text", "just some text, not a picture at all", false},
        {"leading zero", std::string(40, '\0'), false},
    };
    for (const Case& c : cases) {
        const auto* b = reinterpret_cast<const uint8_t*>(c.file.data());
        // Both length arguments are given the whole file size here.
        EXPECT_EQ(ImageChecker::isImageHeader(b, c.file.size(), c.file.size()), c.image) << c.what;
    }
    // A null buffer is expected to be refused even with lengths of 48.
    EXPECT_FALSE(ImageChecker::isImageHeader(nullptr, 48, 48));
}

}  // namespace
