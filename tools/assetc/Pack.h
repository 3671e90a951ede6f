#pragma once
// Deterministic atlas packing: the same quad sizes always give the same
// rectangles. Quads are placed largest first into the best-fitting free
// rectangle (several orders are tried in a fixed sequence), with a two-pixel gap between
// quads so that linear filtering never reads a neighbour (quads may touch
// the atlas edges, which clamp).

#include <string>
#include <vector>

#include "Manifest.h"

namespace assetc {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Rectangles of the quads (in quad order) in a W x H atlas, packed into as
// few rows from the top as the packer manages; BuildError naming the atlas
// when they do not fit. artPath names the art file in the error.
std::vector<Rect> packQuads(const std::vector<Quad>& quads, int W, int H, const std::string& atlasName,
                            const std::string& artPath);

// The scale the loader takes the large (1536 x 2048) entries at: their
// quads and offsets count as twice the small entry's pixels.
constexpr double kHdScale = 2.0;

// The same layout in an atlas of W2 x H2 pixels: edges are scaled by
// W2 / W and H2 / H, but by no more than maxRatio, and rounded, so
// neighbouring quads never overlap.
std::vector<Rect> scaleLayout(const std::vector<Rect>& rects, int W, int H, int W2, int H2, double maxRatio);

// Size of the picture stored for a W x H atlas entry: what its quads and
// their one-texel borders take from the top left, rounded up to even sides
// (within W x H), no more. The entry keeps
// W x H as its design size (the untrimmed size); only the stored picture,
// and so the texture, is cut.
void storedSize(const std::vector<Rect>& rects, int W, int H, int& w, int& h);

// Both layouts of an atlas with the sizes of their stored pictures.
struct AtlasLayout {
    std::vector<Rect> sd, hd;
    int sdW = 0, sdH = 0, hdW = 0, hdH = 0;
};
AtlasLayout layoutAtlas(const Resource& atlas, const ArtFile& art);

}  // namespace assetc
