/*
 * Tests `PngDecoder`, which turns a whole PNG in memory into a `PngImage` of unpadded BGRA texels.
 * On failure it returns null, records an `Error` readable through `lastError()` and prints a fixed
 * message to stdout. The cases cover truecolour, grey-alpha and packed palette pixels, image data
 * split over several IDAT chunks, and agreement with libpng on every accepted colour type and
 * filter. They also cover each refusal with its message, damaged or oversized headers, and every
 * truncated prefix. `decode` captures the printed output of one call so it can be compared
 * exactly.
 */
#include "gfx/image/PngDecoder.h"

#include <gtest/gtest.h>

#include <string>

#include "lframework/gfx/image/TestPictures.h"

using namespace testpics;

namespace {

// One decode's result, its error code and everything it printed to stdout.
struct Decoded {
    std::unique_ptr<PngImage> image;
    PngDecoder::Error error;
    std::string output;
};

// A fresh decoder per call keeps errors from bleeding between cases. Only the `DecodeImage` call
// is captured, and `lastError()` is read after it.
Decoded decode(const Bytes& png) {
    PngDecoder decoder;
    testing::internal::CaptureStdout();
    Decoded d;
    d.image = decoder.DecodeImage(png.data(), png.size());
    d.output = testing::internal::GetCapturedStdout();
    d.error = decoder.lastError();
    return d;
}

// The texels are exactly width * height * 4 bytes, with no row padding, which is why they compare
// directly with libpng's BGRA output.
Bytes texelsOf(const PngImage& img) {
    return Bytes(img.texels.get(), img.texels.get() + size_t(img.width) * img.height * 4);
}

// Each row is filter byte 0 followed by `w * 3` noise bytes, so the pixel values are known before
// compression.
PngLayout rgbLayout(uint32_t w, uint32_t h) {
    PngLayout s;
    s.width = w;
    s.height = h;
    s.colorType = 2;
    s.rows = unfilteredRows(noise(size_t(w) * h * 3, 7), size_t(w) * 3);
    return s;
}

}  // namespace

// One row, filter 0, of RGB (10, 20, 30) and (40, 50, 60). They come out reordered to blue, green,
// red with alpha 255, and a successful decode prints nothing.
TEST(PngDecoder, TruecolourPixelsComeOutBlueGreenRedAlpha) {
    PngLayout s;
    s.width = 2;
    s.colorType = 2;
    s.rows = {0, 10, 20, 30, 40, 50, 60};
    Decoded d = decode(buildPng(s));
    ASSERT_TRUE(d.image);
    EXPECT_EQ(d.image->width, 2);
    EXPECT_EQ(d.image->height, 1);
    EXPECT_EQ(texelsOf(*d.image), (Bytes{30, 20, 10, 255, 60, 50, 40, 255}));
    EXPECT_EQ(d.output, "");
}

// At depth 2 the byte 0b00011011 holds four indexes, high bits first: 0, 1, 2, 3. The two tRNS
// entries give indexes 0 and 1 alpha 0 and 128; indexes 2 and 3 have no entry and come out opaque.
TEST(PngDecoder, IndexedDepth2UsesPaletteAndTransparency) {
    PngLayout s;
    s.width = 4;
    s.colorType = 3;
    s.depth = 2;
    s.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    s.trns = {0, 128};
    s.rows = {0, 0b00011011};  // indexes 0, 1, 2, 3
    Decoded d = decode(buildPng(s));
    ASSERT_TRUE(d.image);
    EXPECT_EQ(texelsOf(*d.image), (Bytes{3, 2, 1, 0, 6, 5, 4, 128, 9, 8, 7, 255, 12, 11, 10, 255}));
}

// Grey 77 with alpha 200 is spread into all three colour channels.
TEST(PngDecoder, GreyAlphaAndIndexOutsidePalette) {
    PngLayout grey;
    grey.width = 2;
    grey.colorType = 4;
    grey.rows = {0, 77, 200, 5, 0};
    Decoded d = decode(buildPng(grey));
    ASSERT_TRUE(d.image);
    EXPECT_EQ(texelsOf(*d.image), (Bytes{77, 77, 77, 200, 5, 5, 5, 0}));

    // A palette of two entries and an index of 9 reads opaque black.
    PngLayout pal;
    pal.width = 2;
    pal.colorType = 3;
    pal.palette = {1, 2, 3, 4, 5, 6};
    pal.rows = {0, 1, 9};
    d = decode(buildPng(pal));
    ASSERT_TRUE(d.image);
    EXPECT_EQ(texelsOf(*d.image), (Bytes{6, 5, 4, 255, 0, 0, 0, 255}));
}

// Splitting the same zlib stream over three IDAT chunks must not change the texels; the decoder
// has to join chunk data before inflating.
TEST(PngDecoder, ImageDataSplitOverThreeIdatChunksDecodesTheSame) {
    PngLayout s = rgbLayout(13, 9);
    Decoded one = decode(buildPng(s));
    s.idatPieces = 3;
    Bytes split = buildPng(s);
    Decoded three = decode(split);
    ASSERT_TRUE(one.image && three.image);
    EXPECT_EQ(texelsOf(*one.image), texelsOf(*three.image));
}

// Every colour type and depth of the accepted subset, with libpng choosing a
// mix of all five filters, must decode to what libpng itself decodes.
TEST(PngDecoder, MatchesLibpngOnEveryAcceptedTypeAndFilter) {
    struct Case {
        int colorType, depth, channels;
    };
    // Each case gives colour type, bit depth and samples per pixel, covering RGBA, RGB, grey-alpha
    // and indexed at depths 8, 4, 2 and 1.
    const Case cases[] = {{6, 8, 4}, {2, 8, 3}, {4, 8, 2}, {3, 8, 1}, {3, 4, 1}, {3, 2, 1}, {3, 1, 1}};
    // 300 x 300 spans more than one block of rows inflated at a time.
    const uint32_t sizes[][2] = {{1, 1}, {7, 5}, {33, 17}, {64, 40}, {300, 300}};
    for (const Case& c : cases) {
        for (const auto& sz : sizes) {
            uint32_t w = sz[0], h = sz[1];
            // Mixing width, height and colour type into the seed gives each image different noise.
            Bytes samples = noise(size_t(w) * h * c.channels, w * 31 + h + uint32_t(c.colorType));
            // Smooth gradients in half the rows give the filters something to do.
            for (uint32_t y = 0; y < h; y += 2)
                for (uint32_t x = 0; x < w * c.channels; ++x) samples[y * w * c.channels + x] = uint8_t(x * 3 + y);
            Bytes palette, trns;
            // Indexed samples are cut down to the 2^depth palette entries. The tRNS table covers
            // only half the entries plus one, so both indexes with and without alpha appear.
            if (c.colorType == 3) {
                unsigned entries = 1u << c.depth;
                for (auto& v : samples) v = static_cast<unsigned char>(v % entries);
                palette = noise(entries * 3, 99);
                trns = noise(entries / 2 + 1, 5);
            }
            Bytes png = libpngEncode(w, h, c.colorType, c.depth, samples, palette, trns);
            ASSERT_FALSE(png.empty());
            Bytes expected;
            uint32_t ew = 0, eh = 0;
            // libpng's own decode, expanded to BGRA, is the expected output for the decoder under
            // test.
            ASSERT_TRUE(libpngDecodeBGRA(png, expected, ew, eh));
            Decoded d = decode(png);
            ASSERT_TRUE(d.image) << "type " << c.colorType << " depth " << c.depth << " " << w << "x" << h;
            EXPECT_EQ(texelsOf(*d.image), expected)
                << "type " << c.colorType << " depth " << c.depth << " " << w << "x" << h;
        }
    }
}

// Each wrong-type refusal prints this format filled with colour type, compression method, bit
// depth, filter method and interlace method, in that order. `wrong` builds the exact expected
// text.
TEST(PngDecoder, RefusalsPrintTheirFixedMessages) {
    const std::string wrongType = "Wrong png type:\n colortype = %d\n compressMeth = %d\n bitDepth = %d\n"
                                  " filterMeth = %d\n interMeth = %d\n";
    auto wrong = [&](int ct, int comp, int depth, int filt, int inter) {
        char buf[256];
        std::snprintf(buf, sizeof buf, wrongType.c_str(), ct, comp, depth, filt, inter);
        return std::string(buf);
    };
    // A new IHDR chunk, 25 bytes like the old one, is written just after the 8-byte signature. The
    // rest of the file keeps its valid 2 x 2 RGB data, so only the header fields decide the
    // outcome.
    auto withIhdr = [](int depth, int ct, int comp, int filt, int inter) {
        Bytes png = buildPng(rgbLayout(2, 2));
        Bytes h = ihdr(2, 2, depth, ct, comp, filt, inter);
        std::copy(h.begin(), h.end(), png.begin() + 8);
        return png;
    };
    Bytes badSig = buildPng(rgbLayout(2, 2));
    badSig[0] = 0x88;
    PngLayout noIdat = rgbLayout(2, 2);
    noIdat.withIdat = false;
    PngLayout filter5 = rgbLayout(2, 2);
    // Each row of a 2 x 2 RGB image is 1 + 6 = 7 bytes, so index 7 is the filter byte of row 1.
    filter5.rows[7] = 5;  // second row's filter byte

    struct Case {
        const char* name;
        Bytes png;
        PngDecoder::Error error;
        std::string output;
    };
    // A three-byte file fails the signature check just like a wrong byte does. Greyscale without
    // alpha, 16-bit samples and 4-bit truecolour lie outside the accepted subset, as do
    // interlacing and non-zero methods.
    const Case cases[] = {
        {"bad signature", badSig, PngDecoder::Error::BadSignature, "PNG signature is not valid\n"},
        {"short signature", Bytes{137, 80, 78}, PngDecoder::Error::BadSignature, "PNG signature is not valid\n"},
        {"no IDAT", buildPng(noIdat), PngDecoder::Error::MissingChunks, "Missing required chunks\n"},
        {"greyscale", withIhdr(8, 0, 0, 0, 0), PngDecoder::Error::WrongType, wrong(0, 0, 8, 0, 0)},
        {"16-bit", withIhdr(16, 2, 0, 0, 0), PngDecoder::Error::WrongType, wrong(2, 0, 16, 0, 0)},
        {"4-bit truecolour", withIhdr(4, 2, 0, 0, 0), PngDecoder::Error::WrongType, wrong(2, 0, 4, 0, 0)},
        {"interlaced", withIhdr(8, 2, 0, 0, 1), PngDecoder::Error::WrongType, wrong(2, 0, 8, 0, 1)},
        {"compression 1", withIhdr(8, 2, 1, 0, 0), PngDecoder::Error::WrongType, wrong(2, 1, 8, 0, 0)},
        {"filter method 1", withIhdr(8, 6, 0, 1, 0), PngDecoder::Error::WrongType, wrong(6, 0, 8, 1, 0)},
        {"filter type 5", buildPng(filter5), PngDecoder::Error::UnsupportedFilter, "Unsupported filter\n"},
    };
    for (const Case& c : cases) {
        Decoded d = decode(c.png);
        EXPECT_FALSE(d.image) << c.name;
        EXPECT_EQ(d.error, c.error) << c.name;
        EXPECT_EQ(d.output, c.output) << c.name;
    }
}

TEST(PngDecoder, RefusesDamagedAndOversizedInput) {
    const Bytes good = buildPng(rgbLayout(5, 4));
    // Returns a copy of a valid 5 x 4 RGB file with `with` written at offset `at`. Offset 8 is the
    // IHDR length field.
    auto patched = [&](size_t at, const Bytes& with) {
        Bytes b = good;
        std::copy(with.begin(), with.end(), b.begin() + at);
        return b;
    };
    // Claims another size in IHDR while the image data stays that of a 2 x 2 picture, so a size
    // check has to fire before that data runs out.
    auto sized = [](uint32_t w, uint32_t h) {
        Bytes png = buildPng(rgbLayout(2, 2));
        Bytes hd = ihdr(w, h, 8, 2);
        std::copy(hd.begin(), hd.end(), png.begin() + 8);
        return png;
    };
    PngLayout noPalette;
    noPalette.colorType = 3;
    noPalette.rows = {0, 0};
    PngLayout badPalette = noPalette;
    badPalette.palette = {1, 2, 3, 4};
    PngLayout shortRows = rgbLayout(5, 4);
    shortRows.rows.resize(shortRows.rows.size() - 3);
    Bytes badZlib = good;
    // Offset 8 + 25 + 8 skips the signature, the whole IHDR chunk and the IDAT length and type.
    // IDAT follows IHDR directly here because the layout has no palette.
    badZlib[8 + 25 + 8] ^= 0xFF;  // first byte of the zlib stream in IDAT

    struct Case {
        const char* name;
        Bytes png;
        PngDecoder::Error error;
    };
    // A chunk length of 0x00100000 is larger than the file and gives Truncated. A length with its
    // top bit set gives Corrupt. 8000 x 8000 passes the size limits and fails only when its rows
    // run out, while 16000 x 16000 is refused up front. Every refusal here must print something.
    const Case cases[] = {
        {"IHDR length 12", patched(8, {0, 0, 0, 12}), PngDecoder::Error::Corrupt},
        {"chunk longer than file", patched(8, {0, 0x10, 0, 0}), PngDecoder::Error::Truncated},
        {"chunk length above 2^31", patched(8, {0x80, 0, 0, 13}), PngDecoder::Error::Corrupt},
        {"zero width", sized(0, 2), PngDecoder::Error::Corrupt},
        {"width above cap", sized(PngDecoder::kMaxDimension + 1, 1), PngDecoder::Error::TooLarge},
        {"4 GiB of texels", sized(0xFFFFFFFFu, 0xFFFFFFFFu), PngDecoder::Error::TooLarge},
        // 16000 x 16000 would need 768 MB of rows from a few bytes of data.
        {"huge picture, tiny data", sized(16000, 16000), PngDecoder::Error::TooLarge},
        {"8000 x 8000, tiny data", sized(8000, 8000), PngDecoder::Error::Truncated},
        {"indexed without palette", buildPng(noPalette), PngDecoder::Error::Corrupt},
        {"palette not a multiple of 3", buildPng(badPalette), PngDecoder::Error::Corrupt},
        {"image data shorter than rows", buildPng(shortRows), PngDecoder::Error::Truncated},
        {"damaged zlib stream", badZlib, PngDecoder::Error::Corrupt},
    };
    for (const Case& c : cases) {
        Decoded d = decode(c.png);
        EXPECT_FALSE(d.image) << c.name;
        EXPECT_EQ(d.error, c.error) << c.name;
        EXPECT_FALSE(d.output.empty()) << c.name;
    }
}

// Every prefix of a valid three-IDAT file is refused, and the bytes handed in are compared before
// and after to show the decoder never writes into its input.
TEST(PngDecoder, EveryTruncationIsRefusedAndInputIsNeverWritten) {
    PngLayout s = rgbLayout(9, 6);
    s.idatPieces = 3;
    const Bytes good = buildPng(s);
    ASSERT_TRUE(decode(good).image);
    // One decoder serves the whole sweep and then the full file, so the failures must not leave
    // state that stops the later success.
    PngDecoder decoder;
    testing::internal::CaptureStdout();
    for (size_t n = 0; n < good.size(); ++n) {
        // A copy of exactly n bytes so that the sanitizers see any overread.
        Bytes prefix(good.begin(), good.begin() + n);
        const Bytes before = prefix;
        EXPECT_FALSE(decoder.DecodeImage(prefix.data(), prefix.size())) << n;
        EXPECT_EQ(prefix, before) << n;
    }
    testing::internal::GetCapturedStdout();
    Bytes copy = good;
    ASSERT_TRUE(decoder.DecodeImage(copy.data(), copy.size()));
    EXPECT_EQ(copy, good);
}
