/*
 * Builds a BoxParameters object from one box element of a configuration XML document, bounding the
 * values it reads, and chooses which document a game's box comes from. parseMap finds the box
 * under "boxes" and reads its speeds. It then builds the chances, the lanes, the optional lane
 * lists and the fever settings through the other members. Lane numbers are filtered only after the
 * lanes are parsed, because the filter needs the lane count. boxParametersForGame tries the
 * configuration in use, then the bundle's document, then an embedded document, and logs each
 * fallback to stderr.
 */
#include "classes/BoxParameters/MapParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Allocated with new and never released, so every TAG_ constant lives for the whole process and
// can be used anywhere without taking ownership.
LString* makeTag(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

// The direct child with that tag, or null.
XMLNode* child(XMLNode* node, LString* tag) {
    // A null parent gives null, so a lookup under a missing element simply finds nothing and
    // callers need no check of their own.
    if (!node) return nullptr;
    return node->findChildWithTagNameRecursively(tag, false);
}

// An element's text; an element without text reads as empty.
int textInt(XMLNode* element) { return (element && element->text) ? element->text->intValue() : 0; }

// Settings are bounded to +-1e6 (a text too large for a float reads as the
// largest float): speeds, sways and positions made from larger ones would
// overflow on the field and turn positions into NaN.
constexpr float kLargestSetting = 1e6f;

float textFloat(XMLNode* element) {
    float v = (element && element->text) ? element->text->floatValue() : 0.0f;
    // NaN and infinities have to be caught here, since std::clamp compares and would hand NaN
    // straight back. A text of "1e9" reads as 1e6, and one too large for a float reads as the
    // largest float and then clamps to 1e6.
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, -kLargestSetting, kLargestSetting);
}

// The fallback applies only when the element is absent. An element that is present but has no text
// reads as 0, so an empty "direction" gives 0 rather than the fallback 1.
int readInt(XMLNode* node, LString* tag, int fallback) {
    XMLNode* e = child(node, tag);
    return e ? textInt(e) : fallback;
}

float readFloat(XMLNode* node, LString* tag, float fallback) {
    XMLNode* e = child(node, tag);
    return e ? textFloat(e) : fallback;
}

// The lane numbers that name one of the box's laneCount lanes (1-based),
// in order; the others are dropped, so that a lane list never points past
// the lanes. Null stays null.
LArray<LNumber>* lanesWithin(LArray<LNumber>* numbers, int laneCount) {
    if (!numbers) return nullptr;
    // A fresh array is returned even when every number is dropped, so an empty list is not null,
    // but a failed create gives null.
    LArray<LNumber>* kept = LArray<LNumber>::create();
    if (!kept) return nullptr;
    for (int i = 0; i < numbers->count(); ++i) {
        LNumber* n = numbers->objectAtIndex(i);
        if (!n) continue;
        // The value is read as 64 bits, so a huge number is compared whole and not wrapped into
        // range. With 3 lanes, "0,2,7" keeps only 2 and logs 0 and 7.
        long long lane = n->int64Value();
        if (lane >= 1 && lane <= laneCount) {
            kept->addObject(n);
        } else {
            std::fprintf(stderr, "Box configuration: lane number %lld names none of the %d lanes; dropped\n", lane,
                         laneCount);
        }
    }
    return kept;
}

// A chance in whole percent. Outside 0..100 the content bag built from it
// would be negative or grow without bound.
int readPercent(XMLNode* node, LString* tag) { return std::clamp(readInt(node, tag, 0), 0, 100); }

}  // namespace

// These are created during static initialisation of this file, and the parse functions only read
// them afterwards.
LString* const TAG_BOXES = makeTag("boxes");
LString* const TAG_START_SPEED = makeTag("startspeed");
LString* const TAG_END_SPEED = makeTag("endspeed");
LString* const TAG_START_TIME_SPEED = makeTag("starttimespeed");
LString* const TAG_TIME_SPEED = makeTag("timespeed");
LString* const TAG_LEFT_TILE_SPEED = makeTag("leftTileSpeed");
LString* const TAG_RIGHT_TILE_SPEED = makeTag("rightTileSpeed");
LString* const TAG_C1_CHANCE = makeTag("c1chance");
LString* const TAG_C2_CHANCE = makeTag("c2chance");
LString* const TAG_C3_CHANCE = makeTag("c3chance");
LString* const TAG_C4_CHANCE = makeTag("c4chance");
LString* const TAG_C5_CHANCE = makeTag("c5chance");
LString* const TAG_SPIDERS = makeTag("spiders");
LString* const TAG_EMPTY_BUBBLES = makeTag("emptyb");
LString* const TAG_ROADS = makeTag("roads");
LString* const TAG_POSITION = makeTag("position");
LString* const TAG_MOVE_WIDTH = makeTag("moveWidth");
LString* const TAG_DIRECTION = makeTag("direction");
LString* const TAG_FREQUENCY = makeTag("frequency");
LString* const TAG_STANDARD_MODE_ROADS = makeTag("standardModeRoads");
LString* const TAG_TRACE_ROADS = makeTag("traceRoads");
LString* const TAG_MAX_BUBBLES_NUMBER = makeTag("maxBubblesNumber");
LString* const TAG_BUBBLE_APPEARANCE_INTERVAL = makeTag("bubbleAppearanceInterval");
LString* const TAG_FEVER_TIME = makeTag("feverTime");
LString* const TAG_START_DELAY = makeTag("startDelay");
LString* const TAG_END_DELAY = makeTag("endDelay");
LString* const TAG_REQUIREMENT = makeTag("requirement");
LString* const TAG_COEFFICIENT = makeTag("coefficient");
LString* const TAG_DURATION = makeTag("duration");
LString* const TAG_SPEED = makeTag("speed");

MapParser* MapParser::create() {
    MapParser* p = new MapParser;
    p->autorelease();
    return p;
}

// Box i is child i of "boxes" whatever its tag. A null from safeObjectAtIndex, or a missing
// "boxes" element or root, ends the parse with null.
BoxParameters* MapParser::parseMap(XMLNode* root, int boxIndex) {
    XMLNode* boxes = child(root, TAG_BOXES);
    if (!boxes || !boxes->children()) return nullptr;
    XMLNode* box = boxes->children()->safeObjectAtIndex(boxIndex);
    if (!box) return nullptr;

    // Each of the four speed settings reads 0 when its element is absent.
    SpeedParameters* speed = SpeedParameters::createWithParameters(
        readFloat(box, TAG_START_SPEED, 0), readFloat(box, TAG_END_SPEED, 0),
        readFloat(box, TAG_START_TIME_SPEED, 0), readFloat(box, TAG_TIME_SPEED, 0));
    float leftTileSpeed = readFloat(box, TAG_LEFT_TILE_SPEED, 0);
    float rightTileSpeed = readFloat(box, TAG_RIGHT_TILE_SPEED, 0);

    BoxParameters* params = BoxParameters::createWithParameters(speed, parseElementChances(box), parseRoads(box));
    params->setLeftTileSpeed(leftTileSpeed);
    params->setRightTileSpeed(rightTileSpeed);

    // The count comes from the lanes just parsed, and the two lane lists are checked against it.
    // With no "roads" element the count is 0, so every lane number in both lists is dropped.
    const int laneCount = params->getRoads() ? params->getRoads()->count() : 0;
    // The setter runs only when the element exists. Otherwise BoxParameters keeps whatever road
    // indexes it was created with.
    if (XMLNode* e = child(box, TAG_STANDARD_MODE_ROADS))
        params->setRoadIndexes(lanesWithin(parseRoadIndexes(e), laneCount));
    // The flag is true only when the element has text and that text reads as true; an empty
    // element sets it to false.
    if (XMLNode* e = child(box, TAG_TRACE_ROADS)) params->setTraceRoads(e->text && e->text->boolValue());
    if (XMLNode* e = child(box, TAG_MAX_BUBBLES_NUMBER)) params->setMaxBubblesNumber(textInt(e));
    if (XMLNode* e = child(box, TAG_BUBBLE_APPEARANCE_INTERVAL))
        params->setBubbleAppearanceInterval(textFloat(e));
    if (XMLNode* e = child(box, TAG_FEVER_TIME)) {
        FeverTimeParameters* fever = parseFeverTime(e);
        // parseFeverTime does not know the lane count, so its lane list is filtered here. If it
        // has no list, lanesWithin passes the null through unchanged.
        fever->setRoadIndexes(lanesWithin(fever->getRoadIndexes(), laneCount));
        params->setFeverTimeParameters(fever);
    }
    return params;
}

namespace {

// The box the game plays when neither the configuration in use nor the
// bundle's file gives a playable one: the settings of the gentlest box.
const char kBuiltInConfig[] = R"(<config><boxes><box>
  <startspeed>0.9</startspeed><endspeed>1.8</endspeed>
  <starttimespeed>10</starttimespeed><timespeed>90</timespeed>
  <leftTileSpeed>0.6</leftTileSpeed><rightTileSpeed>0.8</rightTileSpeed>
  <c1chance>30</c1chance><c2chance>20</c2chance><c3chance>4</c3chance>
  <spiders>8</spiders><emptyb>10</emptyb>
  <roads>
    <road><position>0.2</position><moveWidth>0.07</moveWidth><direction>1</direction><frequency>1.2</frequency></road>
    <road><position>0.5</position><moveWidth>0.08</moveWidth><direction>-1</direction><frequency>1.0</frequency></road>
    <road><position>0.8</position><moveWidth>0.07</moveWidth><direction>1</direction><frequency>1.3</frequency></road>
  </roads>
  <standardModeRoads>1,2,3</standardModeRoads>
  <maxBubblesNumber>14</maxBubblesNumber><bubbleAppearanceInterval>0.7</bubbleAppearanceInterval>
  <feverTime>
    <startDelay>1</startDelay><endDelay>1.5</endDelay>
    <requirement>18</requirement><coefficient>1.5</coefficient><duration>8</duration>
    <c1chance>40</c1chance><c2chance>30</c2chance><c3chance>10</c3chance>
    <roads>1,2,3</roads><speed>0.6</speed>
    <maxBubblesNumber>16</maxBubblesNumber><bubbleAppearanceInterval>0.5</bubbleAppearanceInterval>
  </feverTime>
</box></boxes></config>)";

// The parameters when a run can be played with them and every setting
// lies in its range, else null (an out-of-range setting is logged).
BoxParameters* loadableOrNull(BoxParameters* p, const char* source, int boxIndex) {
    // Playability is checked before ranges. A non-empty problem text means some setting is out of
    // range, and it is logged with its box index and source.
    if (!p || !p->isPlayable()) return nullptr;
    const std::string problem = p->outOfRange();
    if (problem.empty()) return p;
    std::fprintf(stderr, "Box configuration: box %d of %s: %s\n", boxIndex, source, problem.c_str());
    return nullptr;
}

}  // namespace

BoxParameters* MapParser::builtInBoxParameters() {
    XMLDocument* doc = XMLDocument::create();
    // The size excludes the literal's terminating NUL. If the parse fails, the caller receives
    // null.
    if (!doc || !doc->parseBytes(kBuiltInConfig, sizeof(kBuiltInConfig) - 1)) return nullptr;
    return create()->parseMap(doc->root(), 0);
}

// Each attempt uses its own autoreleased parser. A null config or bundledConfig yields null from
// parseMap and falls through to the next source. The built-in result is returned without passing
// through loadableOrNull.
BoxParameters* MapParser::boxParametersForGame(XMLNode* config, int boxIndex, XMLNode* bundledConfig) {
    if (BoxParameters* p = loadableOrNull(create()->parseMap(config, boxIndex), "the configuration in use", boxIndex))
        return p;
    std::fprintf(stderr, "Box configuration: box %d of the configuration in use cannot be played (boxes, lanes, "
                         "contents or fever time missing, or a setting out of range); the bundle's file is used\n",
                 boxIndex);
    if (BoxParameters* p = loadableOrNull(create()->parseMap(bundledConfig, boxIndex), "the bundle", boxIndex))
        return p;
    std::fprintf(stderr, "Box configuration: the bundle's file has no playable box %d either; built-in settings "
                         "are used\n", boxIndex);
    return builtInBoxParameters();
}

ElementChances* MapParser::parseElementChances(XMLNode* node) {
    // The arguments go in the order spiders, empty bubbles, then c1 to c5. Each is bounded to
    // 0..100 and reads 0 when missing.
    return ElementChances::createWithParameters(
        readPercent(node, TAG_SPIDERS), readPercent(node, TAG_EMPTY_BUBBLES), readPercent(node, TAG_C1_CHANCE),
        readPercent(node, TAG_C2_CHANCE), readPercent(node, TAG_C3_CHANCE), readPercent(node, TAG_C4_CHANCE),
        readPercent(node, TAG_C5_CHANCE));
}

LArray<RoadParameters>* MapParser::parseRoads(XMLNode* box) {
    LArray<RoadParameters>* roads = LArray<RoadParameters>::create();
    XMLNode* list = child(box, TAG_ROADS);
    // With no "roads" element, or one without children, the empty array is returned. The result is
    // null only if creating the array failed.
    if (!roads || !list || !list->children()) return roads;
    LArray<XMLNode>* lanes = list->children();
    for (int i = 0; i < lanes->count(); ++i) {
        XMLNode* lane = lanes->objectAtIndex(i);
        // A null child is skipped, so lane number k names the k-th lane actually added, not the
        // k-th child.
        if (!lane) continue;
        // Direction defaults to 1 when absent; position, move width and frequency default to 0.
        roads->addObject(RoadParameters::createWithParameters(
            readFloat(lane, TAG_POSITION, 0), readFloat(lane, TAG_MOVE_WIDTH, 0), readInt(lane, TAG_DIRECTION, 1),
            readFloat(lane, TAG_FREQUENCY, 0)));
    }
    return roads;
}

LArray<LNumber>* MapParser::parseRoadIndexes(XMLNode* element) {
    LArray<LNumber>* indexes = LArray<LNumber>::create();
    // A missing element or text gives an empty array, not null.
    if (!indexes || !element || !element->text) return indexes;
    LString* comma = LString::createWithUtf8(",");
    LArray<LString>* parts = element->text->componentsSeparatedByString(comma);
    if (!parts) return indexes;
    for (int i = 0; i < parts->count(); ++i) {
        LString* part = parts->objectAtIndex(i);
        // A null part becomes 0, a number that lanesWithin later drops because lanes are 1-based.
        indexes->addObject(LNumber::numberWithInt(part ? part->intValue() : 0));
    }
    return indexes;
}

FeverTimeParameters* MapParser::parseFeverTime(XMLNode* node) {
    // The fever chances go through parseElementChances, so they get the same 0..100 bound as the
    // box's. Requirement, coefficient and duration read 0 when absent.
    FeverTimeParameters* fever = FeverTimeParameters::createWithParameters(
        parseElementChances(node), readInt(node, TAG_REQUIREMENT, 0), readFloat(node, TAG_COEFFICIENT, 0),
        readFloat(node, TAG_DURATION, 0));
    fever->setStartDelay(readFloat(node, TAG_START_DELAY, 0));
    fever->setEndDelay(readFloat(node, TAG_END_DELAY, 0));
    // Here "roads" is a comma list of lane numbers, not lane elements. The numbers stay unchecked
    // until parseMap filters them against the box's lanes.
    if (XMLNode* e = child(node, TAG_ROADS)) fever->setRoadIndexes(parseRoadIndexes(e));
    // Speed, the bubble limit and the appearance interval are set only when their elements exist;
    // otherwise the fever object keeps the values it was created with.
    if (XMLNode* e = child(node, TAG_SPEED)) fever->setSpeed(textFloat(e));
    if (XMLNode* e = child(node, TAG_MAX_BUBBLES_NUMBER)) fever->setMaxBubblesNumber(textInt(e));
    if (XMLNode* e = child(node, TAG_BUBBLE_APPEARANCE_INTERVAL))
        fever->setBubbleAppearanceInterval(textFloat(e));
    return fever;
}
