#include "AwningRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lfart {

namespace {

// The awning's colours (assets/art/promo.xml, templates/awning.svg).
enum Tone { kPink, kCream, kDark };
constexpr int kPalette[3][3] = {{255, 111, 168}, {255, 247, 236}, {61, 30, 60}};
const char* const kToneName[3] = {"pink", "cream", "dark"};
constexpr float kStripe = 20;  // units
// Rows through the quads: the stripes below their light band, and the
// scallops just under the cusps.
constexpr float kStripeRow = 22, kScallopRow = 38;
// A pixel further than this from every colour of the awning is not the
// awning's (a veil over it, something in front).
constexpr int kNear = 90;

struct Run {
    int tone;
    int start, length;  // pixels
};

int distance2(const uint8_t* p, int tone) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += (p[c] - kPalette[tone][c]) * (p[c] - kPalette[tone][c]);
    return d;
}

struct Row {
    std::vector<Run> runs;
    int near = 0, total = 0;
    int nearTone[3] = {0, 0, 0};
};

// The pixels of row y between columns x0 and x1, each taken as the
// awning's colour it is closest to, in runs.
Row readRow(const AwningFrame& f, int y, int x0, int x1) {
    Row r;
    for (int x = x0; x < x1; ++x) {
        const uint8_t* p = f.rgba + (size_t(y) * f.width + x) * 4;
        int best = 0;
        for (int t = 1; t < 3; ++t)
            if (distance2(p, t) < distance2(p, best)) best = t;
        ++r.total;
        const bool near = distance2(p, best) <= kNear * kNear;
        r.near += near;
        r.nearTone[best] += near;
        if (!r.runs.empty() && r.runs.back().tone == best)
            ++r.runs.back().length;
        else
            r.runs.push_back(Run{best, x, 1});
    }
    return r;
}

// Runs of a pixel or two are the anti-aliased edges between colours
// (a blend of cream and dark is closest to pink): each goes to the runs
// beside it, and runs of one colour that then meet are joined.
void dropEdges(Row& row, float scale) {
    const int shortest = std::max(2, int(std::ceil(scale)));
    std::vector<Run> kept;
    for (const Run& r : row.runs) {
        if (r.length < shortest && !kept.empty()) {
            kept.back().length += r.length;
            continue;
        }
        if (!kept.empty() && kept.back().tone == r.tone) {
            kept.back().length = r.start + r.length - kept.back().start;
            continue;
        }
        kept.push_back(r);
    }
    row.runs = kept;
}

std::string where(const char* row, const Run& r, float scale, float left) {
    char text[160];
    std::snprintf(text, sizeof text, "%s row: a %s run %.1f units wide at %.1f-%.1f units from the awning's left",
                  row, kToneName[r.tone], r.length / scale, (r.start - left) / scale,
                  (r.start + r.length - left) / scale);
    return text;
}

// The runs of a row that lie in columns [from, to), cut to them, without
// the dark ones (outlines, cusps) and those shorter than `shortest`.
std::vector<Run> coloursIn(const Row& row, int from, int to, float shortest) {
    std::vector<Run> out;
    for (const Run& r : row.runs) {
        const int a = std::max(from, r.start), b = std::min(to, r.start + r.length);
        if (r.tone != kDark && b - a >= shortest) out.push_back(Run{r.tone, a, b - a});
    }
    return out;
}

// A stretch of fabric between the ends' outlines, or cut short by what
// hangs in front of it (then its stripe at that side may be cut anywhere).
struct Stretch {
    int from, to;
    bool coveredFrom = false, coveredTo = false;
};

// Stripes side by side: each 20 units wide, save the two at the ends of the
// stretch, which may be cut (at an end's outline not to a sliver) and are
// never wider.
void checkStripes(const std::vector<Run>& runs, const Stretch& stretch, float s, float tolerance, float left,
                  std::vector<std::string>& faults) {
    for (size_t i = 0; i < runs.size(); ++i) {
        const float w = runs[i].length / s;
        const bool first = i == 0, last = i + 1 == runs.size();
        const bool end = first || last;
        const bool cutAnywhere = (first && stretch.coveredFrom) || (last && stretch.coveredTo);
        const float narrowest = cutAnywhere ? 0 : kStripe / 4;
        if (end ? (w > kStripe + tolerance || w < narrowest) : std::fabs(w - kStripe) > tolerance)
            faults.push_back(where("stripe", runs[i], s, left) + " (a stripe is 20)");
    }
}

// Scallops between dark cusps: each of the other colour than the one
// before it, one stripe further on.
void checkScallops(const std::vector<Run>& runs, float s, float tolerance, float left,
                   std::vector<std::string>& faults) {
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].tone == runs[i - 1].tone)
            faults.push_back(where("scallop", runs[i], s, left) + " follows a " + kToneName[runs[i - 1].tone] +
                             " scallop");
        const bool interior = i >= 2 && i + 1 < runs.size();
        const float step =
            (runs[i].start + runs[i].length / 2.0f - runs[i - 1].start - runs[i - 1].length / 2.0f) / s;
        if (interior && std::fabs(step - kStripe) > tolerance)
            faults.push_back(where("scallop", runs[i], s, left) + " is " + std::to_string(step) +
                             " units from the one before (a scallop hangs every 20)");
    }
}

}  // namespace

AwningReading readAwning(const AwningFrame& frame, const AwningPlace& place) {
    AwningReading out;
    const float s = place.scale;
    const int stripeY = int(std::floor(place.top + kStripeRow * s));
    const int scallopY = int(std::floor(place.top + kScallopRow * s));
    const int x0 = std::max(0, int(std::floor(place.left)));
    const int x1 = std::min(frame.width, int(std::ceil(place.right)));
    if (stripeY < 0 || scallopY >= frame.height || x1 - x0 < int(4 * kStripe * s)) return out;
    Row stripes = readRow(frame, stripeY, x0, x1);
    Row scallops = readRow(frame, scallopY, x0, x1);
    // Mostly in the awning's colours, pink and cream stripes among them;
    // else something covers it (a popup's veil darkens all to the outline's
    // colour).
    const int most = stripes.total * 9 / 10, some = stripes.total / 5;
    if (stripes.near < most || scallops.near < scallops.total * 9 / 10 || stripes.nearTone[kPink] < some ||
        stripes.nearTone[kCream] < some)
        return out;
    out.seen = true;
    dropEdges(stripes, s);
    dropEdges(scallops, s);
    const float tolerance = 1 + 1.5f / s;

    // The ends' outlines (4 units) cross the stripe row: the outer and the
    // inner side of each end. The fabric shows between the inner ones.
    std::vector<const Run*> outlines;
    for (const Run& r : stripes.runs)
        if (r.tone == kDark && r.length >= 2 * s) outlines.push_back(&r);
    if (outlines.size() < 4) {
        out.faults.push_back("stripe row: the outlines of the two ends are not found (" +
                             std::to_string(outlines.size()) + " dark runs)");
        return out;
    }
    // The stretches of fabric between the ends that nothing covers.
    std::vector<Stretch> stretches{{outlines[1]->start + outlines[1]->length, outlines[outlines.size() - 2]->start}};
    for (const auto& [c0, c1] : place.covered) {
        const int from = int(std::floor(c0)), to = int(std::ceil(c1));
        std::vector<Stretch> left;
        for (const Stretch& st : stretches) {
            if (from > st.from)
                left.push_back({st.from, std::min(st.to, from), st.coveredFrom, from < st.to || st.coveredTo});
            if (to < st.to) left.push_back({std::max(st.from, to), st.to, to > st.from || st.coveredFrom, st.coveredTo});
        }
        stretches.clear();
        for (const Stretch& st : left)
            if (st.to > st.from) stretches.push_back(st);
    }
    int stripesSeen = 0, scallopsSeen = 0;
    for (const Stretch& stretch : stretches) {
        const int a = stretch.from, b = stretch.to;
        // Too short a stretch shows no stripe whole.
        if (b - a < 3 * kStripe * s) continue;
        const std::vector<Run> side = coloursIn(stripes, a, b, 1);
        const std::vector<Run> hanging = coloursIn(scallops, a, b, 3 * s);
        stripesSeen += int(side.size());
        scallopsSeen += int(hanging.size());
        checkStripes(side, stretch, s, tolerance, place.left, out.faults);
        checkScallops(hanging, s, tolerance, place.left, out.faults);
    }
    if (stripesSeen < 3 || scallopsSeen < 3)
        out.faults.push_back("fewer than three stripes or scallops between the ends (" +
                             std::to_string(stripesSeen) + ", " + std::to_string(scallopsSeen) + ")");
    return out;
}

}  // namespace lfart
