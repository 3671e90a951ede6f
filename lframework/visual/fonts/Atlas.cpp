// Skyline packing of one glyph atlas page.

#include "visual/fonts/Atlas.h"

#include <climits>

// A failed init releases the fresh object and returns null, so a half-built atlas is never handed
// out.
Atlas* Atlas::create(int width, int height) {
    Atlas* a = new Atlas;
    if (!a->initWithSize(width, height)) {
        a->release();
        return nullptr;
    }
    return LAutorelease(a);
}

Atlas* Atlas::initWithSize(int width, int height) {
    if (width < 1 || height < 1 || !LObject::init()) return nullptr;
    width_ = width;
    height_ = height;
    nodes_.assign(1, Node{0, 0, width});
    return this;
}

int Atlas::fit(int index, int w, int h) const {
    // An index outside the node list answers -1, the same as no room.
    if (index < 0 || index >= int(nodes_.size())) return -1;
    const Node& start = nodes_[size_t(index)];
    // The 64-bit sums keep x + w and y + h from overflowing for large w or h.
    if (int64_t(start.x) + w > width_) return -1;
    int y = start.y;
    int64_t left = w;
    // Walks right until the spans crossed cover w, and y rises to the highest node met. Example:
    // nodes {0,0,4},{4,3,6} with w 6 from index 0 give y 0 with 2 left, then y 3 with -4 left, so
    // the region sits at y 3.
    for (size_t i = size_t(index); left > 0 && i < nodes_.size(); ++i) {
        if (nodes_[i].y > y) y = nodes_[i].y;
        if (int64_t(y) + h > height_) return -1;
        left -= nodes_[i].width;
    }
    return y;
}

Atlas::Region Atlas::addRegion(int w, int h) {
    if (w < 0 || h < 0) return Region{0, 0, 0, 0};
    int bestBottom = INT_MAX, bestWidth = INT_MAX, bestIndex = -1;
    Region region{0, 0, 0, 0};
    for (int i = 0; i < int(nodes_.size()); ++i) {
        const int y = fit(i, w, h);
        if (y < 0) continue;
        const int bottom = y + h;
        const int nodeWidth = nodes_[size_t(i)].width;
        // The lowest bottom wins; ties go to the narrower starting node.
        if (bottom < bestBottom || (bottom == bestBottom && nodeWidth < bestWidth)) {
            bestBottom = bottom;
            bestWidth = nodeWidth;
            bestIndex = i;
            region = Region{nodes_[size_t(i)].x, y, w, h};
        }
    }
    if (bestIndex < 0) return Region{0, 0, 0, 0};

    // The inserted node is the region's top edge. Nodes after it that lie under [x, x + w) are cut
    // on the left, or erased when nothing of them remains. Example: a region at x 0, width 6, y 3
    // over {0,0,4},{4,3,6}: {0,0,4} is cut by 6 and erased, and {4,3,6} is cut by 2 into {6,3,4}.
    nodes_.insert(nodes_.begin() + bestIndex, Node{region.x, region.y + h, w});
    const int end = region.x + w;
    size_t i = size_t(bestIndex) + 1;
    while (i < nodes_.size() && nodes_[i].x < end) {
        const int cut = end - nodes_[i].x;
        nodes_[i].x += cut;
        nodes_[i].width -= cut;
        if (nodes_[i].width > 0) break;
        nodes_.erase(nodes_.begin() + long(i));
    }
    merge();
    return region;
}

void Atlas::merge() {
    for (size_t i = 0; i + 1 < nodes_.size();) {
        // After a merge i stays put, so a run of three equal nodes collapses into one.
        if (nodes_[i].y == nodes_[i + 1].y) {
            nodes_[i].width += nodes_[i + 1].width;
            nodes_.erase(nodes_.begin() + long(i) + 1);
        } else {
            ++i;
        }
    }
}
