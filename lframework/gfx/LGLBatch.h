#pragma once
// The process-wide render state of the visual layer: a stack of transforms,
// a stack of colours and the projection from logic screen units to clip
// space. Elements push their transform and colour before drawing themselves
// and their children and pop them afterwards; the drawing functions read the
// tops. Main thread only, between the start and the end of a frame's draw.
//
// Matrices use the row-vector convention (see Matrix3x3): a point nested n
// elements deep reaches clip space as p x M_n x ... x M_1 x P.
//
// Popping or reading an empty stack is outside the contract (callers keep
// pushes and pops matched); it is not checked.

#include <cstddef>
#include <deque>

#include "math/Geometry.h"
#include "math/Matrix3x3.h"

class LGLBatch {
public:
    // Two empty stacks, then setDefaultProjectionAndColor.
    LGLBatch();
    ~LGLBatch();
    LGLBatch(const LGLBatch&) = delete;
    LGLBatch& operator=(const LGLBatch&) = delete;

    // Empties both stacks, pushes the identity and white, and recomputes the
    // projection from ScreenSizeMgr::FULL_SCREEN and SCREEN_OFFSET.
    void setDefaultProjectionAndColor();
    // Empties both stacks and gives their storage back.
    void clearStack();

    // Pushes m x top: m applies to a point first, the parent's transform after.
    void applyAndPushMatrix(const Matrix3x3& m);
    // Pushes a copy of the top.
    void pushMatrix();
    // Overwrites the top; the depth is unchanged.
    void replaceMatrix(const Matrix3x3& m);
    void popMatrix();
    // The top matrix; valid until the next push or pop.
    Matrix3x3* getMatrix();

    // Pushes the component-wise product top x c.
    void applyAndPushColor(RGBAColor c);
    // Pushes c itself, whatever the top is.
    void pushColor(RGBAColor c);
    void popColor();
    RGBAColor getColor() const;

    // Top matrix x projection: what the shaders receive as u_transform.
    Matrix3x3 getGLMatrix() const;

    const Matrix3x3& projection() const { return projection_; }
    // Replaces the projection (drawing held quads first, which were meant
    // for the old one); for drawing into an offscreen target.
    void setProjection(const Matrix3x3& p);
    size_t matrixDepth() const { return matrices_.size(); }
    size_t colorDepth() const { return colors_.size(); }

private:
    // setDefaultProjectionAndColor without drawing held quads first (the
    // constructor runs before the drawing functions exist).
    void resetToDefaults();

    std::deque<Matrix3x3> matrices_;
    std::deque<RGBAColor> colors_;
    Matrix3x3 projection_;
};

// The one instance, built during static initialisation.
extern LGLBatch lGLBatch;
