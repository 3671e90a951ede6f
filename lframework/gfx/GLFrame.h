#pragma once
// The few graphics-state operations that the application core and the
// platform shell need around a frame, kept in one place so that nothing else
// outside the renderer talks to the graphics library. Without a current
// context every call is harmless: the probe answers false and a read fails.

#include <cstdint>
#include <vector>

namespace LF::GLFrame {

// Clears the colour buffer to opaque black (0, 0, 0, 1).
void clearToOpaqueBlack();
// Blending on with ONE, ONE_MINUS_SRC_ALPHA (premultiplied alpha).
void enablePremultipliedBlending();
// Blending on with SRC_ALPHA, ONE_MINUS_SRC_ALPHA.
void enableAlphaBlending();
void disableBlending();
void setViewport(int x, int y, int width, int height);
// Whether a usable context is current: creates and deletes a probe program.
bool contextIsUsable();
// Waits until every pending graphics command has finished.
void finishCommands();
// Reads the current framebuffer as RGBA bytes, top row first. False when the
// size is not positive or nothing could be read.
bool readPixelsTopDown(int width, int height, std::vector<uint8_t>& rgba);

}  // namespace LF::GLFrame
