// Elements drawn headless: transformed elements land where their transform
// says, their touch zones hit exactly where their pixels are, blend modes
// are set and restored, and a cross-fade shows the incoming view's alpha.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "support_gl/GLTestSupport.h"
#include "support_gl/RectElement.h"
#include "visual/BaseElement.h"
#include "visual/ViewTransition.h"

// A view for the transition probes: an element whose children fill it.
class View : public BaseElement {
public:
    static View* make() {
        View* v = LAlloc<View>();
        v->init();
        return LAutorelease(v);
    }
};

BaseElement* viewElement(View* view) { return view; }

namespace {

using lftest::RectElement;

// The element's map from its own coordinates to logic screen coordinates,
// computed here independently in double precision (column form):
// p' = c + R K S (p + t - c).
struct Affine {
    double a11 = 1, a12 = 0, a21 = 0, a22 = 1, bx = 0, by = 0;
    Vector apply(double x, double y) const {
        return Vector{float(a11 * x + a12 * y + bx), float(a21 * x + a22 * y + by)};
    }
    Affine then(const Affine& outer) const {  // this first, then outer
        Affine r;
        r.a11 = outer.a11 * a11 + outer.a12 * a21;
        r.a12 = outer.a11 * a12 + outer.a12 * a22;
        r.a21 = outer.a21 * a11 + outer.a22 * a21;
        r.a22 = outer.a21 * a12 + outer.a22 * a22;
        r.bx = outer.a11 * bx + outer.a12 * by + outer.bx;
        r.by = outer.a21 * bx + outer.a22 * by + outer.by;
        return r;
    }
    Affine inverse() const {
        double det = a11 * a22 - a12 * a21;
        Affine r;
        r.a11 = a22 / det;
        r.a12 = -a12 / det;
        r.a21 = -a21 / det;
        r.a22 = a11 / det;
        r.bx = -(r.a11 * bx + r.a12 * by);
        r.by = -(r.a21 * bx + r.a22 * by);
        return r;
    }
};

Affine expectedLocal(const BaseElement* e) {
    const double d2r = M_PI / 180.0;
    double cx = e->drawX + e->width / 2.0 + e->rotationCenterX;
    double cy = e->drawY + e->height / 2.0 + e->rotationCenterY;
    double r = e->rotation * d2r, kx = e->skewX * d2r, ky = e->skewY * d2r;
    // K S columns: (cos ky, sin ky) sx and (-sin kx, cos kx) sy; then R.
    double ks11 = std::cos(ky) * e->scaleX, ks21 = std::sin(ky) * e->scaleX;
    double ks12 = -std::sin(kx) * e->scaleY, ks22 = std::cos(kx) * e->scaleY;
    Affine m;
    m.a11 = std::cos(r) * ks11 - std::sin(r) * ks21;
    m.a21 = std::sin(r) * ks11 + std::cos(r) * ks21;
    m.a12 = std::cos(r) * ks12 - std::sin(r) * ks22;
    m.a22 = std::sin(r) * ks12 + std::cos(r) * ks22;
    double tx = e->translateX - cx, ty = e->translateY - cy;
    m.bx = cx + m.a11 * tx + m.a12 * ty;
    m.by = cy + m.a21 * tx + m.a22 * ty;
    return m;
}

bool isRed(lftest::Rgba p) { return p.r > 128 && p.b < 64 && p.g < 64; }

class ElementGLTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        setUpScreen(640, 960);  // 750 x 1334 pixels, fit: ratio 1.171875, rows offset
    }
    void TearDown() override {
        LAutoReleasePool::instance()->clearPool(true);
        GLTest::TearDown();
    }

    // Compares the element's touch zone with its pixels over a grid of
    // logic points around it, skipping points within `margin` logic units of
    // its drawn edges; both sides must be seen.
    void expectZoneMatchesPixels(BaseElement* e, const Affine& toScreen, float margin) {
        Affine toLocal = toScreen.inverse();
        Vector corners[4] = {toScreen.apply(e->drawX, e->drawY), toScreen.apply(e->drawX + e->width, e->drawY),
                             toScreen.apply(e->drawX, e->drawY + e->height),
                             toScreen.apply(e->drawX + e->width, e->drawY + e->height)};
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (Vector c : corners) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        // Scale of the map: how many logic units one local unit spans.
        double unit = std::sqrt(std::fabs(toScreen.a11 * toScreen.a22 - toScreen.a12 * toScreen.a21));
        int inside = 0, outside = 0, mismatches = 0;
        for (float y = minY - 20; y <= maxY + 20; y += 3.0f) {
            for (float x = minX - 20; x <= maxX + 20; x += 3.0f) {
                Vector local = toLocal.apply(x, y);
                double dx = std::min(std::fabs(local.x - e->drawX), std::fabs(local.x - (e->drawX + e->width)));
                double dy = std::min(std::fabs(local.y - e->drawY), std::fabs(local.y - (e->drawY + e->height)));
                bool nearEdge = (dx * unit < margin && local.y > e->drawY - margin && local.y < e->drawY + e->height + margin) ||
                                (dy * unit < margin && local.x > e->drawX - margin && local.x < e->drawX + e->width + margin);
                if (nearEdge) continue;
                bool zone = e->isInTouchZone(Vector{x, y});
                bool painted = isRed(pixelAtLogic(x, y));
                bool geometric = local.x > e->drawX && local.x < e->drawX + e->width && local.y > e->drawY &&
                                 local.y < e->drawY + e->height;
                (painted ? inside : outside)++;
                if (zone != painted || painted != geometric) {
                    ++mismatches;
                    ADD_FAILURE() << "at (" << x << ", " << y << ") zone " << zone << " pixel " << painted
                                  << " expected " << geometric;
                    if (mismatches > 5) return;
                }
            }
        }
        EXPECT_GT(inside, 50);
        EXPECT_GT(outside, 50);
    }
};

TEST_F(ElementGLTest, RotatedScaledAnchoredElementIsDrawnWhereItsTransformSays) {
    RectElement* e = RectElement::make(320, 480, 200, 100, RGBAColor{1, 0, 0, 1});
    e->setAnchors(ANCHOR_CENTER, ANCHOR_ABSOLUTE);
    e->rotation = 30;
    e->setScale(Vector{1.5f, 0.75f});
    e->setRotationCenter(Vector{20, -10});
    e->setTranslate(Vector{10, 5});
    e->setTouchMode(TOUCH_ZONE, true);
    e->draw();
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(lGLBatch.matrixDepth(), 1u);
    EXPECT_EQ(lGLBatch.colorDepth(), 1u);
    EXPECT_FLOAT_EQ(e->drawX, 220);
    EXPECT_FLOAT_EQ(e->drawY, 430);

    Affine m = expectedLocal(e);
    // Points of the element's own rectangle, and points just outside it.
    struct Probe {
        float u, v;
        bool painted;
    } probes[] = {
        {0.5f, 0.5f, true},   {0.1f, 0.1f, true},   {0.9f, 0.1f, true},   {0.1f, 0.9f, true},
        {0.9f, 0.9f, true},   {-0.1f, 0.5f, false}, {1.1f, 0.5f, false},  {0.5f, -0.2f, false},
        {0.5f, 1.2f, false},  {-0.1f, -0.2f, false},
    };
    for (const Probe& p : probes) {
        Vector q = m.apply(e->drawX + p.u * e->width, e->drawY + p.v * e->height);
        EXPECT_EQ(isRed(pixelAtLogic(q.x, q.y)), p.painted) << "local (" << p.u << ", " << p.v << ") at " << q.x
                                                            << ", " << q.y;
        EXPECT_EQ(e->isInTouchZone(q), p.painted) << "local (" << p.u << ", " << p.v << ")";
    }
    expectZoneMatchesPixels(e, m, 2.0f);
}

TEST_F(ElementGLTest, ChildOfQuarterTurnedParentIsHitExactlyWhereItIsDrawn) {
    BaseElement* parent = BaseElement::create();
    parent->setPos(Vector{100, 200});
    parent->setSize(Vector{300, 300});
    parent->rotation = 90;
    RectElement* child = RectElement::make(20, 30, 120, 40, RGBAColor{1, 0, 0, 1});
    child->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    child->setScale(1.25f);
    child->setTouchMode(TOUCH_ZONE, true);
    parent->addChild(child);
    parent->draw();
    ASSERT_TRUE(noGLError());

    Affine m = expectedLocal(child).then(expectedLocal(parent));
    // The quarter turn about the parent's centre (250, 350) carries the
    // child's long side from x to y.
    Vector tl = m.apply(child->drawX, child->drawY);
    Vector br = m.apply(child->drawX + child->width, child->drawY + child->height);
    EXPECT_NEAR(std::fabs(br.y - tl.y), 150, 0.01);
    EXPECT_NEAR(std::fabs(br.x - tl.x), 50, 0.01);
    expectZoneMatchesPixels(child, m, 2.0f);

    // The parent, never drawn with a zone of its own, still answers for its
    // child's zone (TOUCH_ZONE_INCLUDES_CHILDREN), and only there.
    EXPECT_TRUE(parent->isInTouchZone(Vector{(tl.x + br.x) / 2, (tl.y + br.y) / 2}));
    EXPECT_FALSE(parent->isInTouchZone(Vector{250, 350 + 140}));
}

TEST_F(ElementGLTest, BlendModeIsSetForTheSubtreeAndRestored) {
    // Additive (ONE, ONE): half red over half blue gives both channels.
    RectElement* below = RectElement::make(0, 0, 100, 100, RGBAColor{0, 0, 0.5f, 1});
    RectElement* above = RectElement::make(0, 0, 100, 100, RGBAColor{0.5f, 0, 0, 1});
    above->blendMode = BLEND_ONE_ONE;
    below->draw();
    above->draw();
    EXPECT_TRUE(expectPixelAtLogic(50, 50, lftest::Rgba{128, 0, 128, 255}, 3));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(above->savedBlendMode, BLEND_ONE_ONE_MINUS_SRC_ALPHA);

    // Blending off for a translucent element writes its colour as it is,
    // and blending is on again afterwards.
    RectElement* opaque = RectElement::make(200, 0, 100, 100, RGBAColor{1, 0, 0, 0.5f});
    opaque->blendMode = BLEND_OFF;
    opaque->premultiplyColor = false;
    opaque->draw();
    EXPECT_TRUE(expectPixelAtLogic(250, 50, lftest::Rgba{255, 0, 0, 128}, 3));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(noGLError());
}

TEST_F(ElementGLTest, CrossfadeShowsTheIncomingViewAtItsAlpha) {
    struct NullDelegate : ViewTransitionDelegate {
        void viewActivated(View*) override {}
        void viewDeactivated(View*) override {}
        void transitionStarted(View*, View*) override {}
        void transitionFinished(View*, View*) override {}
    } delegate;
    View* outgoing = View::make();
    View* incoming = View::make();
    outgoing->addChild(RectElement::make(0, 0, 640, 960, RGBAColor{0, 0, 1, 1}));
    incoming->addChild(RectElement::make(0, 0, 640, 960, RGBAColor{1, 0, 0, 1}));
    CrossfadeTransition* t = CrossfadeTransition::create(&delegate, 1.0f);
    t->startTransition(outgoing, incoming);
    for (int step = 0; step < 4; ++step) {
        if (step > 0) t->update(0.25f);
        setUpScreen(640, 960);  // a new frame: cleared to opaque black
        t->draw();
        const float a = 0.25f * step;
        const uint8_t red = uint8_t(std::lround(255 * a));
        const uint8_t blue = uint8_t(std::lround(255 * (1 - a)));
        EXPECT_TRUE(expectPixelAtLogic(320, 480, lftest::Rgba{red, 0, blue, 255}, 2)) << "alpha " << a;
        EXPECT_TRUE(expectPixelAtLogic(10, 950, lftest::Rgba{red, 0, blue, 255}, 2)) << "alpha " << a;
    }
    t->update(0.25f);
    EXPECT_FALSE(t->inProgress());
    EXPECT_FLOAT_EQ(incoming->color.a, 1);
    EXPECT_TRUE(noGLError());
}

}  // namespace
