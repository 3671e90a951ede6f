// Textures under the headless GL fixture: uploads of every format, pixel
// probes of drawn quads, lazy upload, the registry and rebinding after a
// lost context. Test pictures are made here (PNG assembled with zlib, JPEG
// with libturbojpeg, WebP with libwebp, raw containers, DDS and PVR files).
#include "gfx/Texture2D.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "ios/LString.h"
#include "lframework/gfx/image/TestPictures.h"
#include "support/TestDirs.h"
#include "support_gl/GLTestSupport.h"

using namespace testpics;
using lftest::Rgba;

namespace {

LString* str(const std::string& s) { return LString::createWithUtf8(s.c_str()); }

Texture2D* textureFromBytes(const Bytes& file, Texture2DPixelFormat format = Texture2DPixelFormat::RGBA8888) {
    Texture2D* t = LAlloc<Texture2D>();
    t->initWithBytes(reinterpret_cast<const char*>(file.data()), int(file.size()), false, format);
    t->minFilter = t->magFilter = Texture2D::kNearest;
    return t;
}

bool hasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return list && std::strstr(list, name);
}

// A 4 x 4 picture of four 2 x 2 blocks, B, G, R, A in the PNG as R, G, B, A.
const Rgba kBlocks[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {200, 100, 50, 128}};

Bytes blocksPng() {
    PngLayout s;
    s.width = 4;
    s.height = 4;
    s.colorType = 6;
    Bytes px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const Rgba& c = kBlocks[(y / 2) * 2 + x / 2];
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    s.rows = unfilteredRows(px, 16);
    return buildPng(s);
}

// Premultiplied over opaque black: what the probes read.
Rgba shown(Rgba c) {
    auto pm = [&](uint8_t v) { return uint8_t(c.a == 255 ? v : v * c.a / 255); };
    return Rgba{pm(c.r), pm(c.g), pm(c.b), 255};
}

class Texture2DGLTest : public lftest::GLTest {
protected:
    void SetUp() override {
        lftest::GLTest::SetUp();
        setUpScreen(750, 1334);
        baseline_ = Texture2D::registeredCount();
    }
    void TearDown() override {
        for (Texture2D* t : made_) t->release();
        made_.clear();
        LAutoReleasePool::instance()->clearPool(true);
        EXPECT_EQ(Texture2D::registeredCount(), baseline_);
        lftest::GLTest::TearDown();
    }
    Texture2D* keep(Texture2D* t) {
        made_.push_back(t);
        return t;
    }
    // Draws the whole texture scaled so that one texel covers 20 x 20 logic
    // units (one logic unit is one pixel here) with its top left at (100, 100).
    void drawBig(Texture2D* t) {
        t->setScale(1.0f / 20.0f, 1.0f / 20.0f);
        t->drawAtPoint(Vector{100, 100}, false);
    }
    Rgba texelShown(int tx, int ty) { return pixel(100 + tx * 20 + 10, 100 + ty * 20 + 10); }

    std::vector<Texture2D*> made_;
    int baseline_ = 0;
};

TEST_F(Texture2DGLTest, TexturedQuadUploadsOnFirstDrawAndShowsPremultipliedTexels) {
    Texture2D* t = keep(textureFromBytes(blocksPng()));
    ASSERT_EQ(t->loadStatus(), LImage::LoadStatus::Ok);
    EXPECT_EQ(t->name, Texture2D::kNoName);  // decoded, not uploaded
    ASSERT_NE(t->pixels, nullptr);
    EXPECT_TRUE(t->isRegistered());

    drawBig(t);
    EXPECT_TRUE(noGLError());
    EXPECT_NE(t->name, Texture2D::kNoName);
    EXPECT_EQ(t->pixels, nullptr);  // the copy in memory is dropped after the upload
    EXPECT_EQ(drawCalls().count(), 1u);
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 4; ++tx)
            EXPECT_TRUE(expectPixel(100 + tx * 20 + 10, 100 + ty * 20 + 10, shown(kBlocks[(ty / 2) * 2 + tx / 2])))
                << tx << "," << ty;
    // Outside the quad nothing was drawn.
    EXPECT_TRUE(expectPixel(95, 95, Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(expectPixel(100 + 80 + 5, 120, Rgba{0, 0, 0, 255}));

    // A second draw uploads nothing new.
    unsigned name = t->name;
    drawBig(t);
    EXPECT_EQ(t->name, name);
}

TEST_F(Texture2DGLTest, OddPictureDrawsOnlyItsOwnTexels) {
    // 3 x 5 white: the texture is 4 x 6 but only 3 x 5 texels are drawn.
    PngLayout s;
    s.width = 3;
    s.height = 5;
    s.colorType = 2;
    s.rows = unfilteredRows(Bytes(3 * 5 * 3, 255), 9);
    Texture2D* t = keep(textureFromBytes(buildPng(s)));
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->height, 6);
    EXPECT_FLOAT_EQ(t->maxS, 0.75f);
    drawBig(t);
    EXPECT_FLOAT_EQ(t->quickWidth, 60.0f);
    EXPECT_FLOAT_EQ(t->quickHeight, 100.0f);
    EXPECT_TRUE(expectPixel(100 + 55, 100 + 95, Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(expectPixel(100 + 65, 100 + 50, Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(expectPixel(100 + 30, 100 + 105, Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(noGLError());
}

TEST_F(Texture2DGLTest, EveryUncompressedFormatUploadsAndDraws) {
    // 3 x 3 texels of one colour in each format, copied (so padded to 4 x 4).
    struct Case {
        const char* name;
        Texture2DPixelFormat format;
        Bytes texel;
        Rgba want;
    };
    auto le16 = [](uint16_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8)}; };
    const Case cases[] = {
        {"RGBA8888", Texture2DPixelFormat::RGBA8888, {255, 128, 0, 255}, {255, 128, 0, 255}},
        {"RGB565", Texture2DPixelFormat::RGB565, le16(0xF800 | (0x20 << 5)), {255, 130, 0, 255}},
        {"RGBA4444", Texture2DPixelFormat::RGBA4444, le16(0x0F0F), {0, 255, 0, 255}},
        {"RGBA5551", Texture2DPixelFormat::RGBA5551, le16(0x003F), {0, 0, 255, 255}},
        {"L8", Texture2DPixelFormat::L8, {200}, {200, 200, 200, 255}},
        {"LA88", Texture2DPixelFormat::LA88, {100, 255}, {100, 100, 100, 255}},
    };
    for (const Case& c : cases) {
        Bytes texels;
        for (int i = 0; i < 9; ++i) texels.insert(texels.end(), c.texel.begin(), c.texel.end());
        Texture2D* t = keep(LAlloc<Texture2D>());
        t->initWithData(texels.data(), c.format, 3, 3, false, true);
        t->minFilter = t->magFilter = Texture2D::kNearest;
        drawBig(t);
        EXPECT_TRUE(noGLError()) << c.name;
        EXPECT_TRUE(expectPixel(100 + 50, 100 + 50, c.want, 3)) << c.name;
        EXPECT_TRUE(expectPixel(100 + 10, 100 + 10, c.want, 3)) << c.name;
    }
}

TEST_F(Texture2DGLTest, SingleByteRowsUploadWithoutAlignmentPadding) {
    // L8 rows of 6 bytes are not 4-byte aligned: with the default unpack
    // alignment the second row would be read from the wrong offset.
    Bytes texels(6 * 2);
    for (int x = 0; x < 6; ++x) {
        texels[size_t(x)] = uint8_t(40 * x);
        texels[size_t(6 + x)] = uint8_t(250 - 40 * x);
    }
    Texture2D* t = keep(LAlloc<Texture2D>());
    t->initWithData(texels.data(), Texture2DPixelFormat::L8, 6, 2, true, false);
    t->minFilter = t->magFilter = Texture2D::kNearest;
    t->generateGLTexture(true);
    drawBig(t);
    EXPECT_TRUE(noGLError());
    for (int x = 0; x < 6; ++x) {
        uint8_t v = uint8_t(250 - 40 * x);
        EXPECT_TRUE(expectPixel(100 + x * 20 + 10, 100 + 30, Rgba{v, v, v, 255})) << x;
    }
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);  // restored for the other formats
}

TEST_F(Texture2DGLTest, JpegAndWebpFromMemoryDraw) {
    // JPEG: 8 x 8 of (200, 40, 90).
    Bytes rgb;
    for (int i = 0; i < 64; ++i) rgb.insert(rgb.end(), {200, 40, 90});
    const Bytes jpeg = turbojpegEncode(8, 8, rgb);
    ASSERT_FALSE(jpeg.empty());
    Texture2D* j = keep(textureFromBytes(jpeg));
    ASSERT_EQ(j->loadStatus(), LImage::LoadStatus::Ok);
    drawBig(j);
    EXPECT_TRUE(expectPixel(100 + 70, 100 + 70, Rgba{200, 40, 90, 255}, 4));

    // WebP lossless: 2 x 2 of B, G, R, A (0, 0, 255, 128), premultiplied.
    Bytes bgra;
    for (int i = 0; i < 4; ++i) bgra.insert(bgra.end(), {0, 0, 255, 128});
    uint8_t* out = nullptr;
    size_t n = WebPEncodeLosslessBGRA(bgra.data(), 2, 2, 8, &out);
    ASSERT_GT(n, 0u);
    Bytes webp(out, out + n);
    WebPFree(out);
    Texture2D* w = keep(textureFromBytes(webp));
    ASSERT_EQ(w->loadStatus(), LImage::LoadStatus::Ok);
    w->setScale(1.0f / 20.0f, 1.0f / 20.0f);
    w->drawAtPoint(Vector{300, 300}, false);
    EXPECT_TRUE(expectPixel(320, 320, Rgba{128, 0, 0, 255}));
    EXPECT_TRUE(noGLError());
}

TEST_F(Texture2DGLTest, DxtUsesS3tcWhenOfferedAndPvrtcIsRefused) {
    // One DXT1 block: colour 0 red, colour 1 blue, every index 0: all red.
    Bytes dds = {'D', 'D', 'S', ' '};
    put32le(dds, 124);
    put32le(dds, 0);
    put32le(dds, 4);  // height
    put32le(dds, 4);  // width
    put32le(dds, 8);  // linear size
    dds.resize(84, 0);
    dds.insert(dds.end(), {'D', 'X', 'T', '1'});
    dds.resize(128, 0);
    dds.insert(dds.end(), {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0});
    Texture2D* d = keep(textureFromBytes(dds));
    ASSERT_EQ(d->pixelFormat, Texture2DPixelFormat::DXT1);
    testing::internal::CaptureStderr();
    drawBig(d);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(noGLError());
    const bool s3tc = hasExtension("GL_EXT_texture_compression_s3tc") || hasExtension("GL_EXT_texture_compression_dxt1");
    RecordProperty("s3tc", s3tc ? "offered" : "absent");
    RecordProperty("pvrtc", hasExtension("GL_IMG_texture_compression_pvrtc") ? "offered" : "absent");
    if (s3tc) {
        EXPECT_EQ(d->loadStatus(), LImage::LoadStatus::Ok);
        EXPECT_TRUE(expectPixel(100 + 40, 100 + 40, Rgba{255, 0, 0, 255}));
    } else {
        EXPECT_EQ(d->loadStatus(), LImage::LoadStatus::Unsupported);
        EXPECT_NE(err.find("S3TC"), std::string::npos) << err;
    }

    Bytes pvr;
    const uint32_t words[13] = {52, 8, 8, 0, 0, 0, 4, 0, 0, 0, 0, 0x21525650u, 1};
    for (uint32_t v : words) put32le(pvr, v);
    pvr.resize(pvr.size() + 32, 0x55);
    Texture2D* p = keep(textureFromBytes(pvr));
    ASSERT_EQ(p->pixelFormat, Texture2DPixelFormat::PVRTC4);
    ASSERT_EQ(p->loadStatus(), LImage::LoadStatus::Ok);
    testing::internal::CaptureStderr();
    drawBig(p);
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(noGLError());
    if (!hasExtension("GL_IMG_texture_compression_pvrtc")) {
        EXPECT_EQ(p->loadStatus(), LImage::LoadStatus::Unsupported);
        EXPECT_NE(err.find("PVRTC texture"), std::string::npos) << err;
        EXPECT_NE(err.find("GL_IMG_texture_compression_pvrtc"), std::string::npos) << err;
    }
}

TEST_F(Texture2DGLTest, RotatedAtlasQuadDrawsTurnedBack) {
    // 4 x 2 atlas: a 1 x 2 quad stored turned at (1, 0): on screen it is 2
    // wide and 1 high. Texel (1, 0) red, (1, 1) green; the rest grey.
    Bytes px;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            if (x == 1 && y == 0)
                px.insert(px.end(), {255, 0, 0, 255});
            else if (x == 1 && y == 1)
                px.insert(px.end(), {0, 255, 0, 255});
            else
                px.insert(px.end(), {90, 90, 90, 255});
        }
    Texture2D* t = keep(LAlloc<Texture2D>());
    t->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, 4, 2, false, true);
    t->minFilter = t->magFilter = Texture2D::kNearest;
    t->setQuadsCapacity(1);
    Rectangle r{1, 0, 2, 1};  // on-screen size 2 x 1
    t->setQuadAt(&r, true, 0);
    t->setScale(1.0f, 1.0f);
    lGLBatch.applyAndPushMatrix(Matrix3x3::scale(40.0f, 40.0f));
    t->drawQuadAtPoint(0, Vector{5, 5}, false);
    lGLBatch.popMatrix();
    // Screen x runs along the atlas's t axis: left half red, right half green.
    EXPECT_TRUE(expectPixel(200 + 20, 200 + 20, Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(expectPixel(200 + 60, 200 + 20, Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(expectPixel(200 + 100, 200 + 20, Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(noGLError());
}

TEST_F(Texture2DGLTest, RawPictureOverContinuationFilesLoadsLazilyAndRebindsAfterContextLoss) {
    const std::string dir = lftest::makeTempDir("tex");
    const std::string path = dir + "/atlas.raw";
    // 8 x 8 RGBA, left half magenta, right half cyan, split over 3 files.
    Bytes texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels.insert(texels.end(), x < 4 ? std::initializer_list<uint8_t>{255, 0, 255, 255}
                                              : std::initializer_list<uint8_t>{0, 255, 255, 255});
    Bytes raw = rawContainer(8, 8, 0, texels);
    const size_t cut1 = 20, cut2 = 15 + (raw.size() - 15) * 2 / 3;
    lftest::writeFile(path, std::string(raw.begin(), raw.begin() + cut1));
    lftest::writeFile(path + "1", std::string(raw.begin() + cut1, raw.begin() + cut2));
    lftest::writeFile(path + "2", std::string(raw.begin() + cut2, raw.end()));

    FileTexture2D* t = LAlloc<FileTexture2D>();
    keep(t);
    t->initWithPath(str(path), false, Texture2DPixelFormat::RGBA8888);
    ASSERT_EQ(t->loadStatus(), LImage::LoadStatus::Ok);
    EXPECT_TRUE(t->isRegistered());
    EXPECT_EQ(t->name, Texture2D::kNoName);
    t->minFilter = t->magFilter = Texture2D::kNearest;
    t->setScale(1.0f / 20.0f, 1.0f / 20.0f);
    t->drawAtPoint(Vector{100, 100}, false);
    EXPECT_TRUE(expectPixel(110, 250, Rgba{255, 0, 255, 255}));
    EXPECT_TRUE(expectPixel(250, 110, Rgba{0, 255, 255, 255}));
    const unsigned firstName = t->name;
    EXPECT_NE(firstName, Texture2D::kNoName);

    // bindWithPath on a texture that has a texture object reads nothing.
    t->bindWithPath(str(path), false);
    EXPECT_EQ(t->pixels, nullptr);

    // A second texture registered after it, so the walk has two steps.
    Texture2D* other = keep(textureFromBytes(blocksPng()));

    // Context loss: every registered texture forgets its name; the walk
    // re-reads them one per call.
    const int count = Texture2D::rebindStarted();
    EXPECT_EQ(count, Texture2D::registeredCount());
    EXPECT_EQ(t->name, Texture2D::kNoName);
    EXPECT_EQ(other->name, Texture2D::kNoName);
    int steps = 1;
    while (Texture2D::rebindNext()) ++steps;
    EXPECT_EQ(steps, count);
    EXPECT_NE(t->pixels, nullptr);  // re-read, waiting for the next draw
    EXPECT_FALSE(Texture2D::rebindNext());

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    t->drawAtPoint(Vector{100, 100}, false);
    EXPECT_TRUE(expectPixel(110, 250, Rgba{255, 0, 255, 255}));
    EXPECT_TRUE(expectPixel(250, 110, Rgba{0, 255, 255, 255}));
    EXPECT_TRUE(noGLError());

    // A missing continuation file leaves the texture without pixels.
    std::remove((path + "2").c_str());
    FileTexture2D* broken = LAlloc<FileTexture2D>();
    keep(broken);
    broken->initWithPath(str(path), false, Texture2DPixelFormat::RGBA8888);
    EXPECT_EQ(broken->loadStatus(), LImage::LoadStatus::MissingContinuation);
    EXPECT_EQ(broken->pixels, nullptr);
}

// A picture decoded ahead on its own thread goes to the first texture that
// loads the same file in the same pixel format; any other load reads its
// file as usual, and either way the texture holds what a plain load gives.
TEST_F(Texture2DGLTest, APictureDecodedAheadGoesToTheLoadOfItsFileInItsFormat) {
    const std::string dir = lftest::makeTempDir("ahead");
    const std::string png = dir + "/blocks.png", raw = dir + "/atlas.raw", missing = dir + "/none.png";
    const Bytes pngBytes = blocksPng();
    lftest::writeFile(png, std::string(pngBytes.begin(), pngBytes.end()));
    Bytes texels;
    for (int i = 0; i < 6 * 4; ++i) texels.insert(texels.end(), {uint8_t(i * 10), 40, 200, 255});
    const Bytes rawBytes = rawContainer(6, 4, 0, texels);
    lftest::writeFile(raw, std::string(rawBytes.begin(), rawBytes.end()));

    const auto RGBA = Texture2DPixelFormat::RGBA8888, R4444 = Texture2DPixelFormat::RGBA4444;
    struct Case {
        const char* what;
        std::string aheadPath;
        Texture2DPixelFormat aheadFormat;
        std::string loadPath;
        Texture2DPixelFormat loadFormat;
        bool taken;
    };
    const Case cases[] = {
        {"same PNG, same format", png, RGBA, png, RGBA, true},
        {"same raw picture", raw, RGBA, raw, RGBA, true},
        {"same PNG, 16-bit load", png, RGBA, png, R4444, false},
        {"another file", raw, RGBA, png, RGBA, false},
        {"a missing file", missing, RGBA, missing, RGBA, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D* plain = keep(LAlloc<Texture2D>());
        plain->initWithPath(str(c.loadPath), false, c.loadFormat);

        const int takenBefore = Texture2D::decodedAheadTaken();
        Texture2D::decodeAhead(c.aheadPath, c.aheadFormat);
        Texture2D* t = keep(LAlloc<Texture2D>());
        t->initWithPath(str(c.loadPath), false, c.loadFormat);
        EXPECT_EQ(Texture2D::decodedAheadTaken() - takenBefore, c.taken ? 1 : 0);
        // Nothing is left to drop after a take; an untaken picture is.
        EXPECT_EQ(Texture2D::dropDecodedAhead(), !c.taken);

        EXPECT_EQ(t->loadStatus(), plain->loadStatus());
        EXPECT_EQ(t->pixelFormat, plain->pixelFormat);
        ASSERT_EQ(t->width, plain->width);
        ASSERT_EQ(t->height, plain->height);
        EXPECT_EQ(t->maxS, plain->maxS);
        ASSERT_EQ(t->dataSize, plain->dataSize);
        ASSERT_EQ(t->pixels == nullptr, plain->pixels == nullptr);
        if (t->pixels) {
            EXPECT_EQ(std::memcmp(t->pixels, plain->pixels, size_t(t->dataSize)), 0);
        }

        // A picture is taken once: the next load reads the file.
        Texture2D* again = keep(LAlloc<Texture2D>());
        again->initWithPath(str(c.loadPath), false, c.loadFormat);
        EXPECT_EQ(again->loadStatus(), plain->loadStatus());
        EXPECT_EQ(Texture2D::decodedAheadTaken() - takenBefore, c.taken ? 1 : 0);
    }
    EXPECT_FALSE(Texture2D::dropDecodedAhead());
}

TEST_F(Texture2DGLTest, ResourceTexturesAreReReadThroughTheResolver) {
    static std::string file;
    file = lftest::makeTempDir("res") + "/blocks.png";
    Bytes png = blocksPng();
    lftest::writeFile(file, std::string(png.begin(), png.end()));
    Texture2D::setResourcePathResolver([](int id) -> LString* { return id == 42 ? str(file) : nullptr; });

    Texture2D* t = keep(LAlloc<Texture2D>());
    t->initWithPath(str(file), true, Texture2DPixelFormat::RGBA8888);
    t->setTableResourceId(42);
    t->reg();
    EXPECT_NE(t->name, Texture2D::kNoName);  // uploaded at once
    EXPECT_EQ(t->pixels, nullptr);

    EXPECT_EQ(Texture2D::rebindTexture(7, true), nullptr);
    EXPECT_EQ(Texture2D::rebindTexture(42, true), t);
    EXPECT_EQ(t->name, Texture2D::kNoName);
    EXPECT_NE(t->pixels, nullptr);
    t->minFilter = t->magFilter = Texture2D::kNearest;
    drawBig(t);
    EXPECT_TRUE(expectPixel(100 + 10, 100 + 10, shown(kBlocks[0])));
    EXPECT_TRUE(expectPixel(100 + 70, 100 + 70, shown(kBlocks[3])));
    Texture2D::setResourcePathResolver(nullptr);
}

TEST_F(Texture2DGLTest, TableTextureOfResourceZeroIsReReadAfterAContextLoss) {
    static std::string file;
    static int askedForZero;
    file = lftest::makeTempDir("res0") + "/atlas.png";
    askedForZero = 0;
    Bytes png = blocksPng();
    lftest::writeFile(file, std::string(png.begin(), png.end()));
    Texture2D::setResourcePathResolver([](int id) -> LString* {
        if (id != 0) return nullptr;
        ++askedForZero;
        return str(file);
    });

    Texture2D* atlas = keep(LAlloc<Texture2D>());
    atlas->initWithPath(str(file), true, Texture2DPixelFormat::RGBA8888);
    atlas->setTableResourceId(0);
    atlas->reg();
    // A texture made from bytes has id 0 too, but no entry to come from.
    Texture2D* fromBytes = keep(textureFromBytes(blocksPng()));
    ASSERT_EQ(fromBytes->resourceId, 0);
    ASSERT_NE(atlas->name, Texture2D::kNoName);
    ASSERT_EQ(atlas->pixels, nullptr);

    Texture2D::rebindStarted();
    while (Texture2D::rebindNext()) {
    }
    EXPECT_EQ(askedForZero, 1);  // for the table texture only
    EXPECT_NE(atlas->pixels, nullptr);
    atlas->minFilter = atlas->magFilter = Texture2D::kNearest;
    drawBig(atlas);
    EXPECT_TRUE(expectPixel(100 + 10, 100 + 10, shown(kBlocks[0])));
    EXPECT_TRUE(expectPixel(100 + 70, 100 + 70, shown(kBlocks[3])));

    // Asked for by id: the table texture of id 0, not the one from bytes.
    EXPECT_EQ(Texture2D::rebindTexture(0, true), atlas);
    Texture2D::setResourcePathResolver(nullptr);
}

// Texture coordinates need no context: a rotated quad at (100, 50) of
// 20 x 30 on screen in a 512 x 512 atlas.
TEST(Texture2DQuads, RotatedQuadTextureCoordinates) {
    Texture2D* t = LAlloc<Texture2D>();
    t->initWithData(nullptr, Texture2DPixelFormat::RGBA8888, 512, 512, false, false);
    t->setQuadsCapacity(2);
    EXPECT_EQ(t->quadsCapacity, 2);
    Rectangle r{100, 50, 20, 30};
    t->setQuadAt(&r, true, 0);
    Quad2D q = t->quadTexCoords[0];
    EXPECT_FLOAT_EQ(q.tl.x, 100.0f / 512);
    EXPECT_FLOAT_EQ(q.tl.y, 50.0f / 512);
    EXPECT_FLOAT_EQ(q.tr.x, 100.0f / 512);
    EXPECT_FLOAT_EQ(q.tr.y, 70.0f / 512);
    EXPECT_FLOAT_EQ(q.bl.x, 130.0f / 512);
    EXPECT_FLOAT_EQ(q.bl.y, 50.0f / 512);
    EXPECT_FLOAT_EQ(q.br.x, 130.0f / 512);
    EXPECT_FLOAT_EQ(q.br.y, 70.0f / 512);
    // The same rectangle not rotated, and a sub-rectangle of it.
    t->setQuadAt(&r, false, 1);
    Quad2D s = t->getTextureCoordinates(1, Rectangle{5, 6, 10, 12});
    EXPECT_FLOAT_EQ(s.tl.x, 105.0f / 512);
    EXPECT_FLOAT_EQ(s.tl.y, 56.0f / 512);
    EXPECT_FLOAT_EQ(s.br.x, 115.0f / 512);
    EXPECT_FLOAT_EQ(s.br.y, 68.0f / 512);
    EXPECT_EQ(t->getQuadSize(0).x, 20.0f);
    // Growing never shrinks and keeps the quads; an index outside is ignored.
    t->setQuadsCapacity(1);
    EXPECT_EQ(t->quadsCapacity, 2);
    t->setQuadAt(&r, true, 5);
    t->addToQuadOffsetsXY(1.5f, -2.0f);
    EXPECT_FLOAT_EQ(t->quadOffsets[1].y, -2.0f);
    t->release();
}

// The loader thread appends textures while the main thread walks and
// removes them; the registry's lock keeps the list whole.
TEST(Texture2DRegistry, ConcurrentCreationAndReleaseKeepTheListWhole) {
    const int before = Texture2D::registeredCount();
    Bytes png = blocksPng();
    std::atomic<bool> done{false};
    std::vector<Texture2D*> made;
    std::mutex madeLock;
    std::thread loader([&] {
        for (int i = 0; i < 300; ++i) {
            Texture2D* t = LAlloc<Texture2D>();
            t->initWithBytes(reinterpret_cast<const char*>(png.data()), int(png.size()), false,
                             Texture2DPixelFormat::RGBA8888);
            std::lock_guard<std::mutex> g(madeLock);
            made.push_back(t);
        }
        done = true;
    });
    int walks = 0;
    while (!done || !made.empty()) {
        Texture2D* victim = nullptr;
        {
            std::lock_guard<std::mutex> g(madeLock);
            if (!made.empty()) {
                victim = made.back();
                made.pop_back();
            }
        }
        if (victim) victim->release();
        // Walk forwards and backwards: the links must agree.
        std::lock_guard<std::recursive_mutex> lock(Texture2D::registryLock());
        int forward = 0, backward = 0;
        for (Texture2D* t = Texture2D::root; t; t = t->next) ++forward;
        for (Texture2D* t = Texture2D::tail; t; t = t->previous) ++backward;
        ASSERT_EQ(forward, backward);
        ++walks;
    }
    loader.join();
    EXPECT_GT(walks, 0);
    EXPECT_EQ(Texture2D::registeredCount(), before);
}

}  // namespace
