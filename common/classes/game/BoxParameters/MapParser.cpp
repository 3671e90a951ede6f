/*
 * Turns one box of a level XML tree into BoxParameters: speeds, tile speeds, element chances and
 * lanes, plus optional road index lists, bubble limits, a trace flag and fever-time settings. The
 * tag strings are made once, at static initialisation. Small helpers read an element's text as a
 * number, giving a fallback when the tag is missing and 0 when the element has no text. parseMap
 * drives the rest, and parseFeverTime reuses parseElementChances and parseRoadIndexes on the fever
 * node.
 */
#include "classes/game/BoxParameters/MapParser.h"

#include <algorithm>

namespace {

LString* makeTag(const char* text) {
    // Allocated with new and never released, so each tag stays valid for the global constants
    // below.
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

// The direct child with that tag, or null.
XMLNode* child(XMLNode* node, LString* tag) {
    if (!node) return nullptr;
    return node->findChildWithTagNameRecursively(tag, false);
}

// An element's text; an element without text reads as empty.
int textInt(XMLNode* element) { return (element && element->text) ? element->text->intValue() : 0; }

float textFloat(XMLNode* element) { return (element && element->text) ? element->text->floatValue() : 0.0f; }

// A missing tag gives the fallback and a tag without text gives 0. For example, readInt(lane,
// TAG_DIRECTION, 1) returns 1 when there is no direction element but 0 for an empty one.
int readInt(XMLNode* node, LString* tag, int fallback) {
    XMLNode* e = child(node, tag);
    return e ? textInt(e) : fallback;
}

float readFloat(XMLNode* node, LString* tag, float fallback) {
    XMLNode* e = child(node, tag);
    return e ? textFloat(e) : fallback;
}

// A chance in whole percent. Outside 0..100 the content bag built from it
// would be negative or grow without bound.
int readPercent(XMLNode* node, LString* tag) { return std::clamp(readInt(node, tag, 0), 0, 100); }

}  // namespace

// Namespace-scope constants built during static initialisation, each naming one element tag.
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

BoxParameters* MapParser::parseMap(XMLNode* root, int boxIndex) {
    XMLNode* boxes = child(root, TAG_BOXES);
    // A missing boxes element, or one with no children, leaves no box to read.
    if (!boxes || !boxes->children()) return nullptr;
    // boxIndex picks the box by its position among the children of boxes, whatever their tag.
    XMLNode* box = boxes->children()->safeObjectAtIndex(boxIndex);
    if (!box) return nullptr;

    // Each speed value is 0 when its tag is missing.
    SpeedParameters* speed = SpeedParameters::createWithParameters(
        readFloat(box, TAG_START_SPEED, 0), readFloat(box, TAG_END_SPEED, 0),
        readFloat(box, TAG_START_TIME_SPEED, 0), readFloat(box, TAG_TIME_SPEED, 0));
    float leftTileSpeed = readFloat(box, TAG_LEFT_TILE_SPEED, 0);
    float rightTileSpeed = readFloat(box, TAG_RIGHT_TILE_SPEED, 0);

    BoxParameters* params = BoxParameters::createWithParameters(speed, parseElementChances(box), parseRoads(box));
    params->setLeftTileSpeed(leftTileSpeed);
    params->setRightTileSpeed(rightTileSpeed);

    // The optional sections are set only when their tag is present, so BoxParameters keeps its own
    // values otherwise; a traceRoads element without text counts as false.
    if (XMLNode* e = child(box, TAG_STANDARD_MODE_ROADS)) params->setRoadIndexes(parseRoadIndexes(e));
    if (XMLNode* e = child(box, TAG_TRACE_ROADS)) params->setTraceRoads(e->text && e->text->boolValue());
    if (XMLNode* e = child(box, TAG_MAX_BUBBLES_NUMBER)) params->setMaxBubblesNumber(textInt(e));
    if (XMLNode* e = child(box, TAG_BUBBLE_APPEARANCE_INTERVAL))
        params->setBubbleAppearanceInterval(textFloat(e));
    if (XMLNode* e = child(box, TAG_FEVER_TIME)) params->setFeverTimeParameters(parseFeverTime(e));
    return params;
}

ElementChances* MapParser::parseElementChances(XMLNode* node) {
    // The arguments go in this order: spiders, empty bubbles, then c1 to c5. For example, a
    // c3chance of 150 arrives as 100 and a missing one as 0.
    return ElementChances::createWithParameters(
        readPercent(node, TAG_SPIDERS), readPercent(node, TAG_EMPTY_BUBBLES), readPercent(node, TAG_C1_CHANCE),
        readPercent(node, TAG_C2_CHANCE), readPercent(node, TAG_C3_CHANCE), readPercent(node, TAG_C4_CHANCE),
        readPercent(node, TAG_C5_CHANCE));
}

LArray<RoadParameters>* MapParser::parseRoads(XMLNode* box) {
    LArray<RoadParameters>* roads = LArray<RoadParameters>::create();
    XMLNode* list = child(box, TAG_ROADS);
    // Without a roads list the empty array comes back rather than null.
    if (!roads || !list || !list->children()) return roads;
    LArray<XMLNode>* lanes = list->children();
    // Every child of roads is one lane, whatever its tag; a missing direction defaults to 1 and
    // the other fields to 0.
    for (int i = 0; i < lanes->count(); ++i) {
        XMLNode* lane = lanes->objectAtIndex(i);
        if (!lane) continue;
        roads->addObject(RoadParameters::createWithParameters(
            readFloat(lane, TAG_POSITION, 0), readFloat(lane, TAG_MOVE_WIDTH, 0), readInt(lane, TAG_DIRECTION, 1),
            readFloat(lane, TAG_FREQUENCY, 0)));
    }
    return roads;
}

LArray<LNumber>* MapParser::parseRoadIndexes(XMLNode* element) {
    LArray<LNumber>* indexes = LArray<LNumber>::create();
    if (!indexes || !element || !element->text) return indexes;
    LString* comma = LString::createWithUtf8(",");
    // Example: the text "0,2,3" gives the numbers 0, 2 and 3 in that order.
    LArray<LString>* parts = element->text->componentsSeparatedByString(comma);
    if (!parts) return indexes;
    for (int i = 0; i < parts->count(); ++i) {
        LString* part = parts->objectAtIndex(i);
        // A null piece becomes 0, so the later indexes keep their positions.
        indexes->addObject(LNumber::numberWithInt(part ? part->intValue() : 0));
    }
    return indexes;
}

FeverTimeParameters* MapParser::parseFeverTime(XMLNode* node) {
    // The fever node carries its own chance tags, read the same way and clamped to 0..100, along
    // with requirement, coefficient and duration, which default to 0.
    FeverTimeParameters* fever = FeverTimeParameters::createWithParameters(
        parseElementChances(node), readInt(node, TAG_REQUIREMENT, 0), readFloat(node, TAG_COEFFICIENT, 0),
        readFloat(node, TAG_DURATION, 0));
    fever->setStartDelay(readFloat(node, TAG_START_DELAY, 0));
    fever->setEndDelay(readFloat(node, TAG_END_DELAY, 0));
    // Inside fever time, roads holds a comma list of indexes, not lane elements as in the box.
    if (XMLNode* e = child(node, TAG_ROADS)) fever->setRoadIndexes(parseRoadIndexes(e));
    if (XMLNode* e = child(node, TAG_SPEED)) fever->setSpeed(textFloat(e));
    if (XMLNode* e = child(node, TAG_MAX_BUBBLES_NUMBER)) fever->setMaxBubblesNumber(textInt(e));
    if (XMLNode* e = child(node, TAG_BUBBLE_APPEARANCE_INTERVAL))
        fever->setBubbleAppearanceInterval(textFloat(e));
    return fever;
}
