/*
 * Turns ScreenSizeMgr's drawn area and logic rectangles into integer window-pixel boxes with y
 * upwards, for the viewport and the scissor box.
 */
#include "gfx/DrawLayout.h"

#include <cmath>

#include "gfx/ScreenSizeMgr.h"

ScissorBox drawnViewport() {
    const Vector size = ScreenSizeMgr::drawnSize();
    const int w = int(std::lround(size.x));
    const int h = int(std::lround(size.y));
    // Rows below the drawn area: for example, surface height 1000, drawn origin y 100 and drawn
    // height 800 give 100, which lifts the viewport's bottom to COLLAPSE.y + 100.
    const int bottomBar = int(std::lround(ScreenSizeMgr::SURFACE.y - ScreenSizeMgr::DRAWN_ORIGIN.y)) - h;
    return ScissorBox{int(ScreenSizeMgr::DRAWN_ORIGIN.x), int(ScreenSizeMgr::COLLAPSE.y) + bottomBar, w, h};
}

ScissorBox scissorBoxFor(float x, float y, float width, float height) {
    const Vector ratio = ScreenSizeMgr::drawnRatio();
    const Vector topLeft = ScreenSizeMgr::logicToPixel(Vector{x, y});
    const float surfaceHeight = ScreenSizeMgr::SURFACE.y;
    const float viewportY = ScreenSizeMgr::COLLAPSE.y;
    return ScissorBox{int(topLeft.x), int(viewportY + surfaceHeight - (topLeft.y + height * ratio.y)),
                      int(width * ratio.x), int(height * ratio.y)};
}
