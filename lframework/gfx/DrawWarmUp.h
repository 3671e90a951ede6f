#pragma once
// Drawing ahead of need. A software renderer compiles the code for each
// combination of shader, kind of texture (pixel format, power-of-two
// sides, filters, wraps) and blend function the first time a draw uses it:
// tens of milliseconds on the frame that first shows the combination. The
// warm-up draws the combinations a screen is about to need, one per call,
// outside the viewport, while the program waits anyway (a menu that takes
// input), so that the frames of the next screen find them compiled.
//
// Combinations: every kind of texture in graphics memory x {white, a tint
// with alpha below 1} x the blend modes asked for (ElementBlend's 0 to 5),
// and untextured quads (their colour is a uniform) in each blend mode. White quads are drawn by the batch's untinted
// shader, tinted ones (a cross-fade's incoming screen) by its per-vertex
// colour shader. Main thread, GL context current, inside a frame's drawing.

class Texture2D;

namespace draw_warmup {

// Draws the next combination not drawn before: the blend function, the
// blending switch and the colour in force are left as they were, and no
// pixel of the frame changes. Textures not in graphics memory yet are left
// for a later call. Returns false when there was nothing left to draw.
bool drawNext(const int* blendModes, int modeCount);

// Combinations drawn so far.
int drawnCount();

// Whether the kind of texture t (null: untextured quads) was drawn in the
// blend mode, tinted and white.
bool covers(const Texture2D* t, int blendMode);

// Forgets what was drawn (a new GL context compiles everything anew).
void forget();

}  // namespace draw_warmup
