/*
 * Draws a picture made of quads from one texture, stacked top to bottom. setTiles stores the
 * quads, calculateOffsets lays them out, and draw places each one, right-aligning narrower tiles
 * under ANCHOR_RIGHT.
 */
#include "classes/game/GameObjects/CompositeBgr.h"

#include <algorithm>

#include "gfx/GLDrawer.h"
#include "gfx/Texture2D.h"

CompositeBgr* CompositeBgr::create(Texture2D* texture, bool batch) {
    CompositeBgr* c = LAlloc<CompositeBgr>();
    if (!c->initWithTexture(texture, batch)) {
        c->release();
        return nullptr;
    }
    return LAutorelease(c);
}

CompositeBgr* CompositeBgr::createWithQuads(const std::vector<int>& quadIds, bool batch) {
    if (quadIds.empty()) return nullptr;
    // Ids pack the resource in the upper 16 bits and the quad in the lower 16. Only the first id
    // picks the texture, so every quad is read from it.
    CompositeBgr* c = create(Image::textureOfResource(quadIds.front() >> 16), batch);
    if (c) c->setTiles(quadIds);
    return c;
}

CompositeBgr* CompositeBgr::initWithTexture(Texture2D* texture, bool batch) {
    if (!Image::initWithTexture(texture)) return nullptr;
    batch_ = batch;
    return this;
}

void CompositeBgr::setTiles(const std::vector<int>& quadIds) {
    quads_.clear();
    for (int id : quadIds) quads_.push_back(id & 0xFFFF);
    calculateOffsets();
}

void CompositeBgr::calculateOffsets() {
    width = 0.0f;
    height = 0.0f;
    xOffsets_.clear();
    yOffsets_.clear();
    std::vector<Vector> sizes;
    for (int q : quads_) {
        // Example: quads of 200×100 and 150×50 give width 200, height 150, yOffsets 0 and 100,
        // xOffsets 0 and 50. A quad beyond the texture's capacity counts as 0×0.
        Vector s = (texture && q < texture->quadsCapacity) ? texture->getQuadSize(q) : Vector{0.0f, 0.0f};
        sizes.push_back(s);
        width = std::max(width, s.x);
        yOffsets_.push_back(height);
        height += s.y;
    }
    for (const Vector& s : sizes) xOffsets_.push_back(width - s.x);
}

void CompositeBgr::draw() {
    // Nothing is drawn when there are no tiles or the total height is under 1.
    if (height < 1.0f) return;
    preDraw();
    if (batch_) startBatchSingleTextureDrawing();
    bool right = (anchor & ANCHOR_RIGHT) != 0;
    for (size_t i = 0; i < quads_.size(); ++i) {
        Vector p{drawX + (right ? xOffsets_[i] : 0.0f), drawY + yOffsets_[i]};
        if (texture) texture->drawQuadAtPoint(quads_[i], p, false);
    }
    if (batch_) finishBatchSingleTextureDrawing();
    postDraw();
}
