/*
 * Measures how much light a darkening lets through by dividing the luminance summed with it by the
 * luminance summed without it. measureDarkening takes the share over the centre and over blocks
 * cut along each edge strip, dropping blocks too dark beneath to judge. Darkening then judges the
 * result: limit lies halfway between the centre's share and full light, faults gives one line per
 * edge with blocks over it, naming the brightest, and summary prints the figures. kEdges fixes the
 * order in which edges are reported.
 */
#include "DarkeningCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tour {

namespace {

double luminanceSum(const Frame& f, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += luminance(f, x, y);
    return sum;
}

// Less mean luminance than this without the darkening: too dark to tell.
constexpr double kTooDark = 0.01;

// The share of light let through over a block, or -1 when the block is too
// dark to tell (or empty).
float shareOver(const Frame& with, const Frame& without, int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return -1;
    const double under = luminanceSum(without, x0, y0, x1, y1);
    // The threshold grows with the block's area: a 9 by 50 block needs a summed luminance of at
    // least 4.5, a mean of 0.01.
    if (under < kTooDark * double(x1 - x0) * double(y1 - y0)) return -1;
    // The share can exceed 1 where the frame with the darkening is brighter.
    return float(luminanceSum(with, x0, y0, x1, y1) / under);
}

}  // namespace

const char* const kEdges[] = {"left", "right", "top", "bottom"};

const DarkenedBlock* Darkening::brightest(const std::string& edge) const {
    const DarkenedBlock* best = nullptr;
    for (const DarkenedBlock& b : blocks)
        if ((edge.empty() || b.edge == edge) && (!best || b.share > best->share)) best = &b;
    return best;
}

std::vector<std::string> Darkening::faults() const {
    std::vector<std::string> out;
    for (const char* edge : kEdges) {
        int over = 0, measured = 0;
        for (const DarkenedBlock& b : blocks)
            if (b.edge == edge) {
                ++measured;
                // A centre share of 0.1 gives a limit of 0.55.
                over += b.share > limit() ? 1 : 0;
            }
        if (!over) continue;
        // Never null here, since over > 0 means a block of this edge was found.
        const DarkenedBlock* b = brightest(edge);
        char line[320];
        std::snprintf(line, sizeof line,
                      "%d of the %d blocks along the %s edge keep more than %.2f of their light (block %d, pixels "
                      "%d,%d to %d,%d, keeps %.2f; the centre %.2f)",
                      over, measured, edge, double(limit()), b->index, b->x0, b->y0, b->x1, b->y1, double(b->share),
                      double(centre));
        out.push_back(line);
    }
    return out;
}

std::string Darkening::summary() const {
    char line[256];
    int n = std::snprintf(line, sizeof line, "centre %.2f; at most", double(centre));
    for (const char* edge : kEdges)
        if (const DarkenedBlock* b = brightest(edge); b && n > 0 && size_t(n) < sizeof line)
            n += std::snprintf(line + n, sizeof line - size_t(n), " %s %.2f", edge, double(b->share));
    return line;
}

Darkening measureDarkening(const Frame& with, const Frame& without, float depth, int count) {
    Darkening out;
    const int w = with.width, h = with.height;
    if (w <= 0 || h <= 0 || count <= 0 || !sameSize(with, without)) return out;
    // The middle fifth: for w = 300, columns 120 to 180.
    out.centre = shareOver(with, without, w * 2 / 5, h * 2 / 5, w * 3 / 5, h * 3 / 5);
    // With the default depth of 0.03, a 300 by 500 frame gives side strips 9 pixels wide and top
    // and bottom strips 15 deep, never less than 1.
    const int dx = std::max(1, int(std::lround(depth * float(w)))), dy = std::max(1, int(std::lround(depth * float(h))));
    auto add = [&](const char* edge, int index, int x0, int y0, int x1, int y1) {
        const float s = shareOver(with, without, x0, y0, x1, y1);
        // A negative share marks an empty or too dark block, so fewer than 4 * count blocks may be
        // kept.
        if (s >= 0) out.blocks.push_back(DarkenedBlock{edge, index, x0, y0, x1, y1, s});
    };
    for (int i = 0; i < count; ++i) {
        // Integer division spreads the remainder: h = 505 with count 10 gives rows 0 to 50 and
        // then 50 to 101. Side blocks run the full height, so corners are measured twice.
        const int r0 = h * i / count, r1 = h * (i + 1) / count;
        const int c0 = w * i / count, c1 = w * (i + 1) / count;
        add("left", i, 0, r0, dx, r1);
        add("right", i, w - dx, r0, w, r1);
        add("top", i, c0, 0, c1, dy);
        add("bottom", i, c0, h - dy, c1, h);
    }
    return out;
}

}  // namespace tour
