/*
 * Builds the fixture and helpers for play-field tests. SetUp fixes the screen size, the random
 * seed and the game info, creates and retains box 0 as the current box, makes a recording sound
 * manager and loads a plain box configuration. TearDown releases what SetUp made and clears the
 * globals it set. Tests then start a scene that reports to the fixture's recording delegate, step
 * it frame by frame, and put bubbles or falling contents straight into its layers. The XML helpers
 * build configuration text that useConfig parses into the current box parameters, so calling
 * useConfig again before startScene replaces the defaults.
 */
#include "common/classes/game/play/PlayFieldTestSupport.h"

#include <algorithm>

#include "classes/BoxParameters/MapParser.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/GameInfo.h"
#include "gfx/ScreenSizeMgr.h"
#include "math/LRandom.h"

namespace playtest {

// Two-step construction: if init fails, the half-built object is released and null is returned,
// which SetUp's ASSERT then catches.
RecordingSoundMgr* RecordingSoundMgr::create() {
    RecordingSoundMgr* s = LAlloc<RecordingSoundMgr>();
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    return s;
}

// Only the id is recorded and loops and volume are dropped, so tests can check which sounds played
// and in what order.
void RecordingSoundMgr::play(int id, int loops, float volume) {
    (void)loops;
    (void)volume;
    played.push_back(id);
}

void RecordingSoundMgr::stop(int id, int count) {
    (void)count;
    stopped.push_back(id);
}

// Counts repeats: with played {3, 5, 3}, playedCount(3) is 2.
int RecordingSoundMgr::playedCount(int id) const { return int(std::count(played.begin(), played.end(), id)); }

void RecordingDelegate::onCandyCollected(Candy* candy) {
    // A null candy logs "candy -1", so a report without a candy still shows up in the log.
    log.push_back("candy " + std::to_string(candy ? candy->getScore() : -1));
}

int RecordingDelegate::count(const std::string& what) const { return int(std::count(log.begin(), log.end(), what)); }

std::string boxConfig(const std::string& boxSettings) {
    return "<config><boxes><box>" + boxSettings + "</box></boxes></config>";
}

std::string plainBox(int requirement, const std::string& extra) {
    // Both requirement and extra are spliced in as raw text, and extra follows the fever settings
    // inside <box>. Its elements therefore become further box settings, which is how
    // SimulationTest adds spiders, empty bubbles and chances.
    return "<startspeed>1</startspeed><endspeed>1</endspeed><starttimespeed>0</starttimespeed>"
           "<timespeed>10</timespeed><c1chance>100</c1chance>"
           "<roads><r><position>0.25</position><moveWidth>0.05</moveWidth><frequency>1</frequency></r>"
           "<r><position>0.5</position><moveWidth>0.05</moveWidth><frequency>1</frequency></r>"
           "<r><position>0.75</position><moveWidth>0.05</moveWidth><frequency>1</frequency></r></roads>"
           "<standardModeRoads>1,2,3</standardModeRoads>"
           "<feverTime><requirement>" +
           std::to_string(requirement) +
           "</requirement><coefficient>1.5</coefficient><duration>1</duration><c1chance>100</c1chance>"
           "<roads>1,3</roads></feverTime>" +
           extra;
}

// Only the first match changes: replaced("a,a", "a", "b") gives "b,a".
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

void PlayFieldFixture::SetUp() {
    GamePrefsFixture::SetUp();
    launch();
    // A fixed screen size and seed make positions and spawns repeat exactly from one run to the
    // next.
    ScreenSizeMgr::SCREEN = Vector{640.0f, 960.0f};
    ScreenSizeMgr::SCREEN_OFFSET = Vector{0.0f, 0.0f};
    ScreenSizeMgr::FULL_SCREEN = Vector{640.0f, 960.0f};
    LRandom::seed(7);
    GameInfo::initGameInfo();
    GameInfo::setTutorialNeededGlobal(false);
    GameInfo::setTutorialNeeded(false);
    box_ = Box::createWithParams(BoxId(0));
    ASSERT_NE(box_, nullptr);
    // Retained because the fixture keeps the box for the whole test; TearDown clears it as the
    // current box before releasing it.
    box_->retain();
    GameInfo::setCurrentBox(box_);
    sound_ = RecordingSoundMgr::create();
    ASSERT_NE(sound_, nullptr);
    // The default is plainBox() with fever requirement 0; a test that needs other settings calls
    // useConfig again before startScene.
    useConfig(boxConfig(plainBox()));
}

void PlayFieldFixture::TearDown() {
    // Released in roughly the reverse order of SetUp, scene first.
    LSafeRelease(scene_);
    scene_ = nullptr;
    GameInfo::setCurrentBoxParameters(nullptr);
    GameInfo::setFeverTime(false);
    LSafeRelease(sound_);
    sound_ = nullptr;
    GameInfo::setCurrentBox(nullptr);
    LSafeRelease(box_);
    box_ = nullptr;
    GamePrefsFixture::TearDown();
}

void PlayFieldFixture::useConfig(const std::string& config) {
    XMLNode* root = gametest::parseXml(config);
    ASSERT_NE(root, nullptr);
    // The second argument selects the box; 0 picks the single <box> that boxConfig writes.
    BoxParameters* p = MapParser::create()->parseMap(root, 0);
    ASSERT_NE(p, nullptr);
    GameInfo::setCurrentBoxParameters(p);
}

GameScene* PlayFieldFixture::startScene() {
    // A scene left from an earlier call is released first, so one test may start several runs, as
    // SimulationTest's play does.
    LSafeRelease(scene_);
    scene_ = GameScene::create(&delegate_, nullptr);
    if (!scene_) return nullptr;
    // The fixture retains the scene only when create succeeds; on failure scene_ is null.
    scene_->retain();
    scene_->show();
    return scene_;
}

void PlayFieldFixture::step(int frames, float dt) {
    // Needs a scene from startScene; each frame is one update with the same dt.
    for (int i = 0; i < frames; ++i) scene_->update(dt);
}

Bubble* PlayFieldFixture::placeBubble(BubbleContent* content, float x, float y, float speedFactor) {
    Bubble* b = Bubble::create();
    b->setRadius(GameScene::kBubbleRadius);
    b->setMoveY(float(GameScene::kRiseSpeed));
    b->setSpeedFactor(speedFactor);
    b->setPos(Vector{x, y});
    b->setInitialPos(Vector{x, y});
    b->setBubbleContent(content);
    scene_->getBubbleLayer()->addChild(b);
    return b;
}

BubbleContent* PlayFieldFixture::dropContent(BubbleContent* content, float x, float y, Vector velocity) {
    content->setInBubble(false);
    content->setPos(Vector{x, y});
    content->setContentMove(velocity);
    scene_->getFallingLayer()->addChild(content);
    return content;
}

Bubble* PlayFieldFixture::bubbleHolding(BubbleContent* content) {
    LArray<BaseElement>* children = scene_->getBubbleLayer()->children.get();
    // lastIndex() is inclusive, hence <=; a layer without a children array gives null.
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        Bubble* b = static_cast<Bubble*>(scene_->getBubbleLayer()->getChild(i));
        if (b && b->getContent() == content) return b;
    }
    return nullptr;
}

Bubble* PlayFieldFixture::placeCharacterBubble(float x, float y) {
    // addBubble(true) has the scene make its character bubble, which is then found by its content
    // rather than by its place in the layer.
    scene_->addBubble(true);
    Bubble* b = bubbleHolding(scene_->getCharacter());
    if (!b) return nullptr;
    b->setPos(Vector{x, y});
    b->setInitialPos(Vector{x, y});
    // Zero sway and zero speed factor keep the bubble at (x, y).
    b->setMoveWidth(0.0f);
    b->setSpeedFactor(0.0f);
    return b;
}

}  // namespace playtest
