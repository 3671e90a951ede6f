#pragma once
// Places rectangles on a page in shelves: rows as tall as the first
// rectangle put on them (rounded up to kShelfStep), filled left to right,
// stacked bottom to top. A shelf whose rectangles are all given back is
// empty again and takes rectangles of any width; empty shelves at the top
// give their height back. Meant for pictures that live long and change rarely
// (cached text), where this simple scheme wastes little. GL-free.

#include <vector>

class ShelfPacker {
public:
    struct Place {
        int x = 0, y = 0;   // bottom-left corner on the page
        int shelf = -1;     // -1: no place
    };
    static constexpr int kShelfStep = 8;

    ShelfPacker(int width, int height) : width_(width), height_(height) {}

    // A place for width x height, or one with shelf -1 when none is left
    // (or the size is empty or larger than the page).
    Place place(int width, int height);
    // Gives a place back (each place once, with the width it was asked
    // for); a place that cannot be one of this packer's is ignored.
    void giveBack(const Place& p, int width);
    // Every place is given back.
    void clear() { shelves_.clear(); }

    int width() const { return width_; }
    int height() const { return height_; }
    int liveCount() const;

private:
    struct Shelf {
        int y, height;
        int used;   // width taken from the left
        int live;   // rectangles not given back
    };
    int width_, height_;
    std::vector<Shelf> shelves_;
};
