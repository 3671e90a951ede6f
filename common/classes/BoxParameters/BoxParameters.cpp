/*
 * Builds the settings objects of one box and judges a loaded box. Each factory allocates with new,
 * copies its arguments as given without checking them, and marks the object autoreleased before
 * returning it; the fields declared as utility::shared keep the sub-objects they are handed. A
 * BoxParameters ties together speed, chances, fever time, the lanes and two lists of 1-based lane
 * numbers, which roadsFor turns into lane lists for each mode. isPlayable and outOfRange are the
 * two tests a loaded box goes through: the first for missing pieces, the second for values outside
 * BoxRanges.
 */
#include "classes/BoxParameters/BoxParameters.h"

#include <cmath>
#include <cstdio>

namespace {
// Shared last step of every factory below, so each one hands back its new object already
// autoreleased.
template <class T>
T* finishAutoreleased(T* o) {
    o->autorelease();
    return o;
}
}  // namespace

// ---- SpeedParameters ----

SpeedParameters* SpeedParameters::createWithParameters(float startSpeed, float endSpeed, float startTime,
                                                       float accelTimeLength) {
    SpeedParameters* p = new SpeedParameters;
    p->startSpeed_ = startSpeed;
    p->endSpeed_ = endSpeed;
    p->startTime_ = startTime;
    p->accelTimeLength_ = accelTimeLength;
    return finishAutoreleased(p);
}

// ---- ElementChances ----

ElementChances* ElementChances::createWithParameters(int spiders, int empty, int c1, int c2, int c3, int c4,
                                                     int c5) {
    // Each percentage becomes a fraction, so 25 is stored as 0.25f; c4 and c5 are kept here
    // although hasDrawableContent ignores them.
    ElementChances* c = new ElementChances;
    // Single-precision division, as the bag sizes are computed in floats.
    c->spiders_ = float(spiders) / 100.0f;
    c->empty_ = float(empty) / 100.0f;
    c->c1_ = float(c1) / 100.0f;
    c->c2_ = float(c2) / 100.0f;
    c->c3_ = float(c3) / 100.0f;
    c->c4_ = float(c4) / 100.0f;
    c->c5_ = float(c5) / 100.0f;
    return finishAutoreleased(c);
}

float ElementChances::getMinPercentNonZero() const {
    // Starts from spiders when it lies strictly between 0 and 100, otherwise from 100, then takes
    // any smaller positive chance. With spiders 0, empty 0.5 and c1 0.2 the result is 0.2; with
    // every chance 0 it stays 100.
    float m = (spiders_ > 0 && spiders_ < 100) ? spiders_ : 100.0f;
    const float rest[] = {empty_, c1_, c2_, c3_, c4_, c5_};
    for (float v : rest) {
        if (v > 0 && v < m) m = v;
    }
    return m;
}

bool ElementChances::hasDrawableContent() const {
    // c4 and c5 are left out, so chances that only set those two count as empty.
    return spiders_ > 0 || empty_ > 0 || c1_ > 0 || c2_ > 0 || c3_ > 0;
}

// ---- RoadParameters ----

RoadParameters* RoadParameters::createWithParameters(float position, float moveWidth, int direction,
                                                     float frequency) {
    RoadParameters* r = new RoadParameters;
    r->position_ = position;
    r->moveWidth_ = moveWidth;
    r->direction_ = direction;
    r->frequency_ = frequency;
    return finishAutoreleased(r);
}

// ---- FeverTimeParameters ----

FeverTimeParameters* FeverTimeParameters::createWithParameters(ElementChances* chances, int requirement,
                                                               float coefficient, float duration) {
    // Speed, bubble limit and appearance interval start at the fever defaults (0.3, 15, 1.5 s) and
    // keep them unless the setters change them.
    FeverTimeParameters* f = new FeverTimeParameters;
    f->chances_ = chances;
    f->requirement_ = requirement;
    f->coefficient_ = coefficient;
    f->duration_ = duration;
    f->speed_ = kDefaultSpeed;
    f->maxBubblesNumber_ = kDefaultMaxBubbles;
    f->bubbleAppearanceInterval_ = kDefaultAppearanceInterval;
    return finishAutoreleased(f);
}

void FeverTimeParameters::setRoadIndexes(LArray<LNumber>* indexes) { roadIndexes_ = indexes; }

// ---- BoxParameters ----

BoxParameters* BoxParameters::createWithParameters(SpeedParameters* speed, ElementChances* chances,
                                                   LArray<RoadParameters>* roads) {
    // fever_ stays null until setFeverTimeParameters is called, and isPlayable rejects the box
    // while it is.
    BoxParameters* b = new BoxParameters;
    b->speed_ = speed;
    b->chances_ = chances;
    // A null roads list is replaced by a new empty one, so roads_ is never left null by a null
    // argument.
    if (!roads) roads = LArray<RoadParameters>::create();
    b->roads_ = roads;
    b->traceRoads_ = false;
    b->maxBubblesNumber_ = kDefaultMaxBubbles;
    b->bubbleAppearanceInterval_ = kDefaultAppearanceInterval;
    return finishAutoreleased(b);
}

void BoxParameters::setFeverTimeParameters(FeverTimeParameters* fever) { fever_ = fever; }

void BoxParameters::setRoadIndexes(LArray<LNumber>* indexes) { roadIndexes_ = indexes; }

// Builds a fresh list on every call. With three lanes and the numbers [2, 2, 5, 0], the result
// holds lane 2 twice; 5 and 0 name no lane and are dropped. A null number list or lane list gives
// an empty list.
LArray<RoadParameters>* BoxParameters::roadsFor(LArray<LNumber>* indexes) const {
    LArray<RoadParameters>* out = LArray<RoadParameters>::create();
    if (!out || !indexes || !roads_) return out;
    for (int i = 0; i < indexes->count(); ++i) {
        LNumber* n = indexes->objectAtIndex(i);
        if (!n) continue;
        // The configuration counts lanes from 1; a number naming no lane
        // would leave a hole that the spawner could draw.
        long long position = n->int64Value() - 1;
        if (position < 0 || position >= roads_->count()) continue;
        RoadParameters* road = roads_->objectAtIndex(int(position));
        if (road) out->addObject(road);
    }
    return out;
}

LArray<RoadParameters>* BoxParameters::getRoadsBase() const { return roadsFor(roadIndexes_.get()); }

LArray<RoadParameters>* BoxParameters::getRoadsFever() const {
    // A box without fever time passes null and so gets an empty list.
    return roadsFor(fever_ ? fever_->getRoadIndexes() : nullptr);
}

bool BoxParameters::isPlayable() const {
    // Presence is tested first, so every later step dereferences only pointers already known to be
    // non-null.
    if (!speed_ || !chances_ || !fever_ || !fever_->getElementChances()) return false;
    if (!chances_->hasDrawableContent()) return false;
    // Fever time needs lanes and contents even when no count of pops starts
    // it: a revived run always continues with one.
    if (!fever_->getElementChances()->hasDrawableContent()) return false;
    // Each of these calls builds a new list, so it can be called again after the lane numbers
    // change.
    LArray<RoadParameters>* base = getRoadsBase();
    if (!base || base->count() == 0) return false;
    LArray<RoadParameters>* feverRoads = getRoadsFever();
    if (!feverRoads || feverRoads->count() == 0) return false;
    return true;
}

std::string BoxParameters::outOfRange() const {
    // problem stays empty until the first failing check; every later check returns at once, so the
    // report names only the first bad setting, in the order of the checks below.
    std::string problem;
    // Notes the first setting outside its range.
    auto check = [&](const char* name, double value, BoxRanges::Range r) {
        // Non-finite values are reported as well, whatever the range.
        if (!problem.empty() || (std::isfinite(value) && r.holds(value))) return;
        char text[160];
        // snprintf cuts the text to fit the 160-byte buffer.
        std::snprintf(text, sizeof text, "%s %g is outside %g to %g", name, value, r.low, r.high);
        problem = text;
    };
    auto checkCount = [&](const char* name, int count, int most) {
        // A count equal to the limit passes; 33 lanes against kMaxLanes 32 is reported.
        if (!problem.empty() || count <= most) return;
        problem = std::string(name) + " has " + std::to_string(count) + " entries, more than " + std::to_string(most);
    };
    // A missing speed object is skipped here; isPlayable is the test that rejects it.
    if (speed_) {
        check("startspeed", speed_->getStartSpeed(), BoxRanges::kSpeed);
        check("endspeed", speed_->getEndSpeed(), BoxRanges::kSpeed);
        check("starttimespeed", speed_->getStartTime(), BoxRanges::kStartTime);
        check("timespeed", speed_->getAccelTimeLength(), BoxRanges::kAccelTime);
    }
    check("leftTileSpeed", leftTileSpeed_, BoxRanges::kTileSpeed);
    check("rightTileSpeed", rightTileSpeed_, BoxRanges::kTileSpeed);
    check("maxBubblesNumber", maxBubblesNumber_, BoxRanges::kMaxBubbles);
    check("bubbleAppearanceInterval", bubbleAppearanceInterval_, BoxRanges::kAppearanceInterval);
    const int lanes = roads_ ? roads_->count() : 0;
    checkCount("roads", lanes, BoxRanges::kMaxLanes);
    // Null lane entries are skipped, and the loop stops as soon as one lane fails.
    for (int i = 0; i < lanes && problem.empty(); ++i) {
        RoadParameters* r = roads_->objectAtIndex(i);
        if (!r) continue;
        check("lane position", r->getPosition(), BoxRanges::kLanePosition);
        check("lane moveWidth", r->getMoveWidth(), BoxRanges::kLaneSway);
        check("lane direction", r->getDirection(), BoxRanges::kLaneDirection);
        check("lane frequency", r->getFrequency(), BoxRanges::kLaneFrequency);
    }
    // A missing list counts as 0 entries and so always passes.
    checkCount("standardModeRoads", roadIndexes_ ? roadIndexes_->count() : 0, BoxRanges::kMaxLaneListEntries);
    // With no fever time none of its settings is checked.
    if (fever_) {
        check("feverTime startDelay", fever_->getStartDelay(), BoxRanges::kFeverDelay);
        check("feverTime endDelay", fever_->getEndDelay(), BoxRanges::kFeverDelay);
        check("feverTime requirement", fever_->getRequirement(), BoxRanges::kFeverRequirement);
        check("feverTime coefficient", fever_->getCoefficient(), BoxRanges::kFeverCoefficient);
        check("feverTime duration", fever_->getDuration(), BoxRanges::kFeverDuration);
        check("feverTime speed", fever_->getSpeed(), BoxRanges::kSpeed);
        check("feverTime maxBubblesNumber", fever_->getMaxBubblesNumber(), BoxRanges::kMaxBubbles);
        check("feverTime bubbleAppearanceInterval", fever_->getBubbleAppearanceInterval(),
              BoxRanges::kAppearanceInterval);
        LArray<LNumber>* feverLanes = fever_->getRoadIndexes();
        checkCount("feverTime roads", feverLanes ? feverLanes->count() : 0, BoxRanges::kMaxLaneListEntries);
    }
    return problem;
}
