#include "classes/game/GameObjects/TiledDynamicBgr.h"

#include "classes/game/GameObjects/CompositeBgr.h"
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
        s->retain();
        segments_.push_back(s);
        addChild(s);
    }
    offset_ = 0.0f;
    layOut();
    height = ScreenSizeMgr::FULL_SCREEN.y;
    return this;
}

void TiledDynamicBgr::dealloc() {
    for (CompositeBgr* s : segments_) s->release();
    segments_.clear();
    BaseElement::dealloc();
}

void TiledDynamicBgr::setAnchors(signed char anchors) { setAnchors(anchors, anchors); }

// Both forms reach the segments: a segment left with the default absolute
// placement would be drawn at the screen's left edge whatever side its wall
// is on.
void TiledDynamicBgr::setAnchors(signed char anchors, signed char parentAnchors) {
    BaseElement::setAnchors(anchors, parentAnchors);
    for (CompositeBgr* s : segments_) s->setAnchors(anchors, parentAnchors);
}

void TiledDynamicBgr::layOut() {
    float at = offset_;
    for (CompositeBgr* s : segments_) {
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
        CompositeBgr* first = segments_.front();
        if (first->y + first->height < top && segments_.size() > 1) {
            // The top segment left the screen: it goes below the last one.
            CompositeBgr* last = segments_.back();
            segments_.erase(segments_.begin());
            first->y = last->y + last->height;
            segments_.push_back(first);
            offset_ += first->height;
        }
    } else if (dy > 0.0f) {
        CompositeBgr* last = segments_.back();
        if (last->y > ScreenSizeMgr::FULL_SCREEN.y && segments_.size() > 1) {
            // The bottom segment left the screen: it goes above the first one.
            segments_.pop_back();
            CompositeBgr* second = segments_.front();
            last->y = second->y - last->height;
            segments_.insert(segments_.begin(), last);
            offset_ -= last->height;
        }
    }
}
