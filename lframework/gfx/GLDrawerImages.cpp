// The drawing functions that take a texture object.
#include "gfx/GLDrawer.h"
#include "gfx/Texture2D.h"

// A quad of -1 draws the whole texture at (x, y); any other value draws only that quad of it.
void drawImageQuad(Texture2D* texture, int quad, float x, float y) {
    if (!texture) return;
    if (quad == -1)
        texture->drawAtPoint(Vector{x, y}, false);
    else
        texture->drawQuadAtPoint(quad, Vector{x, y}, false);
}

void drawImageTiled(Texture2D* texture, int quad, float x, float y, float width, float height, float offsetX,
                    float offsetY) {
    if (!texture) return;
    // The tile size is the texture's quick size for quad -1, otherwise the quad's own size.
    // forEachTileCell then gives one cell per tile over the area, with the offsets passed through,
    // and each cell draws its source rectangle at its place.
    const Vector tile = quad == -1 ? Vector{texture->quickWidth, texture->quickHeight} : texture->getQuadSize(quad);
    forEachTileCell(tile.x, tile.y, x, y, width, height, offsetX, offsetY,
                    [&](const TileCell& cell) { texture->drawRectAtPoint(quad, cell.source, cell.at, false); });
}
