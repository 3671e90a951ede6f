#pragma once
// Reads the curtain's awning back from a drawn frame, as a player sees it:
// along one row through its stripes and one through its scallops, between
// the inner outlines of its two rounded ends. The stripes are 20 units wide
// and alternate pink and cream; each scallop hangs under one stripe. A
// stripe or scallop doubled at a join of the pieces, a stripe of the wrong
// width or a sliver beside an end is a fault.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lfart {

struct AwningFrame {
    const uint8_t* rgba = nullptr;  // top row first, 4 bytes a pixel
    int width = 0, height = 0;
};

// Where the awning lies in the frame, in pixels: its left and right edges
// (the outer sides of its ends), the top of its quads, and pixels per unit
// of the 640 x 960 design; and the columns where something is drawn in
// front of it (the pull tab hanging from it), each from and to.
struct AwningPlace {
    float left = 0, right = 0, top = 0, scale = 1;
    std::vector<std::pair<float, float>> covered;
};

struct AwningReading {
    bool seen = false;                // both rows lie in the frame in the awning's colours
    std::vector<std::string> faults;  // empty: the stripes and scallops run on evenly
};

AwningReading readAwning(const AwningFrame& frame, const AwningPlace& place);

}  // namespace lfart
