// The band over an end of a scrolling list: it draws the backdrop pictures
// again over what lies between them and it, at full opacity at its opaque
// edge (the top, or the bottom for a band under a list) and none at the
// other, from the rows of the pictures that lie under it, under each
// picture's own blend.

#include <gtest/gtest.h>

#include <vector>

#include "classes/menu/BackdropFade.h"
#include "gfx/Texture2D.h"
#include "support_gl/GLTestSupport.h"
#include "support_gl/RectElement.h"
#include "visual/images/Image.h"

namespace {

using lftest::Rgba;

class BackdropFadeTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        setUpScreen(640, 960);
    }
    void TearDown() override {
        for (Texture2D* t : textures) t->release();
        LAutoReleasePool::instance()->clearPool(true);
        GLTest::TearDown();
    }
    // A picture of 16 x 16 texels, the top half in one opaque colour and
    // the bottom half in another, scaled by 40 about its centre at
    // (320, 480): it covers (0, 160)-(640, 800), the halves meeting at 480.
    Image* picture(Rgba upper, Rgba lower) {
        std::vector<uint8_t> px(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgba c = y < 8 ? upper : lower;
                uint8_t* p = &px[size_t(y * 16 + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        auto* t = new Texture2D;
        EXPECT_EQ(t->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, 16, 16, false, true), t);
        const Rectangle whole{0, 0, 16, 16};
        t->setQuadsCapacity(1);
        t->setQuadAt(&whole, false, 0);
        textures.push_back(t);
        Image* i = Image::create(t);
        i->setDrawQuad(0);
        i->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
        i->setPos(Vector{320, 480});
        i->setScale(40);
        return i;
    }

    std::vector<Texture2D*> textures;
};

TEST_F(BackdropFadeTest, RepeatsTheBackdropOverTheContentFromFullAtItsOpaqueEdgeToNoneAtTheOther) {
    struct Probe {
        const char* where;
        float y;
        Rgba want;
    };
    struct Case {
        const char* name;
        bool opaqueAtBottom;
        std::vector<Probe> probes;
    };
    // The backdrop is blue above 480 and green below; the content over it
    // red. The band runs from 400 to 560, across the change of colour.
    const Case cases[] = {
        {"opaque at the top (over a list's top)",
         false,
         {{"above the band", 390, {255, 0, 0, 255}},
          {"the band's top", 401, {2, 0, 253, 255}},
          {"a quarter down: three quarters of the upper half", 440, {64, 0, 191, 255}},
          {"three quarters down: a quarter of the lower half", 520, {191, 64, 0, 255}},
          {"the band's bottom", 559, {253, 2, 0, 255}},
          {"below the band", 570, {255, 0, 0, 255}}}},
        {"opaque at the bottom (under a list's bottom)",
         true,
         {{"above the band", 390, {255, 0, 0, 255}},
          {"the band's top", 401, {253, 0, 2, 255}},
          {"a quarter down: a quarter of the upper half", 440, {191, 0, 64, 255}},
          {"three quarters down: three quarters of the lower half", 520, {64, 191, 0, 255}},
          {"the band's bottom", 559, {2, 253, 0, 255}},
          {"below the band", 570, {255, 0, 0, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseElement* root = BaseElement::create();
        Image* sky = picture({0, 0, 255, 255}, {0, 255, 0, 255});
        root->addChild(sky);
        root->addChild(lftest::RectElement::make(0, 0, 640, 960, RGBAColor{1, 0, 0, 1}));
        BackdropFade* band = BackdropFade::create(640, 160, c.opaqueAtBottom);
        band->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        band->setPos(Vector{0, 400});
        band->addBackdrop(sky);
        root->addChild(band);
        root->draw();
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(p.where);
            EXPECT_TRUE(expectPixelAtLogic(100, p.y, p.want, 4));
            EXPECT_TRUE(expectPixelAtLogic(600, p.y, p.want, 4));
        }
    }
    EXPECT_TRUE(noGLError());
}

TEST_F(BackdropFadeTest, AnAddedGlowAddsItsShareAtTheRowsOpacity) {
    // A glow added as the menu adds its light (source alpha, one) at half
    // colour alpha over a black backdrop: it adds half its colour at full
    // opacity; in the band, that share times the row's opacity.
    BaseElement* root = BaseElement::create();
    Image* light = picture({0, 200, 0, 255}, {0, 200, 0, 255});
    light->blendMode = BLEND_SRC_ALPHA_ONE;
    light->color = RGBAColor{1, 1, 1, 0.5f};
    root->addChild(light);
    root->addChild(lftest::RectElement::make(0, 0, 640, 960, RGBAColor{0, 0, 0, 1}));
    BackdropFade* band = BackdropFade::create(640, 160);
    band->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    band->setPos(Vector{0, 400});
    band->addBackdrop(light);
    root->addChild(band);
    root->draw();
    EXPECT_TRUE(expectPixelAtLogic(100, 300, {0, 0, 0, 255}));
    EXPECT_TRUE(expectPixelAtLogic(100, 401, {0, 50, 0, 255}, 3));
    EXPECT_TRUE(expectPixelAtLogic(100, 440, {0, 38, 0, 255}, 3));
    EXPECT_TRUE(expectPixelAtLogic(100, 520, {0, 13, 0, 255}, 3));
    EXPECT_TRUE(noGLError());
}

}  // namespace
