#pragma once
// Drawing into a texture: a framebuffer object with an RGBA colour texture
// of its own. Between begin and end everything drawn lands in the texture
// (cleared to transparent black by begin) instead of the frame; end gives
// back the framebuffer, viewport and scissor test that were in force. The
// texture can then be drawn like any other (bottom row first, as GL keeps
// it; nearest filtering, clamped to its edges).
//
// After the graphics context is lost every target forgets its names (they
// belonged to the lost context) and holds no picture until it is drawn
// into again. Main thread only, with the GL context current. The header is
// free of GL.

#include "math/Matrix3x3.h"

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Binds the target at width x height pixels (the texture is made or
    // resized when needed), viewport over it, scissor test off, cleared to
    // transparent black. Quads held back for the frame are drawn first.
    // False, with nothing changed, when the size is out of range or the
    // target cannot be made.
    bool begin(int width, int height);
    // As begin, but only the region of w x h pixels at (x, y) from the
    // bottom-left corner is cleared and drawn into (viewport and scissor
    // box over it); the rest of the texture keeps its pixels while its
    // size stays the same. False, with nothing changed, when the region
    // does not lie inside width x height.
    bool beginRegion(int width, int height, int x, int y, int w, int h);
    // Draws the quads held back for the target and binds what begin found
    // (framebuffer, viewport, clear colour, scissor test and box).
    void end();

    // The colour texture (kNoTextureName before the first begin and after a
    // context loss).
    unsigned textureName() const;
    int width() const { return width_; }
    int height() const { return height_; }
    // Whether the texture holds what was drawn into it last: false before
    // the first drawing and after a context loss.
    bool holdsPicture() const;
    // Forgets the picture: the next user draws into it again.
    void dropPicture() { drawn_ = false; }

    // The largest side a target may have (GL's texture size limit).
    static int maxSide();
    // The map from logic units to window pixels (x to the right, y upwards,
    // pixel centres at half units) under the projection of lGLBatch and the
    // current viewport, in the row-vector convention of Matrix3x3.
    static Matrix3x3 logicToWindow();
    // Whether blending is on with ONE, ONE_MINUS_SRC_ALPHA for colour and
    // alpha: the state under which a picture drawn into a target and then
    // into the frame matches drawing its parts into the frame directly.
    static bool premultipliedBlendingOn();
    // The context was lost: every target's names are forgotten.
    static void contextLost();

private:
    bool current() const;

    unsigned framebuffer_ = 0;
    unsigned texture_ = 0;
    unsigned generation_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool drawn_ = false;
    bool active_ = false;

    // What begin found, for end.
    int savedFramebuffer_ = 0;
    int savedViewport_[4] = {0, 0, 0, 0};
    float savedClear_[4] = {0, 0, 0, 0};
    bool savedScissor_ = false;
    int savedScissorBox_[4] = {0, 0, 0, 0};
    bool regionScissor_ = false;
};
