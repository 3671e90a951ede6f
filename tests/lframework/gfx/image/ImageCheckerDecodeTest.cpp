// Whether bytes or a file are a picture: only what the decoder of its
// format takes whole counts; a right-looking header over a broken body does
// not.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <string>

#include "ios/LData.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "lframework/gfx/image/TestPictures.h"
#include "native/ImageChecker.h"
#include "support/TestDirs.h"

using LNative::ImageChecker;
using namespace testpics;

namespace {

// Builds w * h RGBA pixels whose channel values wrap through `uint8_t`; for example, pixel 7 gets
// red 280 mod 256 = 24 and blue 255 - 210 = 45.
Bytes rgbaSamples(uint32_t w, uint32_t h) {
    Bytes s;
    for (uint32_t i = 0; i < w * h; ++i) s.insert(s.end(), {uint8_t(i * 40), 90, uint8_t(255 - i * 30), 255});
    return s;
}

// The encoder receives 3 bytes per pixel (RGB), with no alpha channel.
Bytes jpegOf(int w, int h) {
    Bytes rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {uint8_t(i * 7), 100, 200});
    return turbojpegEncode(w, h, rgb);
}

Bytes webpOf(int w, int h) {
    Bytes bgra = rgbaSamples(uint32_t(w), uint32_t(h));
    uint8_t* out = nullptr;
    // The same samples are read as BGRA, with a row stride of w * 4; the encoder's buffer is
    // copied out and then freed with `WebPFree`.
    size_t size = WebPEncodeLosslessBGRA(bgra.data(), w, h, w * 4, &out);
    Bytes webp(out, out + size);
    WebPFree(out);
    return webp;
}

// `b` is taken by value, so the caller's bytes are untouched and only the first `keep` bytes
// survive.
Bytes cut(Bytes b, size_t keep) {
    b.resize(keep);
    return b;
}

// Bytes of the body overwritten, the header left as it was.
Bytes damaged(Bytes b, size_t from, size_t count) {
    // XOR with 0x5A changes every byte it touches; the loop stops at the end of `b`, so a range
    // that runs past the end damages fewer bytes.
    for (size_t i = from; i < from + count && i < b.size(); ++i) b[i] = uint8_t(b[i] ^ 0x5A);
    return b;
}

}  // namespace

TEST(ImageCheckerDecode, OnlyPicturesThatDecodeWholeArePictures) {
    const Bytes png = libpngEncode(8, 8, 6, 8, rgbaSamples(8, 8));
    const Bytes jpeg = jpegOf(16, 16);
    const Bytes webp = webpOf(8, 8);
    // These minimum sizes keep the cut at byte 40 and the damage at bytes 45 and 21 inside each
    // file.
    ASSERT_GT(png.size(), 60u);
    ASSERT_GT(jpeg.size(), 200u);
    ASSERT_GT(webp.size(), 30u);
    struct Case {
        const char* what;
        Bytes file;
        bool image;
        bool headerLooksRight;  // what a check of the header alone answers
    } cases[] = {
        {"png", png, true, true},
        {"png cut after its header", cut(png, 40), false, true},
        {"png cut inside its data", cut(png, png.size() - 16), false, true},
        {"png with damaged data", damaged(png, 45, 8), false, true},
        {"jpeg", jpeg, true, true},
        {"jpeg cut halfway", cut(jpeg, jpeg.size() / 2), false, true},
        {"webp", webp, true, true},
        {"webp with damaged data", damaged(webp, 21, 6), false, true},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, false, false},
    };
    // Each case is also written as a file named f0, f1 and so on in a fresh folder, so the path
    // form of `isImage` is checked too.
    const std::string dir = lftest::makeTempDir("image-check");
    int n = 0;
    for (const Case& c : cases) {
        LData* d = LData::dataWithBytes(c.file.data(), int(c.file.size()));
        EXPECT_EQ(ImageChecker::isImage(d), c.image) << c.what << " (bytes)";
        std::string path = dir + "/f" + std::to_string(n++);
        lftest::writeFile(path, std::string(c.file.begin(), c.file.end()));
        EXPECT_EQ(ImageChecker::isImage(LString::createWithUtf8(path.c_str())), c.image) << c.what << " (file)";
        // `isImageHeader` only inspects leading bytes, so it accepts truncated or damaged files
        // that a full decode rejects.
        EXPECT_EQ(ImageChecker::isImageHeader(c.file.data(), c.file.size(), c.file.size()), c.headerLooksRight)
            << c.what << " (header only)";
    }
    // Null input, a missing path and a folder path must all answer false rather than fail.
    EXPECT_FALSE(ImageChecker::isImage(static_cast<LData*>(nullptr)));
    EXPECT_FALSE(ImageChecker::isImage(static_cast<LString*>(nullptr)));
    EXPECT_FALSE(ImageChecker::isImage(LString::createWithUtf8((dir + "/missing").c_str())));
    EXPECT_FALSE(ImageChecker::isImage(LString::createWithUtf8(dir.c_str())));
    // Drains the autorelease pool at the end of the test.
    LAutoReleasePool::instance()->performAutorelease();
}
