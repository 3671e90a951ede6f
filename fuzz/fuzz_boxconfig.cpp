// The box configuration comes from a download: whatever document arrives,
// reading a box must not fault, chances must stay fractions of 0..1, and
// the lane lists of both modes must hold only lanes of the box.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "classes/BoxParameters/MapParser.h"
#include "ios/XMLDocument.h"

namespace {

// Aborts when the chance set is missing or any of its five fractions lies outside 0..1; a NaN also
// fails the negated comparison and aborts.
void checkChances(ElementChances* c) {
    if (!c) std::abort();
    const float values[] = {c->getSpiders(), c->getEmptyBubbles(), c->getC1(), c->getC2(), c->getC3()};
    for (float v : values)
        if (!(v >= 0.0f && v <= 1.0f)) std::abort();
    // The minimum nonzero percent must be positive and either at most 1 or exactly 100.
    float m = c->getMinPercentNonZero();
    if (!(m > 0.0f && (m <= 1.0f || m == 100.0f))) std::abort();
}

// Each lane must be non-null and found in the box's own road list by indexOfObject.
void checkLanes(BoxParameters* p, LArray<RoadParameters>* lanes, LArray<LNumber>* indexes) {
    if (!lanes) std::abort();
    // A null index list counts as zero, so any lane without indexes aborts; for example, 3 lanes
    // with 2 indexes aborts.
    if (lanes->count() > (indexes ? indexes->count() : 0)) std::abort();
    for (int i = 0; i < lanes->count(); ++i) {
        RoadParameters* r = lanes->objectAtIndex(i);
        if (!r || p->getRoads()->indexOfObject(r) < 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XMLDocument* doc = XMLDocument::create();
    if (doc && doc->parseBytes(reinterpret_cast<const char*>(data), size)) {
        MapParser* parser = MapParser::create();
        // Box -1 is probed as well as boxes 0..3, and any box returned for it aborts below.
        for (int box = -1; box < 4; ++box) {
            BoxParameters* p = parser->parseMap(doc->root(), box);
            if (!p) continue;
            // An accepted box must carry speed parameters and a road list.
            if (box < 0 || !p->getSpeedParameters() || !p->getRoads()) std::abort();
            checkChances(p->getElementChances());
            checkLanes(p, p->getRoadsBase(), p->getRoadIndexes());
            FeverTimeParameters* fever = p->getFeverTimeParameters();
            if (fever) {
                checkChances(fever->getElementChances());
                checkLanes(p, p->getRoadsFever(), fever->getRoadIndexes());
            } else if (p->getRoadsFever()->count() != 0) {
                std::abort();
            }
            (void)p->isPlayable();
            (void)p->outOfRange();
        }
    }
    // Drains the autorelease pool once per input, whether or not the document parsed.
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
