#include "classes/game/GameObjects/TiledDynamicBgr.h"

#include <algorithm>

#include "gfx/ScreenSizeMgr.h"

TiledDynamicBgr* TiledDynamicBgr::createWithImageQuads(const std::vector<int>& quadIds) {
    TiledDynamicBgr* t = LAlloc<TiledDynamicBgr>();
    if (!t->initWithImageQuads(quadIds)) {
        t->release();
        return nullptr;
    }
    return LAutorelease(t);
}

TiledDynamicBgr* TiledDynamicBgr::initWithImageQuads(const std::vector<int>& quadIds) {
    CompositeBgr* first = CompositeBgr::createWithQuads(quadIds, true);
    if (!first || first->height < 1.0f) return nullptr;
    // Enough segments to cover the screen while one scrolls out.
    int n = int(ScreenSizeMgr::FULL_SCREEN.y / first->height);
    std::vector<CompositeBgr*> segments{first};
    for (int i = 0; i <= n; ++i) {
        CompositeBgr* s = CompositeBgr::createWithQuads(quadIds, true);
        if (!s) return nullptr;
        segments.push_back(s);
    }
    return initWithSegments(segments);
}

TiledDynamicBgr* TiledDynamicBgr::initWithSegments(const std::vector<CompositeBgr*>& segments) {
    if (!BaseElement::init()) return nullptr;
    for (CompositeBgr* s : segments) {
        if (!s) continue;
        segments_.emplace_back(s);
        addChild(s);
    }
    offset_ = 0.0f;
    layOut();
    height = ScreenSizeMgr::FULL_SCREEN.y;
    return this;
}

void TiledDynamicBgr::setAnchors(signed char anchors) { setAnchors(anchors, anchors); }

// Both forms reach the segments: a segment left with the default absolute
// placement would be drawn at the screen's left edge whatever side its wall
// is on.
void TiledDynamicBgr::setAnchors(signed char anchors, signed char parentAnchors) {
    BaseElement::setAnchors(anchors, parentAnchors);
    for (const auto& s : segments_) s->setAnchors(anchors, parentAnchors);
}

void TiledDynamicBgr::layOut() {
    float at = offset_;
    for (const auto& s : segments_) {
        s->y = at;
        at += s->height;
    }
}

void TiledDynamicBgr::addYOffset(float dy) {
    if (segments_.empty()) return;
    offset_ += dy;
    layOut();
    float top = -ScreenSizeMgr::SCREEN_OFFSET.y;
    if (dy < 0.0f) {
        CompositeBgr* first = segments_.front().get();
        if (first->y + first->height < top && segments_.size() > 1) {
            // The top segment left the screen: it goes below the last one.
            CompositeBgr* last = segments_.back().get();
            first->y = last->y + last->height;
            std::rotate(segments_.begin(), segments_.begin() + 1, segments_.end());
            offset_ += first->height;
        }
    } else if (dy > 0.0f) {
        CompositeBgr* last = segments_.back().get();
        if (last->y > ScreenSizeMgr::FULL_SCREEN.y && segments_.size() > 1) {
            // The bottom segment left the screen: it goes above the first one.
            CompositeBgr* first = segments_.front().get();
            last->y = first->y - last->height;
            std::rotate(segments_.begin(), segments_.end() - 1, segments_.end());
            offset_ -= last->height;
        }
    }
}
