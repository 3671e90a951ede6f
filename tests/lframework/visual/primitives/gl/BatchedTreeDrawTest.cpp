// An element tree drawn with batched drawing gives the same pixels as the
// same tree drawn element by element: images of two atlases interleaved,
// transforms, colours with alpha, blend modes (blending switched off
// included), a clipping area, solid rectangles and multi-quad drawers with
// their own colours, in fewer draw calls.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "gfx/Texture2D.h"
#include "support_gl/GLTestSupport.h"
#include "visual/primitives/ImageMultiDrawer.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/images/Image.h"

namespace {

enum class Way { ElementByElement, BatchedOnePerQuad, Batched };

class BatchedTreeDrawTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(640, 960);
        atlasA_ = makeAtlas(0);
        atlasB_ = makeAtlas(1);
    }
    void TearDown() override {
        setBatchMerging(true);
        if (atlasA_) atlasA_->release();
        if (atlasB_) atlasB_->release();
        LAutoReleasePool::instance()->performAutorelease();
        GLTest::TearDown();
    }

    // 64 x 64, four 32 x 32 quads: smooth gradients with a transparent
    // ring, so wrong texture coordinates, textures or alpha show.
    static Texture2D* makeAtlas(int variant) {
        std::vector<uint8_t> px(64 * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &px[size_t(y * 64 + x) * 4];
                const int qx = x % 32 - 16, qy = y % 32 - 16;
                const int d2 = qx * qx + qy * qy;
                const uint8_t a = d2 > 225 ? 0 : d2 > 144 ? 128 : 255;
                const int r = variant ? 255 - x * 4 : x * 4, g = y * 4, b = ((x / 32) + (y / 32) * 2) * 80;
                // Premultiplied, as pictures are held.
                p[0] = uint8_t(r * a / 255), p[1] = uint8_t(g * a / 255), p[2] = uint8_t(b * a / 255), p[3] = a;
            }
        Texture2D* t = new Texture2D;
        if (t->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, 64, 64, false, true) != t) return nullptr;
        t->minFilter = t->magFilter = Texture2D::kLinear;
        const Rectangle quads[4] = {{0, 0, 32, 32}, {32, 0, 32, 32}, {0, 32, 32, 32}, {32, 32, 32, 32}};
        t->setQuadsCapacity(4);
        for (int i = 0; i < 4; ++i) t->setQuadAt(&quads[i], false, i);
        return t;
    }

    Image* sprite(Texture2D* t, int quad, float x, float y) {
        Image* i = Image::create(t);
        i->setDrawQuad(quad);
        i->setPos(Vector{x, y});
        return i;
    }

    // The scene: 400 sprites from two atlases in a changing order, some
    // turned, scaled, tinted and faded; a group that blends additively and
    // one drawn with blending off; a clipping area with sprites across its
    // edges; solid rectangles between sprites; multi-quad drawers.
    BaseElement* makeScene() {
        BaseElement* root = BaseElement::create();
        root->setSize(Vector{640, 960});
        BaseElement* field = BaseElement::create();
        root->addChild(field);
        for (int i = 0; i < 300; ++i) {
            Texture2D* t = (i % 7 == 3 || i % 11 == 5) ? atlasB_ : atlasA_;
            Image* s = sprite(t, i % 4, float((i * 37) % 600), float((i * 53) % 900));
            if (i % 5 == 0) s->rotation = float(i * 13 % 360);
            if (i % 6 == 1) s->setScale(Vector{1.5f, 0.75f});
            if (i % 4 == 2) s->color = RGBAColor{1, 0.6f, 0.3f, 0.7f};
            if (i % 9 == 4) s->color.a = 0.25f;
            if (i % 13 == 0) s->blendMode = BLEND_SRC_ALPHA_ONE_MINUS_SRC_ALPHA;
            field->addChild(s);
            if (i % 50 == 25) {
                RectangleElement* r = RectangleElement::create();
                r->setPos(Vector{float(i), float(i * 2)});
                r->setSize(Vector{80, 30});
                r->rectColor = RGBAColor{0.2f, 0.4f, 0.9f, 0.5f};
                field->addChild(r);
            }
        }
        BaseElement* additive = BaseElement::create();
        additive->blendMode = BLEND_ONE_ONE;
        for (int i = 0; i < 40; ++i) additive->addChild(sprite(i % 3 ? atlasA_ : atlasB_, i % 4, 200 + i * 5.f, 300));
        root->addChild(additive);
        BaseElement* opaque = BaseElement::create();
        opaque->blendMode = BLEND_OFF;
        for (int i = 0; i < 20; ++i) opaque->addChild(sprite(atlasB_, (i + 1) % 4, 20 + i * 30.f, 700));
        root->addChild(opaque);
        ScissorElement* clip = ScissorElement::create();
        clip->setPos(Vector{150, 450});
        clip->setSize(Vector{200, 120});
        for (int i = 0; i < 40; ++i) {
            Image* s = sprite(i % 2 ? atlasA_ : atlasB_, i % 4, -20 + (i % 10) * 25.f, -20 + (i / 10) * 40.f);
            s->rotation = float(i * 7);
            clip->addChild(s);
        }
        root->addChild(clip);
        ImageMultiDrawerWithColors* many = ImageMultiDrawerWithColors::createWithTextureandCapacity(atlasA_, 30);
        ImageMultiDrawer* plain = ImageMultiDrawer::createWithTextureandCapacity(atlasA_, 30);
        for (int i = 0; i < 30; ++i) {
            many->mapTextureQuadAtXYatIndex(i % 4, 10 + i * 20.f, 820, i);
            many->setColorAtIndex(RGBAColor{float(i) / 30, 1, 0.5f, 1}, i);
            plain->mapTextureQuadAtXYatIndex((i + 2) % 4, 15 + i * 20.f, 860, i);
        }
        plain->color.a = 0.5f;
        root->addChild(many);
        root->addChild(plain);
        return root;
    }

    std::vector<uint8_t> drawScene(BaseElement* scene, Way way) {
        setUpScreen(640, 960);
        drawCalls().clear();
        if (way == Way::ElementByElement) {
            scene->draw();
        } else {
            setBatchMerging(way == Way::Batched);
            BatchedDrawingScope batched;
            scene->draw();
        }
        setBatchMerging(true);
        EXPECT_TRUE(noGLError());
        return readPixels();
    }

    Texture2D* atlasA_ = nullptr;
    Texture2D* atlasB_ = nullptr;
};

// Differences between two frames: pixels that differ at all, and the
// largest difference of one channel.
struct Difference {
    size_t pixels = 0;
    int largest = 0;
};
Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int most = 0;
        for (size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(int(a[i + k]) - int(b[i + k])));
        if (most > 0) ++d.pixels;
        d.largest = std::max(d.largest, most);
    }
    return d;
}

TEST_F(BatchedTreeDrawTest, BatchedSceneEqualsTheSceneDrawnElementByElement) {
    ASSERT_TRUE(atlasA_ && atlasB_);
    BaseElement* scene = makeScene();
    const std::vector<uint8_t> alone = drawScene(scene, Way::ElementByElement);
    const size_t aloneCalls = drawCalls().count();
    const std::vector<uint8_t> onePerQuad = drawScene(scene, Way::BatchedOnePerQuad);
    const size_t onePerQuadCalls = drawCalls().count();
    const std::vector<uint8_t> batched = drawScene(scene, Way::Batched);
    const size_t batchedCalls = drawCalls().count();

    // Something was drawn: the scene is not a blank frame.
    size_t lit = 0;
    for (size_t i = 0; i < batched.size(); i += 4) lit += batched[i] + batched[i + 1] + batched[i + 2] > 0;
    EXPECT_GT(lit, batched.size() / 4 / 4);

    // Merging quads into shared draw calls changes no pixel.
    ASSERT_EQ(batched.size(), onePerQuad.size());
    const Difference merged = compare(batched, onePerQuad);
    EXPECT_EQ(merged.pixels, 0u) << "largest channel difference " << merged.largest;
    // Immediate drawing takes the colour as a uniform, batched drawing per
    // vertex: the interpolated colour may round one level apart, never more,
    // and only on a few pixels.
    const Difference whole = compare(batched, alone);
    EXPECT_LE(whole.largest, 1);
    EXPECT_LT(whole.pixels * 1000, batched.size() / 4) << whole.pixels << " pixels differ";

    // Every quad alone is one call each way; merged they are fewer (the
    // scene changes texture, blend and clipping often on purpose).
    EXPECT_EQ(onePerQuadCalls, aloneCalls);
    EXPECT_LT(batchedCalls * 3, aloneCalls * 2);
}

TEST_F(BatchedTreeDrawTest, HiddenAndTransparentElementsAddNothingToABatch) {
    ASSERT_TRUE(atlasA_);
    BaseElement* root = BaseElement::create();
    for (int i = 0; i < 10; ++i) root->addChild(sprite(atlasA_, i % 4, i * 40.f, 100));
    root->getChild(3)->visible = false;
    root->getChild(6)->color.a = 0;
    drawScene(root, Way::Batched);
    ASSERT_EQ(drawCalls().count(), 1u);
    EXPECT_EQ(drawCalls().last().count, 8 * 6);
    EXPECT_TRUE(expectPixelAtLogic(16, 116, lftest::Rgba{64, 64, 0, 255}, 8));
    EXPECT_TRUE(expectPixelAtLogic(3 * 40 + 16, 116, lftest::Rgba{0, 0, 0, 255}));
}

}  // namespace
