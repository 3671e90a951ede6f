#pragma once
// Atlas: the skyline rectangle packer of one glyph atlas page. The skyline
// is a list of nodes {x, y, width} ordered by x that covers [0, width)
// without gaps; each node is the lowest free row above its span. A new
// region goes where its bottom ends highest up (on ties, over the narrower
// node).

#include <vector>

#include "ios/LObject.h"

class Atlas : public LObject {
public:
    struct Node {
        int x, y, width;
        bool operator==(const Node& o) const { return x == o.x && y == o.y && width == o.width; }
    };
    struct Region {
        int x, y, width, height;
        bool operator==(const Region& o) const {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };

    const char* className() const override { return "Atlas"; }

    static Atlas* create(int width, int height);
    // One node {0, 0, w}; null for a size below 1.
    Atlas* initWithSize(int width, int height);
    using LObject::init;

    // The y at which a w x h region starting at node index fits, or -1.
    int fit(int index, int w, int h) const;
    // A region of w x h, or one of width and height 0 when there is no room.
    Region addRegion(int w, int h);
    // Joins neighbouring nodes of equal y.
    void merge();

    const std::vector<Node>& nodes() const { return nodes_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    std::vector<Node> nodes_;
};
