#include "gfx/ShelfPacker.h"

#include <cstddef>

ShelfPacker::Place ShelfPacker::place(int width, int height) {
    Place p;
    if (width <= 0 || height <= 0 || width > width_ || height > height_) return p;
    // The shortest shelf it fits on (least height wasted); an empty shelf
    // is as good as any of its height.
    int best = -1;
    for (int i = 0; i < int(shelves_.size()); ++i) {
        const Shelf& s = shelves_[std::size_t(i)];
        const int free = s.live == 0 ? width_ : width_ - s.used;
        if (s.height < height || free < width) continue;
        if (best < 0 || s.height < shelves_[std::size_t(best)].height) best = i;
    }
    const int rounded = (height + kShelfStep - 1) / kShelfStep * kShelfStep;
    // A new shelf when none fits, or when the best one wastes more than
    // half its height and there is room above.
    const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    const int newHeight = rounded <= height_ - top ? rounded : height_ - top;
    const bool roomAbove = newHeight >= height;
    if (roomAbove && (best < 0 || shelves_[std::size_t(best)].height > 2 * rounded)) {
        shelves_.push_back(Shelf{top, newHeight, 0, 0});
        best = int(shelves_.size()) - 1;
    }
    if (best < 0) return p;
    Shelf& s = shelves_[std::size_t(best)];
    if (s.live == 0) s.used = 0;
    p.x = s.used;
    p.y = s.y;
    p.shelf = best;
    s.used += width;
    ++s.live;
    return p;
}

void ShelfPacker::giveBack(const Place& p, int width) {
    if (p.shelf < 0 || p.shelf >= int(shelves_.size())) return;
    Shelf& s = shelves_[std::size_t(p.shelf)];
    if (s.live == 0 || p.y != s.y || p.x < 0 || p.x + width > s.used) return;
    // The rightmost rectangle gives its width back at once.
    if (p.x + width == s.used) s.used = p.x;
    if (--s.live > 0) return;
    s.used = 0;
    // Empty shelves at the top give their height back.
    while (!shelves_.empty() && shelves_.back().live == 0) shelves_.pop_back();
}

int ShelfPacker::liveCount() const {
    int n = 0;
    for (const Shelf& s : shelves_) n += s.live;
    return n;
}
