/*
 * Implements the global render-state stacks. Matrices and colours live in deques whose back is the
 * top, and the projection is kept apart from them. A reset or a new projection would change how
 * already-held quads are drawn, so both first flush those quads with drawHeldQuads.
 */
#include "gfx/LGLBatch.h"

#include "gfx/GLDrawer.h"
#include "gfx/ScreenSizeMgr.h"
#include "math/LMath.h"

LGLBatch::LGLBatch() { resetToDefaults(); }

LGLBatch::~LGLBatch() { clearStack(); }

void LGLBatch::setDefaultProjectionAndColor() {
    // Quads held back were transformed for the projection in force.
    drawHeldQuads();
    resetToDefaults();
}

void LGLBatch::setProjection(const Matrix3x3& p) {
    drawHeldQuads();
    projection_ = p;
}

void LGLBatch::resetToDefaults() {
    clearStack();
    matrices_.push_back(Matrix3x3::identity());
    colors_.push_back(solidOpaqueRGBA);

    // Maps logic units to clip space with x' = 2x/w + 2ox/w - 1 and y' = -2y/h + 1 - 2oy/h, so y
    // grows downward. With w=800 and ox=0, x=0 maps to -1 and x=800 maps to 1.
    const float w = ScreenSizeMgr::FULL_SCREEN.x;
    const float h = ScreenSizeMgr::FULL_SCREEN.y;
    const float ox = ScreenSizeMgr::SCREEN_OFFSET.x;
    const float oy = ScreenSizeMgr::SCREEN_OFFSET.y;
    projection_ = Matrix3x3{{2 / w, 0, 0,  //
                             0, -2 / h, 0,  //
                             2 * ox / w - 1, 1 - 2 * oy / h, 1}};
}

void LGLBatch::clearStack() {
    // Swapping with empty temporaries also frees the deques' storage.
    std::deque<Matrix3x3>().swap(matrices_);
    std::deque<RGBAColor>().swap(colors_);
}

void LGLBatch::applyAndPushMatrix(const Matrix3x3& m) {
    // m goes on the left, so a point is transformed by the child's m before the parent's top.
    const Matrix3x3 product = m * matrices_.back();
    matrices_.push_back(product);
}

void LGLBatch::pushMatrix() {
    const Matrix3x3 top = matrices_.back();
    matrices_.push_back(top);
}

void LGLBatch::replaceMatrix(const Matrix3x3& m) { matrices_.back() = m; }

void LGLBatch::popMatrix() { matrices_.pop_back(); }

Matrix3x3* LGLBatch::getMatrix() { return &matrices_.back(); }

void LGLBatch::applyAndPushColor(RGBAColor c) {
    const RGBAColor t = colors_.back();
    // Components multiply, so nested fades compound: a top alpha of 0.5 times c's alpha of 0.5
    // gives 0.25.
    colors_.push_back(RGBAColor{t.r * c.r, t.g * c.g, t.b * c.b, t.a * c.a});
}

void LGLBatch::pushColor(RGBAColor c) { colors_.push_back(c); }

void LGLBatch::popColor() { colors_.pop_back(); }

RGBAColor LGLBatch::getColor() const { return colors_.back(); }

// With row vectors, a point goes through the top matrix first and then the projection.
Matrix3x3 LGLBatch::getGLMatrix() const { return matrices_.back() * projection_; }

namespace {
// The fast sine and cosine tables are filled before the instance is built
// (same translation unit, so this runs first).
[[maybe_unused]] const bool tablesReady = (fmInit(), true);
}  // namespace

LGLBatch lGLBatch;
