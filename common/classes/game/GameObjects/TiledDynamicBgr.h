#pragma once
// TiledDynamicBgr: a side wall that scrolls endlessly. It stacks identical
// segments (CompositeBgr) to cover the full screen plus one, and recycles
// the segment that scrolls out at one end to the other end.

#include <vector>

#include "classes/game/GameObjects/CompositeBgr.h"
#include "visual/BaseElement.h"

class TiledDynamicBgr : public BaseElement {
public:
    const char* className() const override { return "TiledDynamicBgr"; }
    // Autoreleased; null when the first segment cannot be made (no texture).
    static TiledDynamicBgr* createWithImageQuads(const std::vector<int>& quadIds);
    virtual TiledDynamicBgr* initWithImageQuads(const std::vector<int>& quadIds);
    // Sets the placement on itself and on every segment.
    void setAnchors(signed char anchors) override;
    void setAnchors(signed char anchors, signed char parentAnchors) override;
    // dy > 0 moves the wall down. At most one segment changes ends per call.
    void addYOffset(float dy);

    // Segments in their order from top to bottom.
    const std::vector<utility::shared<CompositeBgr>>& getSegments() const { return segments_; }
    float getOffset() const { return offset_; }

    // A wall of the given segments (kept), laid out from 0; they need
    // not share pictures (tests build them without textures).
    virtual TiledDynamicBgr* initWithSegments(const std::vector<CompositeBgr*>& segments);

private:
    void layOut();

    std::vector<utility::shared<CompositeBgr>> segments_;
    float offset_;
};
