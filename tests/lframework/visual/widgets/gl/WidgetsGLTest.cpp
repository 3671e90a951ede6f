// Widgets drawn headless: the pressed look of a button shows exactly while
// its finger is down inside, and the scroll container clips its content to
// the viewport (and the band above it it is asked to draw), skips children
// outside it and keeps their touch zones.

#include <gtest/gtest.h>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/ScissorTest.h"
#include "support_gl/GLTestSupport.h"
#include "support_gl/RectElement.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ScrollableContainer.h"

namespace {

using lftest::RectElement;

constexpr RGBAColor kRed{1, 0, 0, 1};
constexpr RGBAColor kGreen{0, 1, 0, 1};
constexpr RGBAColor kBlue{0, 0, 1, 1};
const lftest::Rgba kRedPx{255, 0, 0, 255};
const lftest::Rgba kGreenPx{0, 255, 0, 255};
const lftest::Rgba kBluePx{0, 0, 255, 255};
const lftest::Rgba kBlackPx{0, 0, 0, 255};

class WidgetsGLTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        setUpScreen(640, 960);
    }
    void TearDown() override {
        LAutoReleasePool::instance()->clearPool(true);
        GLTest::TearDown();
    }
    void frame(BaseElement* root) {
        setUpScreen(640, 960);
        root->draw();
    }
};

TEST_F(WidgetsGLTest, LButtonShowsItsPressedLookOnlyWhileTheFingerIsInside) {
    BaseElement* root = BaseElement::create();
    // The pressed look is the same size scaled down, as the widget builders
    // make it: a smaller green square inside the red one's place.
    RectElement* down = RectElement::make(80, 80, kGreen);
    down->setScale(0.5f);
    LButton* b = LButton::create(RectElement::make(80, 80, kRed), down, 1, nullptr);
    b->setPos(Vector{100, 100});
    root->addChild(b);

    struct Probe {
        const char* step;
        lftest::Rgba centre;  // (140, 140)
        lftest::Rgba edge;    // (105, 105): outside the scaled pressed look
    };
    auto check = [&](const Probe& p) {
        SCOPED_TRACE(p.step);
        frame(root);
        EXPECT_TRUE(expectPixelAtLogic(140, 140, p.centre));
        EXPECT_TRUE(expectPixelAtLogic(105, 105, p.edge));
    };
    check({"idle", kRedPx, kRedPx});
    EXPECT_TRUE(root->processTouchDown(140, 140, 0));
    check({"pressed", kGreenPx, kBlackPx});
    EXPECT_TRUE(root->processTouchMove(300, 140, 0));
    check({"finger outside", kRedPx, kRedPx});
    EXPECT_TRUE(root->processTouchMove(175, 175, 0));
    check({"finger back in", kGreenPx, kBlackPx});
    EXPECT_TRUE(root->processTouchUp(175, 175, 0));
    check({"released", kRedPx, kRedPx});
    EXPECT_TRUE(noGLError());
}

TEST_F(WidgetsGLTest, ButtonTouchZoneFollowsItsDrawnTransform) {
    BaseElement* root = BaseElement::create();
    Button* b = Button::create(RectElement::make(100, 50, kRed), RectElement::make(100, 50, kGreen), 2);
    b->setPos(Vector{200, 200});
    b->setScale(2.0f);  // about its centre: covers (150, 175)-(350, 275)
    root->addChild(b);
    frame(root);
    EXPECT_TRUE(expectPixelAtLogic(155, 180, kRedPx));
    EXPECT_TRUE(b->isInTouchZoneXYforTouchDown(155, 180, true));
    EXPECT_FALSE(b->isInTouchZoneXYforTouchDown(145, 180, true));
    // The slack scales with the button too: 15 units become 30.
    EXPECT_TRUE(b->isInTouchZoneXYforTouchDown(125, 180, false));
    EXPECT_TRUE(root->processTouchDown(155, 180, 0));
    frame(root);
    EXPECT_TRUE(expectPixelAtLogic(155, 180, kGreenPx));
    EXPECT_TRUE(noGLError());
}

TEST_F(WidgetsGLTest, ScrollContainerClipsToTheViewportAndSkipsChildrenOutside) {
    BaseElement* root = BaseElement::create();
    ScrollableContainer* sc = ScrollableContainer::create(200, 300, 200, 1000);
    sc->setPos(Vector{100, 100});
    root->addChild(sc);
    RectElement* top = RectElement::make(200, 250, kBlue);
    RectElement* low = RectElement::make(200, 100, kGreen);
    low->setPos(Vector{0, 800});
    sc->addChild(top);
    sc->addChild(low);
    // Content far wider than the viewport is cut at its edges.
    RectElement* wide = RectElement::make(600, 40, kRed);
    wide->setPos(Vector{-200, 255});
    sc->addChild(wide);

    drawCalls().clear();
    frame(root);
    EXPECT_TRUE(expectPixelAtLogic(150, 150, kBluePx));
    EXPECT_TRUE(expectPixelAtLogic(150, 370, kRedPx));
    EXPECT_TRUE(expectPixelAtLogic(90, 370, kBlackPx));   // left of the viewport
    EXPECT_TRUE(expectPixelAtLogic(310, 370, kBlackPx));  // right of it
    EXPECT_EQ(drawCalls().count(), 2u);                   // the low child is skipped ...
    EXPECT_FLOAT_EQ(low->drawY, 900);                     // ... but placed
    EXPECT_FALSE(isScissorTestEnabled());

    sc->setScroll(Vector{0, 700});
    drawCalls().clear();
    frame(root);
    EXPECT_TRUE(expectPixelAtLogic(150, 250, kGreenPx));  // content 800..900 at 200..300
    EXPECT_TRUE(expectPixelAtLogic(150, 450, kBlackPx));  // below the viewport
    EXPECT_TRUE(expectPixelAtLogic(150, 150, kBlackPx));  // empty content
    EXPECT_EQ(drawCalls().count(), 1u);
    EXPECT_TRUE(noGLError());
}

TEST_F(WidgetsGLTest, ScrollContainerDrawsTheBandsAroundItsViewportItIsAskedToButTakesNoTouchThere) {
    BaseElement* root = BaseElement::create();
    ScrollableContainer* sc = ScrollableContainer::create(200, 300, 200, 1000);
    sc->setPos(Vector{100, 100});
    sc->overhangTop = 40;
    sc->overhangBottom = 30;
    root->addChild(sc);
    sc->addChild(RectElement::make(0, 0, 200, 1000, kBlue));
    // Scrolled by 100: content 60..90 lies in the band above (60..100)
    // only, content 410..430 in the band below (400..430) only.
    Button* inBand = Button::create(RectElement::make(200, 30, kGreen), RectElement::make(200, 30, kRed), 3);
    inBand->setPos(Vector{0, 60});
    sc->addChild(inBand);
    Button* inLowBand = Button::create(RectElement::make(200, 20, kGreen), RectElement::make(200, 20, kRed), 4);
    inLowBand->setPos(Vector{0, 410});
    sc->addChild(inLowBand);
    sc->setScroll(Vector{0, 100});
    frame(root);

    struct Probe {
        const char* where;
        float y;
        lftest::Rgba want;
    };
    for (const Probe& p : {Probe{"above the band", 55, kBlackPx}, Probe{"the child in the band", 75, kGreenPx},
                           Probe{"the band under the child", 95, kBluePx}, Probe{"the viewport", 250, kBluePx},
                           Probe{"the band below the viewport", 405, kBluePx},
                           Probe{"the child in the band below", 420, kGreenPx},
                           Probe{"below the band below", 435, kBlackPx}}) {
        SCOPED_TRACE(p.where);
        EXPECT_TRUE(expectPixelAtLogic(150, p.y, p.want));
    }
    // Left and right the band keeps to the viewport's width.
    EXPECT_TRUE(expectPixelAtLogic(95, 75, kBlackPx));
    EXPECT_TRUE(expectPixelAtLogic(305, 75, kBlackPx));
    // Touches keep to the viewport: the children in the bands are not
    // pressed.
    EXPECT_FALSE(sc->processTouchDown(150, 75, 0));
    EXPECT_FALSE(sc->processTouchDown(150, 420, 1));
    sc->update(0.2f);
    frame(root);
    EXPECT_TRUE(expectPixelAtLogic(150, 75, kGreenPx));
    EXPECT_TRUE(expectPixelAtLogic(150, 420, kGreenPx));
    EXPECT_FALSE(isScissorTestEnabled());
    EXPECT_TRUE(noGLError());
}

}  // namespace
