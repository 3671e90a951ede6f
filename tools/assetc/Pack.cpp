#include "Pack.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace assetc {

namespace {
constexpr int kMargin = 0;
constexpr int kGap = 2;


// One packing in the given order (maximal free rectangles, each quad put
// where it leaves the shortest leftover side, ties to the top then left);
// false with the index of the quad that did not fit.
bool packInOrder(const std::vector<Quad>& quads, const std::vector<int>& order, int W, int H,
                 std::vector<Rect>& out, int& failed) {
    // Each quad occupies its size plus the gap; the gap may reach beyond
    // the far edges.
    std::vector<Rect> freeRects{{0, 0, W + kGap, H + kGap}};
    out.assign(quads.size(), Rect{});
    for (int qi : order) {
        const int w = quads[qi].w + kGap, h = quads[qi].h + kGap;
        long bestShort = -1, bestLong = 0;
        Rect best;
        for (const Rect& f : freeRects) {
            if (w > f.w || h > f.h) continue;
            long shortSide = std::min(f.w - w, f.h - h), longSide = std::max(f.w - w, f.h - h);
            bool better = bestShort < 0 || shortSide < bestShort ||
                          (shortSide == bestShort &&
                           (longSide < bestLong ||
                            (longSide == bestLong && (f.y < best.y || (f.y == best.y && f.x < best.x)))));
            if (better) {
                bestShort = shortSide;
                bestLong = longSide;
                best = Rect{f.x, f.y, w, h};
            }
        }
        if (bestShort < 0) {
            failed = qi;
            return false;
        }
        out[qi] = Rect{best.x + kMargin, best.y + kMargin, quads[qi].w, quads[qi].h};
        // Split every free rectangle that the placed one overlaps.
        std::vector<Rect> next;
        for (const Rect& f : freeRects) {
            if (best.x >= f.x + f.w || best.x + best.w <= f.x || best.y >= f.y + f.h || best.y + best.h <= f.y) {
                next.push_back(f);
                continue;
            }
            if (best.x > f.x) next.push_back({f.x, f.y, best.x - f.x, f.h});
            if (best.x + best.w < f.x + f.w) next.push_back({best.x + best.w, f.y, f.x + f.w - best.x - best.w, f.h});
            if (best.y > f.y) next.push_back({f.x, f.y, f.w, best.y - f.y});
            if (best.y + best.h < f.y + f.h) next.push_back({f.x, best.y + best.h, f.w, f.y + f.h - best.y - best.h});
        }
        // Drop free rectangles contained in others (the first of equal ones stays).
        freeRects.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool contained = false;
            for (size_t j = 0; j < next.size() && !contained; ++j) {
                if (i == j) continue;
                const Rect& a = next[i];
                const Rect& b = next[j];
                bool inside = a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
                bool equal = a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
                contained = inside && (!equal || j < i);
            }
            if (!contained) freeRects.push_back(next[i]);
        }
    }
    return true;
}

}  // namespace

namespace {

// Packs in the first of the fixed orders that fits; false with the index
// of the quad that did not fit in the first order.
bool tryPack(const std::vector<Quad>& quads, int W, int H, std::vector<Rect>& out, int& firstFailed) {
    // Orders tried one after the other (the first that fits wins): by
    // height, by width, by area, by the longer side; ties by quad index.
    using Key = long (*)(const Quad&);
    static const Key keys[] = {
        [](const Quad& q) { return long(q.h) * 65536 + q.w; },
        [](const Quad& q) { return long(q.w) * 65536 + q.h; },
        [](const Quad& q) { return long(q.w) * q.h; },
        [](const Quad& q) { return long(std::max(q.w, q.h)) * 65536 + std::min(q.w, q.h); },
    };
    firstFailed = -1;
    for (Key key : keys) {
        std::vector<int> order(quads.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(quads[a]) > key(quads[b]); });
        int failed = -1;
        if (packInOrder(quads, order, W, H, out, failed)) return true;
        if (firstFailed < 0) firstFailed = failed;
    }
    return false;
}

}  // namespace

std::vector<Rect> packQuads(const std::vector<Quad>& quads, int W, int H, const std::string& atlasName,
                            const std::string& artPath) {
    std::vector<Rect> out;
    int firstFailed = -1;
    if (!tryPack(quads, W, H, out, firstFailed)) {
        const Quad& q = quads[firstFailed];
        fail(artPath, q.line, "atlas " + atlasName + ": quad " + std::to_string(firstFailed) + " '" + q.name +
                                  "' (" + std::to_string(q.w) + " x " + std::to_string(q.h) + ") does not fit into " +
                                  std::to_string(W) + " x " + std::to_string(H));
    }
    // Then into the least height that holds them (searched by halves; the
    // packing is deterministic, so the result is too).
    int lo = 1, hi = H;
    for (const Rect& r : out) lo = std::max(lo, r.h);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        std::vector<Rect> lower;
        int failed = -1;
        if (tryPack(quads, W, mid, lower, failed)) {
            out = std::move(lower);
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return out;
}

void storedSize(const std::vector<Rect>& rects, int W, int H, int& w, int& h) {
    w = h = 1;
    // Each quad keeps the texel border its edges are extruded into, where
    // the atlas has room for it.
    for (const Rect& r : rects) {
        w = std::max(w, r.x + r.w + 1);
        h = std::max(h, r.y + r.h + 1);
    }
    // Even sides, as the texture takes them: the loader then keeps the
    // inflated pixels as they are instead of copying them into padded rows.
    w = std::min(W, (w + 1) & ~1);
    h = std::min(H, (h + 1) & ~1);
}

std::vector<Rect> scaleLayout(const std::vector<Rect>& rects, int W, int H, int W2, int H2, double maxRatio) {
    std::vector<Rect> out;
    out.reserve(rects.size());
    const double rx = std::min(double(W2) / W, maxRatio), ry = std::min(double(H2) / H, maxRatio);
    // Sizes scale on their own so that quads of one size stay of one size at
    // every ratio (wall tiles must stack exactly); positions round down. The
    // packer's gap of two pixels scales to at least 1.5 texels, which keeps
    // neighbours apart after rounding.
    for (const Rect& r : rects) {
        const int w = std::max(1, int(std::lround(r.w * rx))), h = std::max(1, int(std::lround(r.h * ry)));
        const int x0 = std::min(int(std::floor(r.x * rx)), W2 - w), y0 = std::min(int(std::floor(r.y * ry)), H2 - h);
        out.push_back(Rect{x0, y0, w, h});
    }
    return out;
}

AtlasLayout layoutAtlas(const Resource& atlas, const ArtFile& art) {
    AtlasLayout l;
    l.sd = packQuads(art.quads, atlas.w, atlas.h, atlas.file, art.path);
    // A quad of the large entry is drawn at its texels over kHdScale: one
    // rendered at more than that ratio (the entry of the 640 x 960 curtain
    // picture is 1536 x 2048) would draw larger than its place, past the
    // screen's sides and under the pieces beside it. Entries a little under
    // twice the small one take their own ratio, so that the quads fit.
    l.hd = scaleLayout(l.sd, atlas.w, atlas.h, atlas.hdW, atlas.hdH, kHdScale);
    storedSize(l.sd, atlas.w, atlas.h, l.sdW, l.sdH);
    storedSize(l.hd, atlas.hdW, atlas.hdH, l.hdW, l.hdH);
    return l;
}

}  // namespace assetc
