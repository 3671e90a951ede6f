#pragma once
// Pure arithmetic of the drawing helpers, kept apart from GL so it can be
// checked without a graphics context: the frame's viewport, the scissor box
// of a logic rectangle and the cells of a tiled fill.

#include "math/Geometry.h"

struct ScissorBox {
    int x, y, width, height;
};

// The frame's viewport in window pixels (y upwards): ScreenSizeMgr's drawn
// area inside the usable drawable, whose bottom is at COLLAPSE.y. On the
// launch surface it is (0, COLLAPSE.y, PHYSICAL_SCREEN).
ScissorBox drawnViewport();

// The window-pixel box (y upwards) of the logic rectangle (y downwards),
// through ScreenSizeMgr's drawn area (see logicToPixel) and the usable
// drawable's height above COLLAPSE.y. Each value is truncated to an integer.
ScissorBox scissorBoxFor(float x, float y, float width, float height);

// One cell of a tiled fill: the part of the tile to copy (source x and y
// inside the tile, width and height) and where it goes.
struct TileCell {
    Rectangle source;
    Vector at;
};

// Calls cell(TileCell) for every cell that fills the rectangle (x, y, w, h)
// with copies of a tw x th tile whose pattern is shifted by (ox, oy): the
// first row is th - oy high starting at source y oy, later rows th from 0;
// columns likewise; the last row and column are cut, not scaled. A tile
// without area (tw or th not above 0) fills nothing: the rows or columns
// would never advance.
template <class Cell>
void forEachTileCell(float tw, float th, float x, float y, float w, float h, float ox, float oy, Cell&& cell) {
    if (h <= 0 || !(tw > 0) || !(th > 0)) return;
    float rowHeight = th - oy;
    float sourceY = oy;
    for (float sum = 0; sum < h;) {
        float columnWidth = tw - ox;
        float sourceX = ox;
        for (float total = 0; total < w;) {
            const float cw = columnWidth < w - total ? columnWidth : w - total;
            const float ch = rowHeight < h - sum ? rowHeight : h - sum;
            cell(TileCell{Rectangle{sourceX, sourceY, cw, ch}, Vector{x + total, y + sum}});
            total += columnWidth;
            columnWidth = tw;
            sourceX = 0;
        }
        sum += rowHeight;
        rowHeight = th;
        sourceY = 0;
    }
}
