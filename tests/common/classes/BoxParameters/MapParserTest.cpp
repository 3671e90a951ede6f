/*
 * Tests how MapParser turns a configuration document into BoxParameters: which settings it reads,
 * the defaults it gives, how it bounds values, how it resolves lane lists and when a box counts as
 * playable. Most tests build a document with config(), which puts each box under <boxes>, and read
 * one box by its position with parse(). Later tests read the game's own configuration file, and
 * then check the fallback that boxParametersForGame takes from the current document to the
 * bundle's file and then to the built-in box. The fixture drains the autorelease pool after each
 * test, so objects a test gets back live only until that test ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "classes/BoxParameters/MapParser.h"
#include "classes/helpers/ConfigManager.h"
#include "common/support/GameTestSupport.h"
#include "support/TestDirs.h"

using gametest::parseXml;

namespace {

// Every setting of a box given, with lanes numbered 1, 2, 3.
const char kFullBox[] = R"(
  <startspeed>0.8</startspeed><endspeed>2.5</endspeed>
  <starttimespeed>10</starttimespeed><timespeed>40</timespeed>
  <leftTileSpeed>0.5</leftTileSpeed><rightTileSpeed>0.75</rightTileSpeed>
  <c1chance>50</c1chance><c2chance>20</c2chance><c3chance>5</c3chance>
  <c4chance>3</c4chance><c5chance>2</c5chance>
  <spiders>25</spiders><emptyb>0</emptyb>
  <roads>
    <road><position>0.25</position><moveWidth>0.1</moveWidth><direction>-1</direction><frequency>2.5</frequency></road>
    <lane><position>0.5</position><moveWidth>0.05</moveWidth><frequency>1</frequency></lane>
    <x><position>0.75</position></x>
  </roads>
  <standardModeRoads>2,2,1</standardModeRoads>
  <traceRoads>true</traceRoads>
  <maxBubblesNumber>12</maxBubblesNumber>
  <bubbleAppearanceInterval>1.25</bubbleAppearanceInterval>
  <feverTime>
    <startDelay>1.5</startDelay><endDelay>2</endDelay>
    <requirement>30</requirement><coefficient>1.5</coefficient><duration>8</duration>
    <c1chance>60</c1chance><c3chance>40</c3chance><spiders>10</spiders>
    <roads>3,1</roads>
    <speed>0.6</speed><maxBubblesNumber>20</maxBubblesNumber>
    <bubbleAppearanceInterval>0.5</bubbleAppearanceInterval>
  </feverTime>)";

// Builds a whole document whose boxes sit under <boxes> as box0, box1, and so on, with extra
// placed before <boxes>. For example, config({"a","b"}) gives
// "<config><boxes><box0>a</box0><box1>b</box1></boxes></config>".
std::string config(const std::vector<std::string>& boxes, const std::string& extra = "") {
    std::string text = "<config>" + extra + "<boxes>";
    for (size_t i = 0; i < boxes.size(); ++i) {
        std::string tag = "box" + std::to_string(i);
        text += "<" + tag + ">" + boxes[i] + "</" + tag + ">";
    }
    return text + "</boxes></config>";
}

// Uses a fresh parser on each call and returns whatever parseMap gives, which is null when the box
// index names no box.
BoxParameters* parse(const std::string& text, int box = 0) {
    return MapParser::create()->parseMap(parseXml(text), box);
}

class MapParserTest : public ::testing::Test {
protected:
    // The tests never retain what they create, so draining the pool here frees each test's
    // documents, parsers and parameters before the next test runs.
    void TearDown() override { LAutoReleasePool::instance()->performAutorelease(); }
};

// Compares a box with every setting given against one with none, so that each getter is checked
// once for its read value and once for its default.
TEST_F(MapParserTest, EverySettingReadAndEveryDefaultWhenMissing) {
    BoxParameters* full = parse(config({kFullBox}));
    // A box with nothing but an empty fever time: every default.
    BoxParameters* bare = parse(config({"<feverTime/>"}));
    ASSERT_TRUE(full && bare);
    ASSERT_TRUE(full->getFeverTimeParameters() && bare->getFeverTimeParameters());

    using Get = std::function<double(BoxParameters*)>;
    // Captured by copy in the [=] getters below, so the fever getters can share it.
    auto fever = [](BoxParameters* p) { return p->getFeverTimeParameters(); };
    // Each entry pairs a getter with the value expected from kFullBox and the value expected when
    // the element is absent. Chances given in percent read back as fractions, so c1chance 50
    // becomes 0.5.
    struct Field {
        const char* name;
        Get get;
        double given;
        double missing;
    } fields[] = {
        {"startspeed", [](BoxParameters* p) { return p->getSpeedParameters()->getStartSpeed(); }, 0.8, 0},
        {"endspeed", [](BoxParameters* p) { return p->getSpeedParameters()->getEndSpeed(); }, 2.5, 0},
        {"starttimespeed", [](BoxParameters* p) { return p->getSpeedParameters()->getStartTime(); }, 10, 0},
        {"timespeed", [](BoxParameters* p) { return p->getSpeedParameters()->getAccelTimeLength(); }, 40, 0},
        {"leftTileSpeed", [](BoxParameters* p) { return p->getLeftTileSpeed(); }, 0.5, 0},
        {"rightTileSpeed", [](BoxParameters* p) { return p->getRightTileSpeed(); }, 0.75, 0},
        {"c1chance", [](BoxParameters* p) { return p->getElementChances()->getC1(); }, 0.5, 0},
        {"c2chance", [](BoxParameters* p) { return p->getElementChances()->getC2(); }, 0.2, 0},
        {"c3chance", [](BoxParameters* p) { return p->getElementChances()->getC3(); }, 0.05, 0},
        {"spiders", [](BoxParameters* p) { return p->getElementChances()->getSpiders(); }, 0.25, 0},
        {"emptyb", [](BoxParameters* p) { return p->getElementChances()->getEmptyBubbles(); }, 0, 0},
        // c5 (2 %) is the least chance; with none the minimum is 100.
        {"min chance", [](BoxParameters* p) { return p->getElementChances()->getMinPercentNonZero(); }, 0.02, 100},
        {"traceRoads", [](BoxParameters* p) { return double(p->getTraceRoads()); }, 1, 0},
        {"maxBubblesNumber", [](BoxParameters* p) { return p->getMaxBubblesNumber(); }, 12, 10},
        {"bubbleAppearanceInterval", [](BoxParameters* p) { return p->getBubbleAppearanceInterval(); }, 1.25, 1.7},
        {"lanes", [](BoxParameters* p) { return p->getRoads()->count(); }, 3, 0},
        {"fever startDelay", [=](BoxParameters* p) { return fever(p)->getStartDelay(); }, 1.5, 0},
        {"fever endDelay", [=](BoxParameters* p) { return fever(p)->getEndDelay(); }, 2, 0},
        {"fever requirement", [=](BoxParameters* p) { return fever(p)->getRequirement(); }, 30, 0},
        {"fever coefficient", [=](BoxParameters* p) { return fever(p)->getCoefficient(); }, 1.5, 0},
        {"fever duration", [=](BoxParameters* p) { return fever(p)->getDuration(); }, 8, 0},
        {"fever c1chance", [=](BoxParameters* p) { return fever(p)->getElementChances()->getC1(); }, 0.6, 0},
        {"fever c3chance", [=](BoxParameters* p) { return fever(p)->getElementChances()->getC3(); }, 0.4, 0},
        {"fever spiders", [=](BoxParameters* p) { return fever(p)->getElementChances()->getSpiders(); }, 0.1, 0},
        {"fever speed", [=](BoxParameters* p) { return fever(p)->getSpeed(); }, 0.6, 0.3},
        {"fever maxBubblesNumber", [=](BoxParameters* p) { return fever(p)->getMaxBubblesNumber(); }, 20, 15},
        {"fever bubbleAppearanceInterval", [=](BoxParameters* p) { return fever(p)->getBubbleAppearanceInterval(); },
         0.5, 1.5},
    };
    // The getters return double through std::function, so int and bool getters are compared the
    // same way as float ones.
    for (const Field& f : fields) {
        EXPECT_FLOAT_EQ(float(f.get(full)), float(f.given)) << f.name << " given";
        EXPECT_FLOAT_EQ(float(f.get(bare)), float(f.missing)) << f.name << " missing";
    }
    // A missing lane list reads as null, not as an empty array.
    EXPECT_EQ(bare->getRoadIndexes(), nullptr);
    EXPECT_EQ(bare->getFeverTimeParameters()->getRoadIndexes(), nullptr);
}

// The minimum is the least non-zero fraction among all seven chances, or 100 when every chance is
// zero. In these cases c4 or c5 alone leave no drawable content, while spiders or empty bubbles
// alone do.
TEST_F(MapParserTest, ChancesAreFractionsWithTheLeastNonZeroAsMinimum) {
    struct Case {
        int spiders, empty, c1, c2, c3, c4, c5;
        float min;
        bool drawable;
    } cases[] = {
        {25, 0, 50, 20, 5, 0, 0, 0.05f, true},
        {0, 0, 0, 0, 0, 0, 0, 100.0f, false},
        // c4 and c5 lower the minimum but give no content.
        {0, 0, 0, 0, 0, 3, 0, 0.03f, false},
        {20, 10, 70, 0, 0, 0, 1, 0.01f, true},
        {100, 0, 0, 0, 0, 0, 0, 1.0f, true},
        {0, 40, 0, 0, 0, 0, 0, 0.4f, true},
    };
    for (const Case& c : cases) {
        // Takes the chances as percentages, in the order spiders, empty bubbles, c1 to c5.
        ElementChances* e = ElementChances::createWithParameters(c.spiders, c.empty, c.c1, c.c2, c.c3, c.c4, c.c5);
        EXPECT_FLOAT_EQ(e->getSpiders(), c.spiders / 100.0f);
        EXPECT_FLOAT_EQ(e->getEmptyBubbles(), c.empty / 100.0f);
        EXPECT_FLOAT_EQ(e->getC1(), c.c1 / 100.0f);
        // For example, the row 20,10,70,0,0,0,1 has c5 = 1 % as its least non-zero chance, so the
        // minimum is 0.01.
        EXPECT_FLOAT_EQ(e->getMinPercentNonZero(), c.min) << c.spiders << " " << c.c4;
        EXPECT_EQ(e->hasDrawableContent(), c.drawable);
    }
}

// 150 is bounded to 1, -20 to 0, the non-number "abc" reads 0, and 100 stays 1. That leaves
// spiders and c3 both at 1.0, which makes the least non-zero chance 1.0.
TEST_F(MapParserTest, ChancesOutsideZeroToHundredPercentAreBounded) {
    BoxParameters* p = parse(config({"<spiders>150</spiders><c1chance>-20</c1chance><c2chance>abc</c2chance>"
                                      "<c3chance>100</c3chance><feverTime/>"}));
    ASSERT_TRUE(p);
    ElementChances* e = p->getElementChances();
    EXPECT_FLOAT_EQ(e->getSpiders(), 1.0f);
    EXPECT_FLOAT_EQ(e->getC1(), 0.0f);
    EXPECT_FLOAT_EQ(e->getC2(), 0.0f);
    EXPECT_FLOAT_EQ(e->getC3(), 1.0f);
    EXPECT_FLOAT_EQ(e->getMinPercentNonZero(), 1.0f);
}

TEST_F(MapParserTest, LanesAndTheModesLaneLists) {
    BoxParameters* p = parse(config({kFullBox}));
    ASSERT_TRUE(p);
    LArray<RoadParameters>* roads = p->getRoads();
    ASSERT_EQ(roads->count(), 3);
    // The first lane gives every field, including an explicit direction of -1.
    RoadParameters* r0 = roads->objectAtIndex(0);
    EXPECT_FLOAT_EQ(r0->getPosition(), 0.25f);
    EXPECT_FLOAT_EQ(r0->getMoveWidth(), 0.1f);
    EXPECT_EQ(r0->getDirection(), -1);
    EXPECT_FLOAT_EQ(r0->getFrequency(), 2.5f);
    // Lanes without "direction" sway with direction 1; lane elements of any
    // tag name count, in document order.
    EXPECT_EQ(roads->objectAtIndex(1)->getDirection(), 1);
    EXPECT_FLOAT_EQ(roads->objectAtIndex(1)->getPosition(), 0.5f);
    EXPECT_EQ(roads->objectAtIndex(2)->getDirection(), 1);
    // A lane without <frequency> reads 0.
    EXPECT_FLOAT_EQ(roads->objectAtIndex(2)->getFrequency(), 0.0f);

    // "2,2,1": lane 2 twice as often as lane 1.
    LArray<RoadParameters>* base = p->getRoadsBase();
    // The numbers are 1-based, so "2,2,1" picks lanes at indexes 1, 1 and 0. Duplicates are kept,
    // and the entries are the very objects from getRoads() (the same pointers), not copies.
    ASSERT_EQ(base->count(), 3);
    EXPECT_EQ(base->objectAtIndex(0), roads->objectAtIndex(1));
    EXPECT_EQ(base->objectAtIndex(1), roads->objectAtIndex(1));
    EXPECT_EQ(base->objectAtIndex(2), roads->objectAtIndex(0));
    // Fever "3,1".
    LArray<RoadParameters>* fever = p->getRoadsFever();
    ASSERT_EQ(fever->count(), 2);
    EXPECT_EQ(fever->objectAtIndex(0), roads->objectAtIndex(2));
    EXPECT_EQ(fever->objectAtIndex(1), roads->objectAtIndex(0));
    EXPECT_TRUE(p->isPlayable());
}

// The box has two lanes. Lane numbers that are zero, past the count, negative or not numeric are
// dropped, while " 1" with a leading space still counts.
TEST_F(MapParserTest, LaneNumbersNamingNoLaneAreSkipped) {
    BoxParameters* p = parse(config({"<roads><a/><b/></roads><standardModeRoads>0,3,2, 1,x,-1</standardModeRoads>"
                                     "<feverTime><roads>5</roads><requirement>10</requirement>"
                                     "<c1chance>10</c1chance></feverTime><c1chance>10</c1chance>"}));
    ASSERT_TRUE(p);
    LArray<LNumber>* indexes = p->getRoadIndexes();
    ASSERT_TRUE(indexes);
    std::vector<int> read;
    for (int i = 0; i < indexes->count(); ++i) read.push_back(indexes->objectAtIndex(i)->intValue());
    // Dropped as the configuration is read: only 2 and 1 name a lane.
    EXPECT_EQ(read, (std::vector<int>{2, 1}));
    ASSERT_TRUE(p->getFeverTimeParameters()->getRoadIndexes());
    // A fever list whose only number ("5") names no lane gives an empty list, not a null one.
    EXPECT_EQ(p->getFeverTimeParameters()->getRoadIndexes()->count(), 0);
    LArray<RoadParameters>* base = p->getRoadsBase();
    ASSERT_EQ(base->count(), 2);
    EXPECT_EQ(base->objectAtIndex(0), p->getRoads()->objectAtIndex(1));
    EXPECT_EQ(base->objectAtIndex(1), p->getRoads()->objectAtIndex(0));
    // The fever list is empty even though fever has a requirement of 10 and c1 content, and that
    // alone makes the box unplayable.
    EXPECT_EQ(p->getRoadsFever()->count(), 0);
    // Fever time could start but has no lane.
    EXPECT_FALSE(p->isPlayable());
}

// The two <zeta> boxes share a tag, so a lookup by name could not tell them apart. The start speed
// i + 1 shows that index i picks the i-th child of <boxes>.
TEST_F(MapParserTest, BoxesArePickedByPositionNotByName) {
    std::string text = "<config><boxes><zeta><startspeed>1</startspeed></zeta>"
                       "<alpha><startspeed>2</startspeed></alpha>"
                       "<zeta><startspeed>3</startspeed></zeta></boxes></config>";
    for (int i = 0; i < 3; ++i) {
        BoxParameters* p = parse(text, i);
        ASSERT_TRUE(p) << i;
        EXPECT_FLOAT_EQ(p->getSpeedParameters()->getStartSpeed(), float(i + 1));
    }
}

// Each of these gives null: no document, no <boxes>, an index past the last box or below zero, and
// a <boxes> element that is not a direct child of the root.
TEST_F(MapParserTest, MissingBoxesOrBoxGiveNothing) {
    MapParser* parser = MapParser::create();
    EXPECT_EQ(parser->parseMap(nullptr, 0), nullptr);
    EXPECT_EQ(parser->parseMap(parseXml("<config><box/></config>"), 0), nullptr);
    XMLNode* two = parseXml(config({kFullBox, kFullBox}));
    EXPECT_NE(parser->parseMap(two, 1), nullptr);
    EXPECT_EQ(parser->parseMap(two, 2), nullptr);
    EXPECT_EQ(parser->parseMap(two, -1), nullptr);
    // Only a direct child of the root counts as "boxes".
    EXPECT_EQ(parser->parseMap(parseXml("<config><x>" + config({kFullBox}) + "</x></config>"), 0), nullptr);
}

// These cases show that a playable box needs all of the following: a <feverTime> element, a
// standard lane list and content in the base chances. Fever time also needs its own lanes and
// content, even when its requirement is 0.
TEST_F(MapParserTest, WhatMakesABoxUnplayable) {
    struct Case {
        const char* name;
        std::string box;
        // Whether the box had a <feverTime> element, seen as non-null fever parameters.
        bool fever;
        bool playable;
    } cases[] = {
        {"complete", kFullBox, true, true},
        {"no fever time", "<roads><a/></roads><standardModeRoads>1</standardModeRoads><c1chance>5</c1chance>", false,
         false},
        {"fever never starts from pops, but a revive starts it: it needs lanes and content",
         "<roads><a/></roads><standardModeRoads>1</standardModeRoads><c1chance>5</c1chance><feverTime/>", true, false},
        {"fever never starts from pops, with lanes and content",
         "<roads><a/></roads><standardModeRoads>1</standardModeRoads><c1chance>5</c1chance>"
         "<feverTime><roads>1</roads><c2chance>5</c2chance></feverTime>",
         true, true},
        {"no lane list",
         "<roads><a/></roads><c1chance>5</c1chance><feverTime><roads>1</roads><c2chance>5</c2chance></feverTime>",
         true, false},
        {"no content",
         "<roads><a/></roads><standardModeRoads>1</standardModeRoads>"
         "<feverTime><roads>1</roads><c2chance>5</c2chance></feverTime>",
         true, false},
        {"fever without content",
         "<roads><a/></roads><standardModeRoads>1</standardModeRoads><c1chance>5</c1chance>"
         "<feverTime><requirement>3</requirement><roads>1</roads></feverTime>",
         true, false},
    };
    for (const Case& c : cases) {
        BoxParameters* p = parse(config({c.box}));
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->getFeverTimeParameters() != nullptr, c.fever) << c.name;
        EXPECT_EQ(p->isPlayable(), c.playable) << c.name;
    }
}

// An element that is present but holds no number reads 0, not the default: a missing
// <maxBubblesNumber> gives 10, while an empty one gives 0.
TEST_F(MapParserTest, PresentElementsWithoutANumberReadZero) {
    BoxParameters* p = parse(config({"<maxBubblesNumber/><bubbleAppearanceInterval>soon</bubbleAppearanceInterval>"
                                     "<traceRoads>yes</traceRoads><startspeed> 1.5 </startspeed>"
                                     "<endspeed>1e60</endspeed><timespeed>-1e60</timespeed>"
                                     "<starttimespeed>inf</starttimespeed>"
                                     "<feverTime><speed/><maxBubblesNumber>many</maxBubblesNumber></feverTime>"}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getMaxBubblesNumber(), 0);
    EXPECT_FLOAT_EQ(p->getBubbleAppearanceInterval(), 0.0f);
    // Only "true" was shown to read as true in kFullBox; "yes" reads false.
    EXPECT_FALSE(p->getTraceRoads());
    // Whitespace around a number is accepted.
    EXPECT_FLOAT_EQ(p->getSpeedParameters()->getStartSpeed(), 1.5f);
    // Too large for the field: bounded to a million either way.
    EXPECT_FLOAT_EQ(p->getSpeedParameters()->getEndSpeed(), 1e6f);
    EXPECT_FLOAT_EQ(p->getSpeedParameters()->getAccelTimeLength(), -1e6f);
    EXPECT_FLOAT_EQ(p->getSpeedParameters()->getStartTime(), 0.0f);
    EXPECT_FLOAT_EQ(p->getFeverTimeParameters()->getSpeed(), 0.0f);
    EXPECT_EQ(p->getFeverTimeParameters()->getMaxBubblesNumber(), 0);
}

TEST_F(MapParserTest, ParametersOutliveTheDocumentAndThePool) {
    BoxParameters* p = parse(config({kFullBox}));
    ASSERT_TRUE(p);
    // The retain keeps the parameters alive through the drain below. Their lanes, fever settings
    // and lane lists stay readable afterwards, so the parameters hold their own references to
    // them.
    p->retain();
    LAutoReleasePool::instance()->performAutorelease();  // document, parser, lists
    EXPECT_EQ(p->getRoads()->count(), 3);
    EXPECT_FLOAT_EQ(p->getFeverTimeParameters()->getElementChances()->getC3(), 0.4f);
    EXPECT_EQ(p->getRoadsBase()->count(), 3);
    // Balances the retain above.
    p->release();
}

}  // namespace

namespace {

// The configuration the game ships with: every box reads as a playable one.
TEST_F(MapParserTest, TheShippedConfigurationGivesThreePlayableBoxes) {
    // The path is relative to the test source directory, which the build passes in as
    // LF_TEST_SOURCE_DIR.
    std::string text = lftest::readFile(std::string(LF_TEST_SOURCE_DIR) + "/../assets/maps/config.xml");
    ASSERT_FALSE(text.empty());
    XMLNode* root = parseXml(text);
    ASSERT_TRUE(root);
    // One parsed document serves all three boxes, with a new parser for each.
    for (int box = 0; box < 3; ++box) {
        BoxParameters* p = MapParser::create()->parseMap(root, box);
        ASSERT_TRUE(p) << "box " << box;
        EXPECT_TRUE(p->isPlayable()) << "box " << box;
    }
}

// The shipped configuration and the built-in box lie within every range:
// a retuning that leaves them fails here rather than in the game, which
// would refuse the boxes at load.
TEST_F(MapParserTest, TheShippedConfigurationAndTheBuiltInBoxLieWithinEveryRange) {
    std::string text = lftest::readFile(std::string(LF_TEST_SOURCE_DIR) + "/../assets/maps/config.xml");
    XMLNode* root = parseXml(text);
    ASSERT_TRUE(root);
    // An empty string from configProblem or outOfRange means nothing is out of range.
    EXPECT_EQ(ConfigManager::configProblem(root), "");
    BoxParameters* builtIn = MapParser::builtInBoxParameters();
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->outOfRange(), "");
}

// Unplayable settings give way to the bundle's file, and to the built-in
// box when that one is unplayable too.
class PlayableParametersTest : public MapParserTest {
protected:
    // Points bundle lookups at a fresh temporary directory by setting LF_BUNDLE_DIR, overwriting
    // any earlier value. The directory gets a maps/ subdirectory, where the tests write the
    // bundle's config.xml.
    void SetUp() override {
        bundle_ = lftest::makeTempDir("box-bundle");
        std::filesystem::create_directories(bundle_ + "/maps");
        setenv("LF_BUNDLE_DIR", bundle_.c_str(), 1);
    }
    void TearDown() override {
        // The variable is unset before the base fixture drains the pool, so later tests do not
        // find this temporary bundle.
        unsetenv("LF_BUNDLE_DIR");
        MapParserTest::TearDown();
    }
    void writeBundle(const std::string& text) { lftest::writeFile(bundle_ + "/maps/config.xml", text); }
    std::string bundle_;
};

// The one check of a box's settings, when a game is loaded: a box that
// cannot be played or has a setting out of range gives way to the bundle's
// box, and to the built-in one when that one fails the check too.
TEST_F(PlayableParametersTest, AGameLoadsOnlyPlayableBoxesWithEverySettingInRange) {
    // Box 1 of the bundle is told apart by its start speed.
    const std::string bundleBox = "<startspeed>0.25</startspeed>" + std::string(kFullBox);
    // Box 1 of goodBundle starts with startspeed 0.25 and is followed by kFullBox's 0.8. The
    // expected 0.25 shows that the first occurrence of an element wins, and the same rule puts the
    // 1e6 speed in fast into effect.
    const std::string goodBundle = config({kFullBox, bundleBox});
    const std::string noFever = "<roads><a/></roads><standardModeRoads>1</standardModeRoads><c1chance>5</c1chance>";
    const std::string fast = "<startspeed>1e6</startspeed>" + std::string(kFullBox);
    // 2147483647 is the largest 32-bit int, which falls outside the accepted range for the bubble
    // limit.
    const std::string crowded = "<maxBubblesNumber>2147483647</maxBubblesNumber>" + std::string(kFullBox);
    enum Source { kCurrent, kBundle, kBuiltIn };
    struct Case {
        const char* name;
        std::string current;  // empty: no configuration
        std::string bundle;   // empty: no bundle file
        Source expected;
    } cases[] = {
        {"playable and in range", config({kFullBox, kFullBox}), goodBundle, kCurrent},
        {"no configuration", "", goodBundle, kBundle},
        {"a box without fever time", config({kFullBox, noFever}), goodBundle, kBundle},
        {"a document without boxes", "<config><revive_count>1</revive_count></config>", goodBundle, kBundle},
        {"speed 1e6", config({kFullBox, fast}), goodBundle, kBundle},
        {"bubble limit 2^31-1", config({kFullBox, crowded}), goodBundle, kBundle},
        {"the bundle lacks the box too", config({noFever, noFever}), config({kFullBox}), kBuiltIn},
        {"the bundle does not parse", config({noFever, noFever}), "<config><boxes>", kBuiltIn},
        {"the bundle is out of range too", config({kFullBox, fast}), config({kFullBox, crowded}), kBuiltIn},
        {"no bundle file", "", "", kBuiltIn},
    };
    BoxParameters* builtIn = MapParser::builtInBoxParameters();
    ASSERT_TRUE(builtIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before every case, so a case with an empty bundle really has no
        // file, whatever the case before it wrote.
        std::filesystem::remove(bundle_ + "/maps/config.xml");
        if (!c.bundle.empty()) writeBundle(c.bundle);
        ::testing::internal::CaptureStderr();
        // Every case asks for box 1. An empty current text stands for no document at all, and the
        // bundle is read only after this case's file has been written or removed.
        BoxParameters* p = MapParser::boxParametersForGame(c.current.empty() ? nullptr : parseXml(c.current), 1,
                                                           ConfigManager::getBundledConfig());
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->isPlayable());
        EXPECT_EQ(p->outOfRange(), "");
        const float start = p->getSpeedParameters()->getStartSpeed();
        // The start speed tells the sources apart: 0.8 comes from kFullBox in the current
        // document, 0.25 from the bundle's box 1, and any other value from the built-in box.
        const float expected = c.expected == kCurrent  ? 0.8f
                               : c.expected == kBundle ? 0.25f
                                                       : builtIn->getSpeedParameters()->getStartSpeed();
        EXPECT_FLOAT_EQ(start, expected);
        // Every fallback is logged.
        EXPECT_EQ(log.find("the bundle's file is used") != std::string::npos, c.expected != kCurrent) << log;
        EXPECT_EQ(log.find("built-in settings are used") != std::string::npos, c.expected == kBuiltIn) << log;
        // The built-in box carries the built-in bubble limit, a fever requirement above zero and
        // at least one fever lane.
        if (c.expected == kBuiltIn) {
            EXPECT_EQ(p->getMaxBubblesNumber(), builtIn->getMaxBubblesNumber());
            EXPECT_GT(p->getFeverTimeParameters()->getRequirement(), 0);
            EXPECT_GT(p->getRoadsFever()->count(), 0);
        }
    }
}

}  // namespace
