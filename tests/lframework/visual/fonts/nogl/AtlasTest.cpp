// Skyline packing, atlas pages and the page factory, without GL.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "FontTestSupport.h"
#include "visual/fonts/Atlas.h"
#include "visual/fonts/FontTexture2D.h"

namespace {

using Node = Atlas::Node;
using Region = Atlas::Region;

class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override { fonttest::setAtlasScale(1.0f, 512); }
    void TearDown() override { LAutoReleasePool::instance()->performAutorelease(); }
};

TEST_F(AtlasTest, FirstGlyphOnEmptyPageKeepsOneTexelBorder) {
    FontTexture2D* page = new FontTexture2D;
    ASSERT_TRUE(page->initWithSize(512, 512));
    page->setScale(1, 1);
    EXPECT_EQ(page->addRegion(10, 12), 0);
    EXPECT_EQ(page->regionAt(0), (Region{1, 1, 10, 12}));
    EXPECT_EQ(page->getAtlas()->nodes(), (std::vector<Node>{{0, 14, 12}, {12, 0, 500}}));
    EXPECT_EQ(page->quadsCapacity, 128);
    EXPECT_FLOAT_EQ(page->quadRects[0].x, 1);
    EXPECT_FLOAT_EQ(page->quadRects[0].width, 10);
    page->release();
}

TEST_F(AtlasTest, EqualBottomsGoToTheNarrowerNode) {
    Atlas* a = Atlas::create(100, 100);
    ASSERT_TRUE(a);
    a->addRegion(50, 10);
    a->addRegion(20, 20);
    a->addRegion(30, 10);
    ASSERT_EQ(a->nodes(), (std::vector<Node>{{0, 10, 50}, {50, 20, 20}, {70, 10, 30}}));
    // Over node 0 (width 50) and over node 2 (width 30) the bottom is 15.
    EXPECT_EQ(a->addRegion(25, 5), (Region{70, 10, 25, 5}));
    EXPECT_EQ(a->nodes(), (std::vector<Node>{{0, 10, 50}, {50, 20, 20}, {70, 15, 25}, {95, 10, 5}}));
}

TEST_F(AtlasTest, CoveredNodesAreRemovedAndEqualNeighboursMerge) {
    Atlas* a = Atlas::create(100, 100);
    a->addRegion(10, 10);
    // Lands beside the first at the same height: the two nodes merge.
    EXPECT_EQ(a->addRegion(10, 10), (Region{10, 0, 10, 10}));
    EXPECT_EQ(a->nodes(), (std::vector<Node>{{0, 10, 20}, {20, 0, 80}}));
    // Wider than the last node can take: it goes over the whole skyline
    // from x = 0, covering the first node completely.
    EXPECT_EQ(a->addRegion(90, 5), (Region{0, 10, 90, 5}));
    EXPECT_EQ(a->nodes(), (std::vector<Node>{{0, 15, 90}, {90, 0, 10}}));
    EXPECT_EQ(a->fit(1, 11, 1), -1);   // past the right edge
    EXPECT_EQ(a->fit(0, 10, 86), -1);  // past the bottom
    EXPECT_EQ(a->fit(0, 100, 85), 15);
}

TEST_F(AtlasTest, RandomFillNeverOverlapsAndKeepsTheSkylineWhole) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(1, 40);
    Atlas* a = Atlas::create(256, 256);
    std::vector<Region> placed;
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        Region r = a->addRegion(size(rng), size(rng));
        if (r.width == 0) {
            ++refused;
            continue;
        }
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.x + r.width, 256);
        ASSERT_LE(r.y + r.height, 256);
        for (const Region& o : placed) {
            const bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x || r.y + r.height <= o.y ||
                               o.y + o.height <= r.y;
            ASSERT_TRUE(apart) << "region " << i << " overlaps";
        }
        placed.push_back(r);
        const auto& nodes = a->nodes();
        int x = 0;
        for (size_t n = 0; n < nodes.size(); ++n) {
            ASSERT_EQ(nodes[n].x, x);
            ASSERT_GT(nodes[n].width, 0);
            if (n > 0) {
                ASSERT_NE(nodes[n].y, nodes[n - 1].y);
            }
            x += nodes[n].width;
        }
        ASSERT_EQ(x, 256);
    }
    EXPECT_GT(placed.size(), 50u);
    EXPECT_GT(refused, 0);
}

TEST_F(AtlasTest, BlitCopiesOneChannelWithinTheRegion) {
    FontTexture2D* page = new FontTexture2D;
    ASSERT_TRUE(page->initWithSize(64, 64));
    page->setScale(1, 1);
    const int q = page->addRegion(4, 3);
    ASSERT_EQ(q, 0);
    const uint8_t rows[] = {10, 20, 30, 40, 99, 50, 60, 70, 80, 99, 90, 100, 110, 120, 99, 200, 200, 200, 200, 99};
    page->needsUpload = 0;
    // Five rows of five bytes, pitch 5, into a 4 x 3 region: clipped.
    page->blitToRegion(q, 0, 0, 5, 5, rows, 5, 0, 1.0f);
    EXPECT_TRUE(page->needsUpload);
    EXPECT_EQ(page->texel(1, 1, 0), 10);
    EXPECT_EQ(page->texel(4, 1, 0), 40);
    EXPECT_EQ(page->texel(4, 3, 0), 120);
    EXPECT_EQ(page->texel(5, 1, 0), 0) << "right border stays empty";
    EXPECT_EQ(page->texel(1, 4, 0), 0) << "bottom border stays empty";
    EXPECT_EQ(page->texel(1, 1, 1), 0) << "shadow channel untouched";
    // Channel 1 at half intensity, offset inside the region.
    page->blitToRegion(q, 1, 1, 2, 1, rows, 5, 1, 0.5f);
    EXPECT_EQ(page->texel(2, 2, 1), 5);
    EXPECT_EQ(page->texel(3, 2, 1), 10);
    EXPECT_EQ(page->texel(2, 2, 0), 60);
    // Negative quad or position: nothing.
    page->needsUpload = 0;
    page->blitToRegion(-1, 0, 0, 1, 1, rows, 1, 0, 1.0f);
    page->blitToRegion(q, -1, 0, 1, 1, rows, 1, 0, 1.0f);
    EXPECT_FALSE(page->needsUpload);
    page->release();
}

TEST_F(AtlasTest, QuadCapacityDoublesAndFullPagesRefuse) {
    FontTexture2D* page = new FontTexture2D;
    ASSERT_TRUE(page->initWithSize(128, 128));
    page->setScale(2, 2);
    int quads = 0;
    while (page->addRegion(2, 2) >= 0) ++quads;
    // 4 x 4 texels per glyph with its border: 32 x 32 of them.
    EXPECT_EQ(quads, 32 * 32);
    EXPECT_EQ(page->quadsCapacity, 1024);
    // Quads are in logic units at the page's scale.
    EXPECT_FLOAT_EQ(page->quadRects[1].x, 2.5f);
    EXPECT_FLOAT_EQ(page->quadRects[1].width, 1.0f);
    EXPECT_EQ(page->addRegion(0, 0), -1);
    page->release();
}

TEST_F(AtlasTest, FactoryOpensPagesAndForgetsDeadOnes) {
    FontTextureFactory* factory = FontTextureFactory::instance();
    fonttest::setAtlasScale(4.0f, 64);
    const size_t before = factory->pages().size();
    FontTextureFactory::GlyphSlot a = factory->addGlyph(3, -4, 40, 40);
    ASSERT_GE(a.quad, 0);
    ASSERT_TRUE(a.texture);
    EXPECT_EQ(factory->pages().size(), before + 1);
    EXPECT_FLOAT_EQ(a.texture->quadOffsets[a.quad].x, 0.75f);
    EXPECT_FLOAT_EQ(a.texture->quadOffsets[a.quad].y, -1.0f);
    // No room left beside a 42 x 42 reservation on a 64 page: a new page.
    FontTextureFactory::GlyphSlot b = factory->addGlyph(0, 0, 40, 40);
    ASSERT_GE(b.quad, 0);
    EXPECT_NE(a.texture, b.texture);
    EXPECT_EQ(factory->pages().size(), before + 2);
    // Small glyphs go to the newest page first.
    FontTextureFactory::GlyphSlot c = factory->addGlyph(0, 0, 10, 10);
    EXPECT_EQ(c.texture, b.texture);
    // Larger than a page: no region.
    FontTextureFactory::GlyphSlot d = factory->addGlyph(0, 0, 63, 10);
    EXPECT_EQ(d.quad, -1);
    EXPECT_EQ(d.texture, nullptr);
    // Keep page a, let page b die: b leaves the list and is not tried again.
    a.texture->retain();
    FontTexture2D* pageA = a.texture;
    LAutoReleasePool::instance()->performAutorelease();
    EXPECT_EQ(factory->pages().size(), before + 1);
    EXPECT_EQ(factory->pages().back(), pageA);
    FontTextureFactory::GlyphSlot e = factory->addGlyph(0, 0, 10, 10);
    EXPECT_EQ(e.texture, pageA);
    LAutoReleasePool::instance()->performAutorelease();
    pageA->release();
    EXPECT_EQ(factory->pages().size(), before);
}

}  // namespace
