#pragma once
// Whether a darkening laid over the screen reaches the surface's edges,
// from the frame's pixels. The frame is drawn twice without an update
// between (nothing moves): with the darkening and without it, with nothing
// else changed. Where the darkening lies, it lets only a share of the light
// through (the luminance with it over the luminance without it); where it
// stops short of an edge, the picture keeps its whole light there.
//
// The share is measured in the surface's centre and in blocks along its
// four edge strips (each strip a given fraction of the surface's width or
// height deep, cut into blocks along its length, so that a strip of which
// only a part is left uncovered shows as a bright block rather than as a
// slightly lighter strip). A darkening made for the whole surface darkens
// its edges at least as much as its centre (a vignette darkens them more);
// an edge block that lets through more than half of the light the centre
// holds back is left out.

#include <string>
#include <vector>

#include "ContrastCheck.h"

namespace tour {

struct DarkenedBlock {
    std::string edge;  // "left", "right", "top" or "bottom"
    int index = 0;     // along the edge: from the top, or from the left
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels
    float share = 0;   // the light the darkening lets through, 0 to 1
};

struct Darkening {
    float centre = 1;                   // the share in the centre
    std::vector<DarkenedBlock> blocks;  // the edge blocks measured
    // The block that lets through the most light, of one edge or of all
    // (null when none was measured); the most a block may let through.
    const DarkenedBlock* brightest(const std::string& edge = "") const;
    float limit() const { return centre + (1 - centre) / 2; }
    // One line per edge with blocks over the limit.
    std::vector<std::string> faults() const;
    // The shares in figures: the centre's and each edge's most.
    std::string summary() const;
};

// The shares over frames of one size (with and without the darkening):
// strips of depth fraction of the surface, each cut into count blocks; the
// centre is the middle fifth of each axis. A block under which the picture
// is nearly black (nothing to darken) is left out.
Darkening measureDarkening(const Frame& with, const Frame& without, float depth = 0.03f, int count = 10);

}  // namespace tour
