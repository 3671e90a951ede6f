// A popup built from three atlas pictures, drawn headless: the top and the
// bottom picture keep their size and the middle one is tiled between them
// over the popup's height.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/ResourceMgr.h"
#include "gfx/LGLBatch.h"
#include "lframework/gfx/image/TestPictures.h"
#include "support/TestDirs.h"
#include "support_gl/GLTestSupport.h"
#include "visual/widgets/Popup.h"

namespace {

using lftest::Rgba;

// The program's raw picture container of RGBA8888 texels, as file bytes.
std::string rawPicture(int w, int h, const std::vector<uint8_t>& rgba) {
    // Width and height are narrowed to uint16_t for the container builder, and the builder's bytes
    // are copied into a std::string so writeFile can store them as the atlas file.
    const testpics::Bytes bytes = testpics::rawContainer(uint16_t(w), uint16_t(h), 0, rgba);
    return std::string(bytes.begin(), bytes.end());
}

// Colours are 8-bit RGBA so they can be compared directly with pixels read back from the headless
// framebuffer; black is the cleared background.
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

// A 40 x 24 atlas: rows 0-9 red (top, quad 0), rows 10-13 green (middle,
// quad 1), rows 14-23 blue (bottom, quad 2).
std::string atlas() {
    // Texels are appended row by row at four bytes each, so 40 x 24 texels give 3840 bytes.
    std::vector<uint8_t> px;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            // The colour bands follow kQuads: rows 0 to 9, 10 to 13 and 14 to 23 give each quad a
            // single colour a probe can recognise.
            const Rgba c = y < 10 ? kRed : y < 14 ? kGreen : kBlue;
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    return rawPicture(40, 24, px);
}

// Read in groups of four, the values line up with the three colour bands: (0, 0, 40, 10), (0, 10,
// 40, 4) and (0, 14, 40, 10).
const float kQuads[] = {0, 0, 40, 10, 0, 10, 40, 4, 0, 14, 40, 10};
const ImageInfo kInfo = {{-1, -1}, 0, 4, 0, 1, 0, 0, 3, kQuads, nullptr, nullptr};

class PopupGLTest : public lftest::GLTest {
protected:
    // Runs once for the whole suite: the atlas is written into a fresh directory, LF_BUNDLE_DIR is
    // pointed at it, and the entry names the file relative to it.
    static void SetUpTestSuite() {
        const std::string dir = lftest::makeTempDir("popup-bundle");
        setenv("LF_BUNDLE_DIR", dir.c_str(), 1);
        lftest::writeFile(dir + "/panel.raw", atlas());
        // The path is retained and kept in a function-local static, so the static entry that
        // points at it survives every test's autorelease drains.
        static LString* path = [] {
            LString* s = LString::createWithUtf8("panel.raw");
            s->retain();
            return s;
        }();
        static ResEntry entry = {path, RES_TYPE_ATLAS, 0, &kInfo};
        static ResRecord record = {&entry, 1};
        table = &record;
    }
    void SetUp() override {
        GLTest::SetUp();
        setUpScreen(640, 960);
        // Each test gets its own retained manager so the autorelease drain cannot free it before
        // TearDown releases it.
        mgr = ResourceMgr::create();
        mgr->retain();
        mgr->setResList(table, 1);
    }
    void TearDown() override {
        LAutoReleasePool::instance()->performAutorelease();
        mgr->release();
        LAutoReleasePool::instance()->performAutorelease();
        GLTest::TearDown();
    }
    static inline const ResRecord* table = nullptr;
    ResourceMgr* mgr = nullptr;
};

TEST_F(PopupGLTest, TopMiddleBottomPanelFillsItsHeight) {
    Popup* none = LAlloc<Popup>();
    // Resource 0 has not been loaded yet, so init fails and returns nullptr.
    EXPECT_EQ(none->initWithTopMiddleBottomHeight(0, 1, 2, 100), nullptr);  // not loaded yet
    none->release();

    ASSERT_NE(mgr->loadResource(0, true), nullptr);
    Popup* p = LAlloc<Popup>();
    // Each id puts the resource index in the high 16 bits and the quad index in the low 16 bits:
    // resource 0, quads 0, 1 and 2.
    ASSERT_EQ(p->initWithTopMiddleBottomHeight(0 << 16 | 0, 0 << 16 | 1, 0 << 16 | 2, 100), p);
    LAutorelease(p);
    EXPECT_FLOAT_EQ(p->getSize().x, 40);
    EXPECT_FLOAT_EQ(p->getSize().y, 100);

    BaseElement* root = BaseElement::create();
    root->setSize(Vector{640, 960});
    root->addChild(p);
    setUpScreen(640, 960);
    root->draw();
    // Centred: (300, 430) to (340, 530).
    struct Probe {
        float y;
        Rgba want;
    };
    // The popup, 40 x 100, is centred in the 640 x 960 root, so it spans y 430 to 530. That gives
    // red from 430 to 440, the green middle tiled from 440 to 520, and blue from 520 to 530. Each
    // probe stays at least a unit away from every edge.
    for (const Probe& probe : {Probe{425, kBlack}, Probe{431, kRed}, Probe{439, kRed}, Probe{441, kGreen},
                               Probe{480, kGreen}, Probe{519, kGreen}, Probe{521, kBlue}, Probe{529, kBlue},
                               Probe{535, kBlack}}) {
        SCOPED_TRACE(probe.y);
        EXPECT_TRUE(expectPixelAtLogic(320, probe.y, probe.want));
    }
    // One unit outside the left edge (300) and the right edge (340) must stay background.
    EXPECT_TRUE(expectPixelAtLogic(299, 480, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(341, 480, kBlack));
    EXPECT_TRUE(noGLError());
}

}  // namespace
