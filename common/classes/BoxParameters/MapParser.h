#pragma once
// Reads the play settings of one box from the configuration document.
//
// The document's root holds "boxes", whose child elements (any tag name, in
// document order) are the boxes: box i is child number i. Values are the
// texts of direct child elements; a missing element gives the default of
// its setting. The document may come from a download, so the reader never
// trusts it: a missing "boxes" or box gives null, a text that is not a
// finite number reads as 0, chances are bounded to 0..100 % and lane
// numbers outside the box's lanes are dropped.

#include "classes/BoxParameters/BoxParameters.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"

// Element names of the box node, made at program start.
extern LString* const TAG_BOXES;
extern LString* const TAG_START_SPEED;
extern LString* const TAG_END_SPEED;
extern LString* const TAG_START_TIME_SPEED;
extern LString* const TAG_TIME_SPEED;
extern LString* const TAG_LEFT_TILE_SPEED;
extern LString* const TAG_RIGHT_TILE_SPEED;
extern LString* const TAG_C1_CHANCE;
extern LString* const TAG_C2_CHANCE;
extern LString* const TAG_C3_CHANCE;
extern LString* const TAG_C4_CHANCE;
extern LString* const TAG_C5_CHANCE;
extern LString* const TAG_SPIDERS;
extern LString* const TAG_EMPTY_BUBBLES;
// Under a box: the lane elements. Under "feverTime": a comma list of
// 1-based lane numbers.
extern LString* const TAG_ROADS;
extern LString* const TAG_POSITION;
extern LString* const TAG_MOVE_WIDTH;
extern LString* const TAG_DIRECTION;
extern LString* const TAG_FREQUENCY;
extern LString* const TAG_STANDARD_MODE_ROADS;
extern LString* const TAG_TRACE_ROADS;
extern LString* const TAG_MAX_BUBBLES_NUMBER;
extern LString* const TAG_BUBBLE_APPEARANCE_INTERVAL;
extern LString* const TAG_FEVER_TIME;
extern LString* const TAG_START_DELAY;
extern LString* const TAG_END_DELAY;
extern LString* const TAG_REQUIREMENT;
extern LString* const TAG_COEFFICIENT;
extern LString* const TAG_DURATION;
extern LString* const TAG_SPEED;

class MapParser : public LObject {
public:
    const char* className() const override { return "MapParser"; }
    // Autoreleased.
    static MapParser* create();

    // The settings of box number boxIndex (autoreleased), or null when the
    // root, its "boxes" element or that box is missing. Lane numbers that
    // name none of the box's lanes are dropped from both lane lists.
    BoxParameters* parseMap(XMLNode* root, int boxIndex);

    // The settings a game is loaded with, the one check of a box's
    // settings: box boxIndex of the configuration when it is playable
    // (BoxParameters::isPlayable) and every setting lies in its range
    // (BoxRanges), else that box of bundledConfig (the root of the bundle's
    // configuration file, may be null) when it is, else the built-in box.
    // Each fallback is logged. Autoreleased.
    static BoxParameters* boxParametersForGame(XMLNode* config, int boxIndex, XMLNode* bundledConfig);
    // The built-in box: the settings of the gentlest box (autoreleased).
    static BoxParameters* builtInBoxParameters();

    // The seven chances of a box or fever node (autoreleased).
    ElementChances* parseElementChances(XMLNode* node);
    // The lanes of a box node's "roads" element (autoreleased; empty when
    // there is none).
    LArray<RoadParameters>* parseRoads(XMLNode* box);
    // The numbers of a comma list element's text (autoreleased).
    LArray<LNumber>* parseRoadIndexes(XMLNode* element);
    // The fever settings of a "feverTime" node (autoreleased).
    FeverTimeParameters* parseFeverTime(XMLNode* node);
};
