#pragma once
// Turns the GL scissor test on or off for elements that clip (they live
// outside the renderer); the box itself is set with setScissorRectangle.

void setScissorTestEnabled(bool on);
bool isScissorTestEnabled();
