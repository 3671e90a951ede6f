#pragma once
// The play settings of one box: level speed and its growth, content
// chances, lanes and their sway, spawn limits, wall scrolling and fever
// time. Built from the configuration document by MapParser at every game
// load and kept by the game state until the next load.

#include <string>

#include "ios/LNumber.h"
#include "ios/LObject.h"

// The range each box setting must lie in for the game to load it. The
// bounds come from what the play field can show (a 640 x 960 field whose
// bubbles, 100 units in radius, rise 200 units a second at speed 1) and
// stay several times beyond the shipped configuration, so that tuning has
// room: a setting outside is a mistake or an attack, not a choice.
namespace BoxRanges {
struct Range {
    double low, high;
    bool holds(double v) const { return v >= low && v <= high; }
};
// Level and fever speeds: at 10 a bubble still crosses the field in about
// half a second (30 frames) and can be touched; below 0.1 it takes more
// than 50 s and the run stands still.
inline constexpr Range kSpeed{0.1, 10};
// Seconds before the level speed changes, and seconds per unit of change
// (0: the end speed at once).
inline constexpr Range kStartTime{0, 600};
inline constexpr Range kAccelTime{0, 3600};
// Wall scroll factors against the rising bubbles.
inline constexpr Range kTileSpeed{0, 5};
// A lane's centre lies on the field (fractions of its width); its sway
// reaches at most half the width to either side.
inline constexpr Range kLanePosition{0, 1};
inline constexpr Range kLaneSway{0, 0.5};
inline constexpr Range kLaneDirection{-4, 4};
inline constexpr Range kLaneFrequency{-10, 10};
// Bubbles on the field at once (about 20 fill it) and seconds between two
// spawns (at least three frames).
inline constexpr Range kMaxBubbles{1, 64};
inline constexpr Range kAppearanceInterval{0.05, 30};
// Fever time: delays and duration in seconds, the pops that start it (0:
// never) and the factor applied to that count after each fever time.
inline constexpr Range kFeverDelay{0, 60};
inline constexpr Range kFeverDuration{0, 120};
inline constexpr Range kFeverRequirement{0, 10000};
inline constexpr Range kFeverCoefficient{0, 10};
// Lanes of a box and entries of a mode's lane list.
inline constexpr int kMaxLanes = 32;
inline constexpr int kMaxLaneListEntries = 256;
}  // namespace BoxRanges

// Level speed over time.
class SpeedParameters : public LObject {
public:
    const char* className() const override { return "SpeedParameters"; }
    // Autoreleased.
    static SpeedParameters* createWithParameters(float startSpeed, float endSpeed, float startTime,
                                                 float accelTimeLength);

    float getStartSpeed() const { return startSpeed_; }
    float getEndSpeed() const { return endSpeed_; }
    // Seconds of play before the speed starts to change.
    float getStartTime() const { return startTime_; }
    // The speed changes by 1 / this value per second.
    float getAccelTimeLength() const { return accelTimeLength_; }

private:
    float startSpeed_;
    float endSpeed_;
    float startTime_;
    float accelTimeLength_;
};

// Chances of each content, as fractions (the configured percentages / 100).
class ElementChances : public LObject {
public:
    const char* className() const override { return "ElementChances"; }
    // Autoreleased; takes whole percentages in this argument order.
    static ElementChances* createWithParameters(int spiders, int empty, int c1, int c2, int c3, int c4, int c5);

    // Candy of kind 0, kind 1 and kind 2 (gold).
    float getC1() const { return c1_; }
    float getC2() const { return c2_; }
    float getC3() const { return c3_; }
    float getSpiders() const { return spiders_; }
    float getEmptyBubbles() const { return empty_; }
    // The least non-zero chance (c4 and c5 included), or 100 when all are 0.
    float getMinPercentNonZero() const;
    // Whether a content bag built from these chances holds anything: one
    // of spiders, empty, c1, c2 or c3 is above 0 (c4 and c5 never fill it).
    bool hasDrawableContent() const;

private:
    float c1_, c2_, c3_, c4_, c5_;
    float spiders_;
    float empty_;
};

// One lane: where it runs and how bubbles sway about it.
class RoadParameters : public LObject {
public:
    const char* className() const override { return "RoadParameters"; }
    // Autoreleased.
    static RoadParameters* createWithParameters(float position, float moveWidth, int direction, float frequency);

    // Fraction of the screen width where the lane runs.
    float getPosition() const { return position_; }
    // Sway amplitude as a fraction of the screen width.
    float getMoveWidth() const { return moveWidth_; }
    int getDirection() const { return direction_; }
    // Radians per unit of phase.
    float getFrequency() const { return frequency_; }

private:
    float position_;
    float moveWidth_;
    int direction_;
    float frequency_;
};

// Fever time: its own chances, lanes, speed and spawning.
class FeverTimeParameters : public LObject {
public:
    static constexpr float kDefaultSpeed = 0.3f;
    static constexpr int kDefaultMaxBubbles = 15;
    static constexpr float kDefaultAppearanceInterval = 1.5f;

    const char* className() const override { return "FeverTimeParameters"; }
    // Autoreleased; keeps the chances.
    static FeverTimeParameters* createWithParameters(ElementChances* chances, int requirement, float coefficient,
                                                     float duration);

    void setStartDelay(float v) { startDelay_ = v; }
    void setEndDelay(float v) { endDelay_ = v; }
    void setSpeed(float v) { speed_ = v; }
    void setMaxBubblesNumber(int v) { maxBubblesNumber_ = v; }
    void setBubbleAppearanceInterval(float v) { bubbleAppearanceInterval_ = v; }
    // Kept; 1-based lane numbers of the box's lanes.
    void setRoadIndexes(LArray<LNumber>* indexes);

    ElementChances* getElementChances() const { return chances_.get(); }
    float getStartDelay() const { return startDelay_; }
    float getEndDelay() const { return endDelay_; }
    // Counted pops that start fever time; 0 means never.
    int getRequirement() const { return requirement_; }
    float getCoefficient() const { return coefficient_; }
    float getDuration() const { return duration_; }
    float getSpeed() const { return speed_; }
    int getMaxBubblesNumber() const { return maxBubblesNumber_; }
    float getBubbleAppearanceInterval() const { return bubbleAppearanceInterval_; }
    // Null when the configuration named none.
    LArray<LNumber>* getRoadIndexes() const { return roadIndexes_.get(); }

private:
    utility::shared<ElementChances> chances_;
    float startDelay_;
    float endDelay_;
    int requirement_;
    float coefficient_;
    float duration_;
    float speed_;
    int maxBubblesNumber_;
    float bubbleAppearanceInterval_;
    utility::shared<LArray<LNumber>> roadIndexes_;
};

class BoxParameters : public LObject {
public:
    static constexpr int kDefaultMaxBubbles = 10;
    static constexpr float kDefaultAppearanceInterval = 1.7f;

    const char* className() const override { return "BoxParameters"; }
    // Autoreleased; keeps speed, chances and roads (null roads give an
    // empty list).
    static BoxParameters* createWithParameters(SpeedParameters* speed, ElementChances* chances,
                                               LArray<RoadParameters>* roads);

    void setFeverTimeParameters(FeverTimeParameters* fever);
    // 1-based lane numbers used outside fever time; kept.
    void setRoadIndexes(LArray<LNumber>* indexes);
    void setTraceRoads(bool v) { traceRoads_ = v; }
    void setMaxBubblesNumber(int v) { maxBubblesNumber_ = v; }
    void setBubbleAppearanceInterval(float v) { bubbleAppearanceInterval_ = v; }
    void setLeftTileSpeed(float v) { leftTileSpeed_ = v; }
    void setRightTileSpeed(float v) { rightTileSpeed_ = v; }

    SpeedParameters* getSpeedParameters() const { return speed_.get(); }
    ElementChances* getElementChances() const { return chances_.get(); }
    // Null when the configuration has no fever time for the box.
    FeverTimeParameters* getFeverTimeParameters() const { return fever_.get(); }
    LArray<RoadParameters>* getRoads() const { return roads_.get(); }
    LArray<LNumber>* getRoadIndexes() const { return roadIndexes_.get(); }
    bool getTraceRoads() const { return traceRoads_; }
    int getMaxBubblesNumber() const { return maxBubblesNumber_; }
    float getBubbleAppearanceInterval() const { return bubbleAppearanceInterval_; }
    float getLeftTileSpeed() const { return leftTileSpeed_; }
    float getRightTileSpeed() const { return rightTileSpeed_; }

    // New autoreleased lists of the lanes used outside and during fever
    // time: for each 1-based number of the mode's list, in order, the lane
    // at that position (a repeated number repeats the lane). Numbers that
    // name no lane are skipped, so every entry is a lane.
    LArray<RoadParameters>* getRoadsBase() const;
    LArray<RoadParameters>* getRoadsFever() const;

    // Whether a run can be played with these parameters: fever parameters
    // present, at least one lane and chances that give content in both
    // modes (fever time needs them even with requirement 0: a revived run
    // continues with fever time).
    bool isPlayable() const;
    // The first setting outside its range (BoxRanges), described for a log
    // line ("startspeed 1e+06 is outside 0.1 to 10"); empty when every
    // setting lies within. Chances are bounded to 0..100 % by the reader.
    std::string outOfRange() const;

private:
    LArray<RoadParameters>* roadsFor(LArray<LNumber>* indexes) const;

    utility::shared<SpeedParameters> speed_;
    utility::shared<ElementChances> chances_;
    utility::shared<FeverTimeParameters> fever_;
    utility::shared<LArray<RoadParameters>> roads_;
    bool traceRoads_;
    int maxBubblesNumber_;
    float bubbleAppearanceInterval_;
    utility::shared<LArray<LNumber>> roadIndexes_;
    float leftTileSpeed_;
    float rightTileSpeed_;
};
