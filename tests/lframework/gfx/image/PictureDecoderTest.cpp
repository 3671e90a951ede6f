/*
 * Tests for the LImage picture loaders. `convertPixels` turns a source of BGRA texels into the
 * requested texture format, optionally premultiplying. It rounds odd sizes up to even, zeroes the
 * added texels and records the used fraction in `maxS` and `maxT`. The PNG, JPEG and WebP
 * decoders, the PVR and DDS header readers and the zlib raw container each fill a `Picture` and
 * return a `LoadStatus`. `decodePicture` picks one of them by code. The small builders below
 * assemble PVR, DDS and JPEG inputs so that each test can damage single header fields.
 */
#include "gfx/image/PictureDecoder.h"
#include "sys/LargeBlocks.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstring>

#include "lframework/gfx/image/TestPictures.h"
#include "support/TestDirs.h"

using namespace testpics;
using LImage::LoadStatus;
using LImage::Picture;

namespace {

// Copies the `dataSize` bytes the picture owns, so whole texel buffers can be compared with
// `EXPECT_EQ`.
Bytes pixelsOf(const Picture& p) { return Bytes(p.pixels.get(), p.pixels.get() + p.dataSize); }

// Reads the i-th 16-bit texel in host byte order; `memcpy` avoids an unaligned `uint16_t` load
// from the byte buffer.
uint16_t word(const Picture& p, size_t i) {
    uint16_t v;
    std::memcpy(&v, p.pixels.get() + i * 2, 2);
    return v;
}

// Fills `w * h` texels with one colour and encodes them through `turbojpegEncode`. A flat image
// keeps the lossy decode within a few levels of the input.
Bytes jpegOf(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bytes rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    return turbojpegEncode(w, h, rgb);
}

// Thirteen little-endian words make the 52-byte header that `decodePvr` skips: header length,
// height, width, bits per pixel in word 6, and a fixed tag in word 11. Seeded noise follows as
// texture data. `headerLength` can be set apart from the real 52 to test how the decoder checks
// that field.
Bytes pvrOf(uint32_t w, uint32_t h, uint32_t bits, size_t dataBytes, uint32_t headerLength = 52) {
    Bytes b;
    uint32_t words[13] = {headerLength, h, w, 0, 0, 0, bits, 0, 0, 0, 0, 0x21525650u, 1};
    for (uint32_t v : words) put32le(b, v);
    Bytes data = noise(dataBytes, 3);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Lays out a 128-byte DDS header: the four magic bytes, then the header-size field (124), flags,
// height, width and linear size at offsets 4, 8, 12, 16 and 20. Zeros run to the FourCC at offset
// 84 and on to 128. `dataBytes` of noise follow, and `decodeDds` is expected to copy them
// unchanged.
Bytes ddsOf(const char* fourCC, uint32_t w, uint32_t h, uint32_t linear, size_t dataBytes) {
    Bytes b = {'D', 'D', 'S', ' '};
    put32le(b, 124);
    put32le(b, 0);
    put32le(b, h);
    put32le(b, w);
    put32le(b, linear);
    b.resize(84, 0);
    b.insert(b.end(), fourCC, fourCC + 4);
    b.resize(128, 0);
    Bytes data = noise(dataBytes, 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace

// The source is 3 x 5, so each side is rounded up to even: 4 x 6. `maxS` is 3 / 4 = 0.75 and
// `maxT` is 5 / 6. The buffer is 4 * 6 * 4 = 96 bytes, and every texel outside the 3 x 5 corner
// must read zero.
TEST(PictureConversion, OddSizesArePaddedWithZeros) {
    // 3 x 5 RGBA texels, all 0xAB, copied as stored.
    Bytes src(3 * 5 * 4, 0xAB);
    Picture p;
    ASSERT_EQ(LImage::convertPixels(src.data(), src.size(), 3, 5, Texture2DPixelFormat::RGBA8888, false, p),
              LoadStatus::Ok);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 6);
    EXPECT_FLOAT_EQ(p.maxS, 0.75f);
    EXPECT_FLOAT_EQ(p.maxT, 5.0f / 6.0f);
    ASSERT_EQ(p.dataSize, 4u * 6u * 4u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(p.pixels[size_t((y * 4 + x) * 4 + c)], (x < 3 && y < 5) ? 0xAB : 0) << x << "," << y;

    // Even sizes stay; the same holds for the premultiplying path.
    ASSERT_EQ(LImage::convertPixels(src.data(), src.size(), 3, 5, Texture2DPixelFormat::RGB565, true, p),
              LoadStatus::Ok);
    // The same `Picture` is reused, so the new call must replace the earlier buffer. Texel 3 is
    // the padding column of row 0, and texel 5 * 4 = 20 is the first texel of the padding row.
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 6);
    EXPECT_EQ(word(p, 3), 0);
    EXPECT_EQ(word(p, 5 * 4), 0);
    // 4 x 2 is already even, so nothing is padded and `maxS` stays 1.
    Bytes even(4 * 2 * 4, 1);
    ASSERT_EQ(LImage::convertPixels(even.data(), even.size(), 4, 2, Texture2DPixelFormat::RGBA8888, false, p),
              LoadStatus::Ok);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 2);
    EXPECT_FLOAT_EQ(p.maxS, 1.0f);
}

// Each case is one premultiplied texel packed into one format. For RGBA4444 the premultiplied (25,
// 50, 100, 128) keeps the high nibbles 1, 3, 6, 8. For RGBA5551 with A = 255, the top five bits of
// 50, 100 and 200 give 6, 12, 25 plus the alpha bit. The last two cases show that the alpha bit is
// set for 193 but not for 192.
TEST(PictureConversion, PremultipliesAndReordersIntoEachFormat) {
    struct Case {
        Bytes bgra;  // one source texel: B, G, R, A
        Texture2DPixelFormat format;
        Bytes rgba;     // expected bytes for RGBA8888
        uint16_t word;  // expected word for the 16-bit formats
    };
    // Premultiplied (R', G', B') of (B, G, R, A) = (200, 100, 50, 128) is
    // (25, 50, 100); with A = 255 the channels stay.
    const Case cases[] = {
        {{200, 100, 50, 128}, Texture2DPixelFormat::RGBA8888, {25, 50, 100, 128}, 0},
        {{200, 100, 50, 255}, Texture2DPixelFormat::RGBA8888, {50, 100, 200, 255}, 0},
        {{255, 255, 255, 0}, Texture2DPixelFormat::RGBA8888, {0, 0, 0, 0}, 0},
        {{200, 100, 50, 128}, Texture2DPixelFormat::RGB565, {}, uint16_t(((25 >> 3) << 11) | ((50 >> 2) << 5) | (100 >> 3))},
        {{200, 100, 50, 128}, Texture2DPixelFormat::RGBA4444, {}, uint16_t((1 << 12) | (3 << 8) | (6 << 4) | 8)},
        {{200, 100, 50, 255}, Texture2DPixelFormat::RGBA5551, {}, uint16_t((6 << 11) | (12 << 6) | (25 << 1) | 1)},
        {{0, 0, 0, 192}, Texture2DPixelFormat::RGBA5551, {}, 0},
        {{0, 0, 0, 193}, Texture2DPixelFormat::RGBA5551, {}, 1},
    };
    for (const Case& c : cases) {
        Picture p;
        // A 1 x 1 source is padded to 2 x 2, and texel 0 holds the converted value. Only RGBA8888
        // is compared as bytes; the 16-bit formats are compared as one word.
        ASSERT_EQ(LImage::convertPixels(c.bgra.data(), 4, 1, 1, c.format, true, p), LoadStatus::Ok);
        if (c.format == Texture2DPixelFormat::RGBA8888)
            EXPECT_EQ(Bytes(p.pixels.get(), p.pixels.get() + 4), c.rgba);
        else
            EXPECT_EQ(word(p, 0), c.word) << int(c.format) << " alpha " << int(c.bgra[3]);
    }
    // Premultiplication only produces formats 0-3.
    Picture p;
    Bytes one = {1, 2, 3, 4};
    // The refusal must also leave `p.pixels` empty, not a half-filled buffer.
    EXPECT_EQ(LImage::convertPixels(one.data(), 4, 1, 1, Texture2DPixelFormat::L8, true, p), LoadStatus::Unsupported);
    EXPECT_FALSE(p.pixels);
    // A source shorter than the picture is refused.
    EXPECT_EQ(LImage::convertPixels(one.data(), 4, 2, 1, Texture2DPixelFormat::RGBA8888, true, p),
              LoadStatus::Truncated);
}

// One row of three RGBA texels behind filter byte 0. The third texel has alpha 0, so
// premultiplication zeroes it. The picture grows to 4 x 2, and the 16 bytes checked are row 0
// including its zero padding texel.
TEST(PictureDecoders, PngIsPremultipliedIntoTheRequestedFormat) {
    PngLayout s;
    s.width = 3;
    s.colorType = 6;
    s.rows = {0, 50, 100, 200, 128, 1, 2, 3, 255, 9, 9, 9, 0};
    Bytes png = buildPng(s);
    Picture p;
    ASSERT_EQ(LImage::decodePng(png.data(), png.size(), Texture2DPixelFormat::RGBA8888, p), LoadStatus::Ok);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(Bytes(p.pixels.get(), p.pixels.get() + 16), (Bytes{25, 50, 100, 128, 1, 2, 3, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Asking for L8 goes through the premultiplying conversion, which only produces formats 0-3,
    // so the PNG is refused and the picture emptied.
    EXPECT_EQ(LImage::decodePng(png.data(), png.size(), Texture2DPixelFormat::L8, p), LoadStatus::Unsupported);
    EXPECT_FALSE(p.pixels);
}

// 9 x 7 pads to 10 x 8 while `imageWidth` keeps 9. Texel (4, 3) sits at byte (3 * 10 + 4) * 4 =
// 136. The colour checks allow a tolerance of 3 because JPEG is lossy, but alpha must be exactly
// 255.
TEST(PictureDecoders, JpegDecodesOpaqueRgbaAndRefusesDamage) {
    Bytes jpeg = jpegOf(9, 7, 200, 40, 90);
    Picture p;
    ASSERT_EQ(LImage::decodeJpeg(jpeg.data(), jpeg.size(), p), LoadStatus::Ok);
    EXPECT_EQ(p.format, Texture2DPixelFormat::RGBA8888);
    EXPECT_EQ(p.imageWidth, 9);
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(p.height, 8);
    const unsigned char* t = p.pixels.get() + (3 * 10 + 4) * 4;
    EXPECT_NEAR(t[0], 200, 3);
    EXPECT_NEAR(t[1], 40, 3);
    EXPECT_NEAR(t[2], 90, 3);
    EXPECT_EQ(t[3], 255);
    // Byte 9 * 4 + 3 is the alpha of row 0's added column; zero there shows the padding is not
    // opaque.
    EXPECT_EQ(p.pixels[9 * 4 + 3], 0);  // padding column

    // Half a valid stream and noise that opens with the two JPEG marker bytes are both reported as
    // Corrupt. Only a zero-length buffer counts as Truncated.
    Bytes cut(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    EXPECT_EQ(LImage::decodeJpeg(cut.data(), cut.size(), p), LoadStatus::Corrupt);
    EXPECT_FALSE(p.pixels);
    Bytes junk = noise(300, 1);
    junk[0] = 0xFF;
    junk[1] = 0xD8;
    EXPECT_EQ(LImage::decodeJpeg(junk.data(), junk.size(), p), LoadStatus::Corrupt);
    EXPECT_EQ(LImage::decodeJpeg(jpeg.data(), 0, p), LoadStatus::Truncated);
}

// A row stride of 12 bytes is three texels of four. The first texel premultiplies to (25, 50, 100,
// 128). The second, being opaque, is only reordered from BGRA (10, 20, 30) to RGBA (30, 20, 10).
// The third has alpha 0 and stays zero. Width 3 and height 1 pad to 4 x 2.
TEST(PictureDecoders, WebpIsPremultipliedAndRefusesDamage) {
    // Lossless, so the decoded texels are exact. Source B, G, R, A.
    const Bytes bgra = {200, 100, 50, 128, 10, 20, 30, 255, 0, 0, 0, 0};
    uint8_t* out = nullptr;
    size_t size = WebPEncodeLosslessBGRA(bgra.data(), 3, 1, 12, &out);
    ASSERT_GT(size, 0u);
    Bytes webp(out, out + size);
    WebPFree(out);
    Picture p;
    ASSERT_EQ(LImage::decodeWebp(webp.data(), webp.size(), p), LoadStatus::Ok);
    EXPECT_EQ(p.format, Texture2DPixelFormat::RGBA8888);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(Bytes(p.pixels.get(), p.pixels.get() + 12), (Bytes{25, 50, 100, 128, 30, 20, 10, 255, 0, 0, 0, 0}));

    // Both a stream short of its last 4 bytes and plain noise must give Corrupt. The final check
    // shows the last failure leaves the picture without pixels.
    Bytes cut(webp.begin(), webp.begin() + webp.size() - 4);
    EXPECT_EQ(LImage::decodeWebp(cut.data(), cut.size(), p), LoadStatus::Corrupt);
    Bytes junk = noise(64, 2);
    EXPECT_EQ(LImage::decodeWebp(junk.data(), junk.size(), p), LoadStatus::Corrupt);
    EXPECT_FALSE(p.pixels);
}

// An 8 x 8 PVRTC texture holds 8 * 8 * 4 / 8 = 32 bytes at 4 bits per pixel, or 16 bytes at 2
// bits. The texel bytes must be exactly the bytes after the 52-byte header.
TEST(PictureDecoders, PvrHeaderIsCheckedAgainstTheBuffer) {
    Picture p;
    Bytes pvr4 = pvrOf(8, 8, 4, 32);
    ASSERT_EQ(LImage::decodePvr(pvr4.data(), pvr4.size(), p), LoadStatus::Ok);
    EXPECT_EQ(p.format, Texture2DPixelFormat::PVRTC4);
    EXPECT_EQ(p.dataSize, 32u);
    EXPECT_EQ(pixelsOf(p), Bytes(pvr4.begin() + 52, pvr4.end()));
    Bytes pvr2 = pvrOf(8, 8, 2, 16);
    ASSERT_EQ(LImage::decodePvr(pvr2.data(), pvr2.size(), p), LoadStatus::Ok);
    EXPECT_EQ(p.format, Texture2DPixelFormat::PVRTC2);
    EXPECT_EQ(p.dataSize, 16u);

    struct Case {
        const char* name;
        Bytes file;
        LoadStatus status;
    };
    // `p` still holds the PVRTC2 texture from the success above, so each refusal must also release
    // what was loaded before. A header length below 52 is Corrupt, while one past the buffer is
    // Truncated. An 8 x 6 PVRTC2 picture is Corrupt, as the case name says.
    const Case cases[] = {
        {"short header", Bytes(pvr4.begin(), pvr4.begin() + 40), LoadStatus::Truncated},
        {"data cut short", Bytes(pvr4.begin(), pvr4.end() - 1), LoadStatus::Truncated},
        {"header length past the end", pvrOf(8, 8, 4, 32, 4096), LoadStatus::Truncated},
        {"header length below 52", pvrOf(8, 8, 4, 32, 8), LoadStatus::Corrupt},
        {"zero size", pvrOf(0, 8, 4, 32), LoadStatus::Corrupt},
        {"huge size", pvrOf(1u << 30, 1u << 30, 4, 32), LoadStatus::TooLarge},
        {"height not whole PVRTC2 lines", pvrOf(8, 6, 2, 16), LoadStatus::Corrupt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LImage::decodePvr(c.file.data(), c.file.size(), p), c.status) << c.name;
        EXPECT_FALSE(p.pixels) << c.name;
    }
}

// The FourCC alone picks the block format, with DXT2 loaded as DXT3 and DXT4 as DXT5. A 6 x 10
// block texture is kept at its stored size, with `maxS` and `maxT` at 1, and the 48 bytes after
// the header are copied as they stand.
TEST(PictureDecoders, DdsFourCCSelectsTheFormatAndHeaderIsChecked) {
    struct Ok {
        const char* fourCC;
        Texture2DPixelFormat format;
    };
    const Ok good[] = {{"DXT1", Texture2DPixelFormat::DXT1}, {"DXT2", Texture2DPixelFormat::DXT3},
                       {"DXT3", Texture2DPixelFormat::DXT3}, {"DXT4", Texture2DPixelFormat::DXT5},
                       {"DXT5", Texture2DPixelFormat::DXT5}};
    Picture p;
    for (const Ok& c : good) {
        Bytes dds = ddsOf(c.fourCC, 6, 10, 48, 48);
        ASSERT_EQ(LImage::decodeDds(dds.data(), dds.size(), p), LoadStatus::Ok) << c.fourCC;
        EXPECT_EQ(p.format, c.format) << c.fourCC;
        // Not padded; the first level's bytes copied.
        EXPECT_EQ(p.width, 6);
        EXPECT_EQ(p.height, 10);
        EXPECT_FLOAT_EQ(p.maxS, 1.0f);
        EXPECT_FLOAT_EQ(p.maxT, 1.0f);
        EXPECT_EQ(pixelsOf(p), Bytes(dds.begin() + 128, dds.end()));
    }
    // Two damaged copies are built first. One has a changed magic byte. The other has 0xFF written
    // into the low two bytes of the header-size field, turning 124 into 65535, far past the
    // 128-byte header.
    Bytes badMagic = ddsOf("DXT1", 4, 4, 8, 8);
    badMagic[0] = 'X';
    Bytes bigHeader = ddsOf("DXT1", 4, 4, 8, 8);
    bigHeader[4] = 0xFF;
    bigHeader[5] = 0xFF;
    struct Bad {
        const char* name;
        Bytes file;
        LoadStatus status;
    };
    // The 100-byte prefix is shorter than the 128-byte header, so Truncated is reported before the
    // bad magic inside it is examined. A linear size of 0xFFFFFFF0 claims far more data than the
    // 16 bytes present.
    const Bad bad[] = {
        {"unknown FourCC", ddsOf("ATI2", 4, 4, 16, 16), LoadStatus::Unsupported},
        {"no FourCC", ddsOf("\0\0\0\0", 4, 4, 16, 16), LoadStatus::Unsupported},
        {"short header", Bytes(badMagic.begin(), badMagic.begin() + 100), LoadStatus::Truncated},
        {"bad magic", badMagic, LoadStatus::Corrupt},
        {"linear size past the end", ddsOf("DXT5", 4, 4, 0xFFFFFFF0u, 16), LoadStatus::Truncated},
        {"header size past the end", bigHeader, LoadStatus::Truncated},
        {"zero width", ddsOf("DXT1", 0, 4, 8, 8), LoadStatus::Corrupt},
    };
    for (const Bad& c : bad) {
        EXPECT_EQ(LImage::decodeDds(c.file.data(), c.file.size(), p), c.status) << c.name;
        EXPECT_FALSE(p.pixels) << c.name;
    }
}

// Raw format codes 0 to 4 map to the formats below, with 4, 2, 2, 2 and 1 bytes per texel. The
// size 6 x 4 needs no padding, so the inflated texels must come back byte for byte. A null
// continuation reader is enough when the whole stream is in the buffer.
TEST(RawContainer, DecodesEveryFormatCodeAsStored) {
    struct Case {
        uint8_t code;
        Texture2DPixelFormat format;
        int bytes;
    };
    const Case cases[] = {{0, Texture2DPixelFormat::RGBA8888, 4},
                          {1, Texture2DPixelFormat::RGB565, 2},
                          {2, Texture2DPixelFormat::RGBA4444, 2},
                          {3, Texture2DPixelFormat::RGBA5551, 2},
                          {4, Texture2DPixelFormat::SINGLE8, 1}};
    for (const Case& c : cases) {
        Bytes texels = noise(size_t(6) * 4 * c.bytes, c.code);
        Bytes raw = rawContainer(6, 4, c.code, texels);
        Picture p;
        ASSERT_EQ(LImage::decodeRaw(raw.data(), raw.size(), nullptr, p), LoadStatus::Ok) << int(c.code);
        EXPECT_EQ(p.format, c.format);
        EXPECT_EQ(pixelsOf(p), texels) << int(c.code);
    }
    // Odd sizes are padded like every other picture.
    Bytes texels = noise(3 * 5 * 2, 9);
    Bytes raw = rawContainer(3, 5, 1, texels);
    Picture p;
    ASSERT_EQ(LImage::decodeRaw(raw.data(), raw.size(), nullptr, p), LoadStatus::Ok);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 6);
    EXPECT_EQ(std::memcmp(p.pixels.get() + 8, texels.data() + 6, 6), 0);  // second row
    EXPECT_EQ(word(p, 3), 0);
}

// A picture of a huge page or more decodes into a block mapped on its own
// (for huge pages) and gives it back when the picture goes; a smaller one
// stays in the heap. Both hold the same texels as stored.
TEST(RawContainer, LargePicturesDecodeIntoBlocksOfTheirOwn) {
    // 64 x 64 x 4 = 16 KiB and 1024 x 1024 x 4 = 4 MiB lie on either side of `kHugePageBytes` in
    // this test's expectation. The live-block count is read before decoding, so blocks held
    // elsewhere do not affect the comparison.
    for (const int side : {64, 1024}) {
        SCOPED_TRACE(side);
        const Bytes texels = noise(size_t(side) * side * 4, 3);
        const Bytes raw = rawContainer(side, side, 0, texels);
        const int liveBefore = LSys::large_blocks::counts().live;
        {
            Picture p;
            ASSERT_EQ(LImage::decodeRaw(raw.data(), raw.size(), nullptr, p), LoadStatus::Ok);
            EXPECT_EQ(pixelsOf(p), texels);
            const bool large = texels.size() >= LSys::large_blocks::kHugePageBytes;
            EXPECT_EQ(LSys::large_blocks::sizeOf(p.pixels.get()) != 0, large);
            EXPECT_EQ(LSys::large_blocks::counts().live, liveBefore + (large ? 1 : 0));
        }
        EXPECT_EQ(LSys::large_blocks::counts().live, liveBefore);
    }
    // An odd width is padded into a mapped block: the extra column is zero.
    const Bytes texels = noise(size_t(1023) * 1024 * 4, 5);
    const Bytes raw = rawContainer(1023, 1024, 0, texels);
    Picture p;
    ASSERT_EQ(LImage::decodeRaw(raw.data(), raw.size(), nullptr, p), LoadStatus::Ok);
    ASSERT_EQ(p.width, 1024);
    EXPECT_NE(LSys::large_blocks::sizeOf(p.pixels.get()), 0u);
    EXPECT_EQ(std::memcmp(p.pixels.get() + 1024 * 4, texels.data() + 1023 * 4, 1023 * 4), 0);  // second row
    bool padZero = true;
    for (int y = 0; y < 1024; ++y)
        for (int c = 0; c < 4; ++c) padZero = padZero && p.pixels[(size_t(y) * 1024 + 1023) * 4 + c] == 0;
    EXPECT_TRUE(padZero);
}

// The test builds the raw container in memory and writes it to a temporary directory as three
// files.
TEST(RawContainer, StreamSplitOverContinuationFilesLoadsWhole) {
    const std::string dir = lftest::makeTempDir("raw");
    const std::string path = dir + "/atlas.raw";
    Bytes texels = noise(64 * 32 * 4, 11);  // noise barely compresses
    Bytes raw = rawContainer(64, 32, 0, texels);
    const size_t header = LImage::RawHeader::kSize;
    const size_t packed = raw.size() - header;
    // The first file holds the header and 60 % of the stream, the rest is
    // spread over "atlas.raw1" and "atlas.raw2", with trailing bytes in
    // the last one that are not part of the stream.
    size_t first = header + packed * 6 / 10;
    // Of a packed size P, the first file ends at header + 6P / 10 and the second ends 3P / 10
    // later. Integer division leaves the remainder, about a tenth, to the last file.
    size_t second = first + packed * 3 / 10;
    lftest::writeFile(path, std::string(raw.begin(), raw.begin() + first));
    lftest::writeFile(path + "1", std::string(raw.begin() + first, raw.begin() + second));
    lftest::writeFile(path + "2", std::string(raw.begin() + second, raw.end()) + "trailing bytes");

    // Only the first file is passed in as bytes; the rest of the stream has to come through the
    // reader that `fileContinuations` builds for the path.
    std::string head = lftest::readFile(path);
    LImage::ContinuationReader files = LImage::fileContinuations(path);
    Picture p;
    ASSERT_EQ(LImage::decodeRaw(reinterpret_cast<const unsigned char*>(head.data()), head.size(), &files, p),
              LoadStatus::Ok);
    EXPECT_EQ(pixelsOf(p), texels);

    // Without the second continuation file the load fails cleanly.
    std::remove((path + "2").c_str());
    EXPECT_EQ(LImage::decodeRaw(reinterpret_cast<const unsigned char*>(head.data()), head.size(), &files, p),
              LoadStatus::MissingContinuation);
    EXPECT_FALSE(p.pixels);
    // Bytes in memory alone cannot continue.
    EXPECT_EQ(LImage::decodeRaw(reinterpret_cast<const unsigned char*>(head.data()), head.size(), nullptr, p),
              LoadStatus::Truncated);
}

// `rawContainer` lays the header out as a two-byte magic, width and height as 16-bit values at
// bytes 2 and 4, the format code at byte 6, then the 32-bit unpacked size at byte 7 and the packed
// size at byte 11. The zlib stream follows from byte 15.
TEST(RawContainer, RefusesBadHeadersAndStreams) {
    Bytes texels = noise(8 * 8 * 4, 5);
    const Bytes good = rawContainer(8, 8, 0, texels);
    // Returns a copy of the good container with `bytes` written over it at offset `at`, so each
    // case damages one field only.
    auto with = [&](size_t at, const Bytes& bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    Bytes damaged = good;
    // Bytes 20-39 lie inside the zlib stream, past the header, so the header stays valid while
    // inflation fails.
    for (size_t i = 20; i < 40; ++i) damaged[i] ^= 0x5A;
    struct Case {
        const char* name;
        Bytes file;
        LoadStatus status;
    };
    // Two cases hinge on numbers. The bytes {0, 0, 0x10, 0} at byte 7 read as an unpacked size of
    // 0x00100000 = 1 MiB from a stream of a few hundred bytes, which is Corrupt. 0xFFFFFFFF goes
    // over the size limit and is TooLarge. An unpacked size of 255 against the 256 bytes of
    // texels, and a stream that inflates to only 100 bytes, are both Corrupt.
    const Case cases[] = {
        {"empty", Bytes{}, LoadStatus::Truncated},
        {"header cut short", Bytes(good.begin(), good.begin() + 14), LoadStatus::Truncated},
        {"wrong magic", with(0, {0xBD, 0x08}), LoadStatus::Corrupt},
        {"format code 5", with(6, {5}), LoadStatus::Unsupported},
        {"format code 255", with(6, {255}), LoadStatus::Unsupported},
        {"zero width", with(2, {0, 0}), LoadStatus::Corrupt},
        {"unpacked size below the texels", rawContainer(8, 8, 0, texels, 8 * 8 * 4 - 1), LoadStatus::Corrupt},
        {"stream inflates to less than the texels", rawContainer(8, 8, 0, Bytes(100, 1), 8 * 8 * 4),
         LoadStatus::Corrupt},
        {"unpacked size beyond the limit", with(7, {0xFF, 0xFF, 0xFF, 0xFF}), LoadStatus::TooLarge},
        {"unpacked size beyond the packed data", with(7, {0, 0, 0x10, 0}), LoadStatus::Corrupt},
        {"stream cut short", Bytes(good.begin(), good.end() - 8), LoadStatus::Truncated},
        {"damaged stream", damaged, LoadStatus::Corrupt},
    };
    for (const Case& c : cases) {
        Picture p;
        EXPECT_EQ(LImage::decodeRaw(c.file.data(), c.file.size(), nullptr, p), c.status) << c.name;
        EXPECT_FALSE(p.pixels) << c.name;
    }
}

// Builds one valid file per format code. The PNG is 5 x 3 RGB with 15-byte rows, and the WebP is 5
// x 5 lossless with a stride of 20 bytes.
TEST(PictureDecoders, DispatchByFormatCodeAndTruncationSweep) {
    PngLayout s;
    s.width = 5;
    s.height = 3;
    s.colorType = 2;
    s.rows = unfilteredRows(noise(5 * 3 * 3, 1), 15);
    Bytes png = buildPng(s);
    Bytes jpeg = jpegOf(8, 8, 10, 20, 30);
    uint8_t* out = nullptr;
    Bytes bgra = noise(5 * 5 * 4, 8);
    size_t size = WebPEncodeLosslessBGRA(bgra.data(), 5, 5, 20, &out);
    Bytes webp(out, out + size);
    WebPFree(out);
    struct Case {
        int code;
        Bytes file;
    };
    const Case cases[] = {{LImage::kPng, png},
                          {LImage::kJpeg, jpeg},
                          {LImage::kWebp, webp},
                          {LImage::kPvr, pvrOf(8, 8, 4, 32)},
                          {LImage::kDds, ddsOf("DXT1", 4, 4, 8, 8)}};
    // This reader never supplies data. It satisfies decoders that want a reader without ever
    // extending a stream.
    LImage::ContinuationReader none = [](unsigned, std::vector<unsigned char>&, size_t) { return false; };
    // Decoders may print on failure; stdout is captured across the prefix sweep so those messages
    // stay out of the test log.
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        Picture p;
        EXPECT_EQ(LImage::decodePicture(c.code, c.file.data(), c.file.size(), Texture2DPixelFormat::RGBA8888,
                                        &none, p),
                  LoadStatus::Ok)
            << c.code;
        EXPECT_TRUE(p.pixels);
        // Every proper prefix is refused, each read from an exact-size copy
        // so that the sanitizers see any read past the end.
        for (size_t n = 0; n < c.file.size(); ++n) {
            Bytes prefix(c.file.begin(), c.file.begin() + n);
            EXPECT_NE(LImage::decodePicture(c.code, prefix.data(), n, Texture2DPixelFormat::RGBA8888, &none, p),
                      LoadStatus::Ok)
                << "code " << c.code << " length " << n;
        }
    }
    testing::internal::GetCapturedStdout();
    Picture p;
    // The 2 x 2 raw container is refused when no reader pointer is given at all. It loads with
    // `none`, because its stream is complete and the reader is never asked for more. An unknown
    // code such as 9 is Unsupported.
    Bytes raw = rawContainer(2, 2, 0, Bytes(16, 7));
    EXPECT_EQ(LImage::decodePicture(LImage::kRaw, raw.data(), raw.size(), Texture2DPixelFormat::RGBA8888, nullptr, p),
              LoadStatus::Unsupported);
    EXPECT_EQ(LImage::decodePicture(LImage::kRaw, raw.data(), raw.size(), Texture2DPixelFormat::RGBA8888, &none, p),
              LoadStatus::Ok);
    EXPECT_EQ(LImage::decodePicture(9, raw.data(), raw.size(), Texture2DPixelFormat::RGBA8888, &none, p),
              LoadStatus::Unsupported);
}
