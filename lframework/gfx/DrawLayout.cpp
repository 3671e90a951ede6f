#include "gfx/DrawLayout.h"

#include "gfx/ScreenSizeMgr.h"

ScissorBox scissorBoxFor(float x, float y, float width, float height) {
    const Vector ratio = ScreenSizeMgr::ASPECT_RATIO;
    const Vector offset = ScreenSizeMgr::SCREEN_OFFSET;
    const float physicalHeight = ScreenSizeMgr::PHYSICAL_SCREEN.y;
    const float viewportY = ScreenSizeMgr::COLLAPSE.y;
    return ScissorBox{int((x + offset.x) * ratio.x),
                      int(viewportY + physicalHeight - ((y + offset.y) * ratio.y + height * ratio.y)),
                      int(width * ratio.x), int(height * ratio.y)};
}
