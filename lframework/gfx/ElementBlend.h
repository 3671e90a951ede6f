#pragma once
// Blend state of the element tree: the blend mode (0 to 5, see below) that
// the current GL blend function matches, and setting a mode. Element modes:
// 0 SRC_ALPHA, ONE_MINUS_SRC_ALPHA; 1 ONE, ONE_MINUS_SRC_ALPHA; 2 SRC_ALPHA,
// ONE; 3 ONE, ONE; 4 ONE_MINUS_DST_COLOR, ONE; 5 DST_COLOR,
// ONE_MINUS_SRC_ALPHA; 6 blending off; 7 leave the state alone.
// Main thread only, with the GL context current.

#include "math/Geometry.h"

namespace ElementBlend {
// The mode 0 to 5 whose factors equal the current source and destination
// alpha factors, or 7 for any other pair.
int currentMode();
// Modes 0 to 5 set their blend function, 6 disables blending; others do
// nothing. Blending is not switched on.
void applyMode(int mode);
// Switches blending on.
void enableBlending();
// The blend function's factors: source and destination for colour, then
// for alpha.
void blendFunction(int f[4]);
// Whether blending is on with both equations adding; f gets the factors
// (as blendFunction) when it is.
bool addingFunction(int f[4]);
// Whether blending is on with a function under which an opaque source
// (alpha 1) replaces what is there: source factor ONE or SRC_ALPHA and
// destination factor ONE_MINUS_SRC_ALPHA for colour and alpha, added (modes
// 0 and 1). Such a source drawn with blending off gives the same pixels
// without reading the screen.
bool opaqueSourceReplaces();
// Whether blending is on with a function under which a source of colour c
// (a texel times c, or c alone) changes nothing: c has alpha 0, the
// destination factors keep the destination (ONE or ONE_MINUS_SRC_ALPHA) and
// the source term is zero (c is all zero, or the colour's source factor is
// SRC_ALPHA), added. Reads GL only when c's alpha is 0.
bool sourceChangesNothing(const RGBAColor& c);
}  // namespace ElementBlend
