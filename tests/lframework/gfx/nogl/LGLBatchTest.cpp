/*
 * Tests LGLBatch's matrix and colour stacks and its projection without a GL context. Each test
 * resets ScreenSizeMgr to a 640 x 960 full screen with no offset and rebuilds the default state,
 * so the projection depends only on FULL_SCREEN and SCREEN_OFFSET. Matrices follow the row-vector
 * convention: translation sits in elements 6 and 7, and the GL matrix is the top of the matrix
 * stack times the projection. Each pushed colour is multiplied, component by component, with the
 * one below it.
 */
#include <gtest/gtest.h>

#include "gfx/LGLBatch.h"
#include "gfx/ScreenSizeMgr.h"

namespace {

// Room for float results such as 2/640 and 2/960, which are not exact in binary.
constexpr float kTol = 1e-5f;

// Compares all nine elements with tolerance and names any index that is off, for products of
// floats where the exact == used elsewhere would be too strict.
void expectMatrixNear(const Matrix3x3& got, const Matrix3x3& want) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], kTol) << "element " << i;
}

class LGLBatchTest : public ::testing::Test {
protected:
    // setDefaultProjectionAndColor reads FULL_SCREEN and SCREEN_OFFSET to build the projection, so
    // it must run after they are set. The second test below changes the offset and calls it again
    // for the same reason.
    void SetUp() override {
        ScreenSizeMgr::reset();
        ScreenSizeMgr::FULL_SCREEN = Vector{640, 960};
        ScreenSizeMgr::SCREEN_OFFSET = Vector{0, 0};
        batch_.setDefaultProjectionAndColor();
    }
    void TearDown() override { ScreenSizeMgr::reset(); }
    // Where a logic point lands in clip space.
    Vector clip(Vector p) { return batch_.getGLMatrix().transformPoint(p); }

    // Each test gets its own batch, separate from the global lGLBatch.
    LGLBatch batch_;
};

TEST_F(LGLBatchTest, DefaultStateIsIdentityWhiteAndProjection) {
    batch_.applyAndPushMatrix(Matrix3x3::translation(3, 4));
    batch_.applyAndPushColor(RGBAColor{0.5f, 0.5f, 0.5f, 0.5f});
    batch_.setDefaultProjectionAndColor();
    // Whatever was pushed before, the default state is exactly one entry per stack: the identity
    // matrix and opaque white. The GL matrix is then the bare projection.
    EXPECT_EQ(batch_.matrixDepth(), 1u);
    EXPECT_EQ(batch_.colorDepth(), 1u);
    EXPECT_EQ(*batch_.getMatrix(), Matrix3x3::identity());
    EXPECT_EQ(batch_.getColor(), solidOpaqueRGBA);
    EXPECT_EQ(batch_.getGLMatrix(), batch_.projection());

    // clearStack removes the default entries too, leaving both stacks empty.
    batch_.clearStack();
    EXPECT_EQ(batch_.matrixDepth(), 0u);
    EXPECT_EQ(batch_.colorDepth(), 0u);
}

TEST_F(LGLBatchTest, ProjectionMapsTheFullScreenToClipSpace) {
    struct Case {
        Vector logic, clip;
    };
    const Case zeroOffset[] = {
        {{0, 0}, {-1, 1}}, {{640, 960}, {1, -1}}, {{320, 480}, {0, 0}}, {{640, 0}, {1, 1}}, {{0, 960}, {-1, -1}}};
    // With no offset, x is scaled by 2/640 and shifted by -1, and y is flipped, scaled by -2/960
    // and shifted by +1. So (0, 0) lands at (-1, 1) and (640, 960) at (1, -1).
    for (const Case& c : zeroOffset) {
        const Vector got = clip(c.logic);
        EXPECT_NEAR(got.x, c.clip.x, kTol) << c.logic.x << ", " << c.logic.y;
        EXPECT_NEAR(got.y, c.clip.y, kTol) << c.logic.x << ", " << c.logic.y;
    }

    ScreenSizeMgr::SCREEN_OFFSET = Vector{10, 20};
    batch_.setDefaultProjectionAndColor();
    const Matrix3x3& p = batch_.projection();
    // With offset (10, 20) the translation row becomes 2*10/640 - 1 = -0.96875 and 1 - 2*20/960 =
    // 0.9583333. Logic (-10, -20) then lands on the corner (-1, 1).
    EXPECT_NEAR(p[6], -0.96875f, kTol);
    EXPECT_NEAR(p[7], 0.9583333f, kTol);
    EXPECT_EQ(p[8], 1.0f);
    EXPECT_NEAR(p[0], 2.0f / 640, kTol);
    EXPECT_NEAR(p[4], -2.0f / 960, kTol);
    // The logic origin sits (10, 20) inside the full screen's top-left corner.
    const Vector origin = clip(Vector{-10, -20});
    EXPECT_NEAR(origin.x, -1, kTol);
    EXPECT_NEAR(origin.y, 1, kTol);
}

TEST_F(LGLBatchTest, PushedTransformAppliesBeforeTheParents) {
    const Matrix3x3 a = Matrix3x3::translation(10, 0);
    const Matrix3x3 b = Matrix3x3::scale(2, 3);
    // Each push multiplies the new matrix by the current top. After a then b the top is b * a *
    // identity, and with row vectors b acts first: (1, 1) is scaled to (2, 3), then moved to (12,
    // 3).
    batch_.applyAndPushMatrix(a);
    batch_.applyAndPushMatrix(b);
    expectMatrixNear(*batch_.getMatrix(), b * a * Matrix3x3::identity());
    // b first (scale), then a (translate).
    const Vector p = batch_.getMatrix()->transformPoint(Vector{1, 1});
    EXPECT_NEAR(p.x, 12, kTol);
    EXPECT_NEAR(p.y, 3, kTol);
    // The default identity plus the two pushes.
    EXPECT_EQ(batch_.matrixDepth(), 3u);
    expectMatrixNear(batch_.getGLMatrix(), b * a * batch_.projection());

    batch_.popMatrix();
    expectMatrixNear(*batch_.getMatrix(), a);
}

TEST_F(LGLBatchTest, ReplaceInsideAPushLeavesTheStackAsBefore) {
    const Matrix3x3 t = Matrix3x3::translation(7, 9);
    batch_.applyAndPushMatrix(t);
    // pushMatrix copies the top without changing it: depth 3, top still t.
    batch_.pushMatrix();
    EXPECT_EQ(batch_.matrixDepth(), 3u);
    EXPECT_EQ(*batch_.getMatrix(), t);
    // replaceMatrix overwrites the top in place at the same depth, and the GL matrix follows at
    // once. Identity here gives the bare projection, and popping returns to the t kept below.
    batch_.replaceMatrix(Matrix3x3::identity());
    EXPECT_EQ(batch_.matrixDepth(), 3u);
    EXPECT_EQ(batch_.getGLMatrix(), batch_.projection());
    batch_.popMatrix();
    EXPECT_EQ(batch_.matrixDepth(), 2u);
    EXPECT_EQ(*batch_.getMatrix(), t);
}

TEST_F(LGLBatchTest, ColoursMultiplyDownTheStack) {
    // 0.5 * 0.5 = 0.25 for red and alpha. The third colour then gives red 0.25 * 1, green 1 * 0
    // and blue 1 * 0.5.
    batch_.applyAndPushColor(RGBAColor{0.5f, 1, 1, 0.5f});
    batch_.applyAndPushColor(RGBAColor{0.5f, 1, 1, 0.5f});
    EXPECT_EQ(batch_.getColor(), (RGBAColor{0.25f, 1, 1, 0.25f}));
    batch_.applyAndPushColor(RGBAColor{1, 0, 0.5f, 1});
    EXPECT_EQ(batch_.getColor(), (RGBAColor{0.25f, 0, 0.5f, 0.25f}));
    // Two pops leave the default white and the first push: (0.5, 1, 1, 0.5).
    batch_.popColor();
    batch_.popColor();
    EXPECT_EQ(batch_.getColor(), (RGBAColor{0.5f, 1, 1, 0.5f}));
    EXPECT_EQ(batch_.colorDepth(), 2u);
}

TEST(Matrix3x3Test, ProductIsTheOrdinaryRowMajorProduct) {
    const Matrix3x3 a{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    const Matrix3x3 b{{9, 8, 7, 6, 5, 4, 3, 2, 1}};
    // First row of the product: 1*9 + 2*6 + 3*3 = 30, 1*8 + 2*5 + 3*2 = 24, 1*7 + 2*4 + 3*1 = 18.
    const Matrix3x3 want{{30, 24, 18, 84, 69, 54, 138, 114, 90}};
    EXPECT_EQ(a * b, want);
    EXPECT_EQ(a * Matrix3x3::identity(), a);
    EXPECT_EQ(Matrix3x3::identity() * a, a);
    // Row-vector convention: translation in elements 6 and 7.
    const Vector p = Matrix3x3::translation(5, -2).transformPoint(Vector{1, 1});
    EXPECT_EQ(p, (Vector{6, -1}));
}

TEST(LGLBatchGlobalTest, TheGlobalInstanceIsReadyAfterStaticInitialisation) {
    // One entry on each stack, whatever the screen sizes were then.
    EXPECT_GE(lGLBatch.matrixDepth(), 1u);
    EXPECT_GE(lGLBatch.colorDepth(), 1u);
}

}  // namespace
