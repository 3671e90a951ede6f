#pragma once
// Blend state of the element tree: the blend mode (0 to 5, see below) that
// the current GL blend function matches, and setting a mode. Element modes:
// 0 SRC_ALPHA, ONE_MINUS_SRC_ALPHA; 1 ONE, ONE_MINUS_SRC_ALPHA; 2 SRC_ALPHA,
// ONE; 3 ONE, ONE; 4 ONE_MINUS_DST_COLOR, ONE; 5 DST_COLOR,
// ONE_MINUS_SRC_ALPHA; 6 blending off; 7 leave the state alone.
// Main thread only, with the GL context current.

namespace ElementBlend {
// The mode 0 to 5 whose factors equal the current source and destination
// alpha factors, or 7 for any other pair.
int currentMode();
// Modes 0 to 5 set their blend function, 6 disables blending; others do
// nothing. Blending is not switched on.
void applyMode(int mode);
// Switches blending on.
void enableBlending();
}  // namespace ElementBlend
