// The game's screens over made-up atlases and trees: the revive
// countdown's digits and its end, the revive button with and without a
// video, the result screen's coin and record rules and its buttons, the
// head-up display's score placement and plate, and the pause screen's
// switches.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../common/ScreenWorld.h"
#include "classes/common/LTPopup.h"
#include "classes/game/views/EndScreenParts.h"
#include "classes/game/views/GameHud.h"
#include "classes/game/views/PauseScreen.h"
#include "classes/game/views/ResultScreen.h"
#include "classes/game/views/ReviveScreen.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "classes/helpers/ad/linux/HouseAdClient.h"
#include "gfx/ScreenSizeMgr.h"
#include "prefs/Preferences.h"
#include "ios/XMLDocument.h"
#include "math/Matrix3x3.h"
#include "native/MainQueue.h"
#include "res_gen/Resources.h"
#include "support/HangTimeout.h"
#include "visual/primitives/TiledImage.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"

namespace {

// The game screen's side: answers, the score, the box.
class Host : public View, public ReviveScreenDelegate, public ResultScreenDelegate, public PauseScreenDelegate {
public:
    // Each delegate call is only recorded, so a test can check what the screens asked for, how
    // often and in what order; revive, result and pause answers all go into the one answers list.
    void showView(int id) override { shown.push_back(id); }
    void enqueueDeactivation(View*) override { ++deactivations; }
    void onReviveScreenButtonPressed(int a) override { answers.push_back(a); }
    void onResultScreenButtonPressed(int a) override { answers.push_back(a); }
    void onPauseScreenButtonPressed(int id) override { answers.push_back(id); }
    // Screens read the score when they are created, so a test sets score first; the pack is fixed
    // at 1, the pack whose record the result test sets and reads.
    int getLevelScore() override { return score; }
    int getCurrentPack() override { return 1; }
    std::vector<int> shown, answers;
    int deactivations = 0;
    int score = 0;
};

class ScreensTest : public screentest::ScreenWorldTest {
protected:
    // Every test starts with no video on offer: the house ad client and ad parameters are reset
    // and LF_NETWORK is unset, so only videoReady makes a video available.
    void SetUp() override {
        ScreenWorldTest::SetUp();
        host = LAlloc<Host>();
        host->init();
        HouseAdClient::resetForTesting();
        AdsParameters::instance()->parse(nullptr);
        unsetenv("LF_NETWORK");
    }
    void TearDown() override {
        // Ad workers are waited for, with the hang timeout as a bound, before the main queue and
        // the ad state are cleared, and the next test's SetUp resets that state again.
        AdSystemManager::waitForWorkers(lftest::kHangTimeoutMs);
        LNative::MainQueue::clear();
        HouseAdClient::resetForTesting();
        AdsParameters::instance()->parse(nullptr);
        unsetenv("LF_NETWORK");
        // Autoreleased screens are released here, before the host they were created with is
        // released.
        LAutoReleasePool::instance()->performAutorelease();
        host->release();
        ScreenWorldTest::TearDown();
    }
    // A video needs three things together: LF_NETWORK set, an ad configuration switching the
    // savemevid network on, and a house ad client that fills rewarded requests; the final
    // assertion checks the ad manager agrees before any test relies on it.
    void videoReady() {
        setenv("LF_NETWORK", "up", 1);
        XMLDocument* doc = XMLDocument::create();
        const std::string xml = "<config><ad-configuration><ad_network_savemevid>true</ad_network_savemevid>"
                                "</ad-configuration></config>";
        ASSERT_TRUE(doc->parseBytes(xml.data(), xml.size()));
        AdsParameters::instance()->parse(doc->root());
        HouseAdClient::Settings s;
        s.rewardedFill = true;
        HouseAdClient::setSettings(s);
        ASSERT_TRUE(AdSystemManager::instance()->isInterstitialAvailable(true));
    }
    Host* host = nullptr;
};

TEST_F(ScreensTest, ReviveTimerDigits) {
    struct Case {
        float left;
        int digit;
    };
    // A digit drops from n+1 to n once less than n + 0.3 s is left: 4.35 s still reads 5, 4.25 s
    // reads 4, 0.35 s reads 1 and 0.25 s reads 0; zero and negative times read 0.
    for (const Case& c : {Case{5.0f, 5}, {4.35f, 5}, {4.25f, 4}, {3.25f, 3}, {1.35f, 2}, {1.25f, 1}, {0.35f, 1},
                          {0.25f, 0}, {0.0f, 0}, {-0.1f, 0}}) {
        EXPECT_EQ(ReviveScreen::timerDigit(c.left), c.digit) << c.left;
        // The text is always "00:0" followed by the single digit, so 3 s left reads 00:03.
        EXPECT_EQ(ReviveScreen::timerText(c.left)->asUtf8(), "00:0" + std::to_string(c.digit));
    }
}

// At 60 frames a second the timer reads 5, 4, 3, 2, 1 and 0, each change
// 0.3 s before a whole second is left, and after 5 s the result screen
// replaces the offer without any press.
TEST_F(ScreensTest, ReviveCountdownEndsInTheResultScreen) {
    host->score = 42;
    ReviveScreen* s = ReviveScreen::create(host, host);
    ASSERT_NE(s, nullptr);
    struct Change {
        int digit;
        int frame;
    };
    // Each change keeps the new digit and the frame it first showed on; the digit shown before any
    // update counts as frame 0.
    std::vector<Change> changes{{s->shownDigit, 0}};
    int endFrame = -1;
    // The loop stops on the first frame a view is shown, with 400 frames as the bound if the
    // countdown never ends.
    for (int frame = 1; frame <= 400 && endFrame < 0; ++frame) {
        s->update(1.0f / 60);
        if (s->shownDigit != changes.back().digit) changes.push_back({s->shownDigit, frame});
        if (!host->shown.empty()) endFrame = frame;
    }
    // Six entries: the starting 5 and one change each for 4, 3, 2, 1 and 0.
    ASSERT_EQ(changes.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(changes[size_t(i)].digit, 5 - i);
        if (i > 0) {
            // The first change comes when 4.3 s is left, after 0.7 s or 42 frames, and each later
            // one 60 frames on; one frame of slack covers the sum of 1/60 steps.
            EXPECT_NEAR(changes[size_t(i)].frame, 42 + 60 * (i - 1), 1) << "digit " << 5 - i;
        }
    }
    // 300 frames of 1/60 s make the 5 s offer.
    EXPECT_NEAR(endFrame, 300, 1);
    EXPECT_EQ(host->answers, std::vector<int>{1});
    EXPECT_EQ(host->shown, std::vector<int>{0});
    EXPECT_FALSE(s->isCounting());
    // A further second of updates after the end must not answer or show the view again.
    s->update(1.0f);
    EXPECT_EQ(host->shown.size(), 1u) << "the countdown ends once";
}

TEST_F(ScreensTest, ReviveButtonWithoutVideoShowsAnErrorAndTheCountdownGoesOn) {
    ReviveScreen* s = ReviveScreen::create(host, host);
    ASSERT_NE(s, nullptr);
    // A frame is drawn first so the button's drawX and drawY are set before the tap aims at its
    // centre.
    frame(s);
    LButton* b = s->getReviveButton();
    ASSERT_TRUE(tap(s, b->drawX + b->width / 2, b->drawY + b->height / 2));
    ASSERT_NE(s->getErrorPopup(), nullptr);
    EXPECT_EQ(s->getErrorPopup()->parent, s);
    EXPECT_TRUE(s->isCounting());
    EXPECT_TRUE(host->answers.empty());
    // 330 frames are 5.5 s, past the 5 s end, so the open error popup does not stop the countdown.
    for (int i = 0; i < 330; ++i) s->update(1.0f / 60);
    EXPECT_EQ(host->answers, std::vector<int>{1});
    EXPECT_EQ(host->shown, std::vector<int>{0});
}

TEST_F(ScreensTest, ReviveButtonWithAVideoEndsTheOfferForGood) {
    videoReady();
    ReviveScreen* s = ReviveScreen::create(host, host);
    ASSERT_NE(s, nullptr);
    frame(s);
    // One second of countdown runs first, so the press comes in the middle of the offer.
    for (int i = 0; i < 60; ++i) s->update(1.0f / 60);
    LButton* b = s->getReviveButton();
    ASSERT_TRUE(tap(s, b->drawX + b->width / 2, b->drawY + b->height / 2));
    EXPECT_EQ(host->answers, std::vector<int>{0});
    EXPECT_EQ(host->deactivations, 1);
    EXPECT_EQ(s->getErrorPopup(), nullptr);
    // The countdown cannot open the result screen as well.
    for (int i = 0; i < 400; ++i) s->update(1.0f / 60);
    EXPECT_TRUE(host->shown.empty());
    EXPECT_EQ(host->answers, std::vector<int>{0});
    // The one press plays exactly one tap sound.
    EXPECT_EQ(taps(), 1);
}

TEST_F(ScreensTest, ResultCreditsTheScoreAndKeepsTheBest) {
    struct Case {
        const char* name;
        int record, score;
        bool newRecord;
        int storedRecord;
        bool bestRow;
    };
    // A new record needs a score above the earlier record, so equal or zero scores are not new
    // records; the best row needs an earlier record above 0, so the first game of a box shows no
    // best row even though 15 is a new record.
    const std::vector<Case> cases = {
        {"first game of the box", 0, 15, true, 15, false},
        {"equal to the record", 50, 50, false, 50, true},
        {"one point more", 50, 51, true, 51, true},
        {"below the record", 50, 10, false, 50, true},
        {"nothing scored", 0, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is set before create because the result screen reads it then and stores the
        // better of record and score, 51 over 50 for example.
        GameInfo::setLevelRecord(1, c.record);
        const int coins = GameInfo::getTotalCoins();
        host->score = c.score;
        ResultScreen* r = ResultScreen::create(host, host);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->isNewRecord(), c.newRecord);
        EXPECT_EQ(r->getPreviousRecord(), c.record);
        EXPECT_EQ(GameInfo::getLevelRecord(1), c.storedRecord);
        EXPECT_EQ(GameInfo::getTotalCoins(), coins + c.score) << "every result adds the whole score";
        // The score row always, the best row only with an earlier best.
        BaseElement* tree = r->getResultAnimation();
        ASSERT_NE(tree, nullptr);
        auto filled = [&](const char* name) {
            BaseElement* e = tree->getChildWithName(LString::createWithAscii(name));
            return e && e->childrenCount() > 0;
        };
        EXPECT_TRUE(filled(GameTrees::RESULT_SCORE_BOX));
        // The best box and the best text must both be filled or both stay empty.
        EXPECT_EQ(filled(GameTrees::RESULT_BEST_BOX), c.bestRow);
        EXPECT_EQ(filled(GameTrees::RESULT_BEST_TEXT), c.bestRow);
        // The card without a best row is the short one.
        EXPECT_EQ(tree->isTimelineAtIndexPlaying(FX_RESULT_SCREEN_RESULT_SCREEN), c.bestRow);
        EXPECT_EQ(tree->isTimelineAtIndexPlaying(FX_RESULT_SCREEN_RESULT_SCREEN_SHORT), !c.bestRow);
        // Each case's result screen is released before the next case builds another one.
        LAutoReleasePool::instance()->performAutorelease();
    }
    // Coins stored, not only counted in memory.
    EXPECT_EQ(Preferences::myInstance->getIntForKey(props[PROPS_TOTAL_COINS]), 15 + 50 + 51 + 10);
}

TEST_F(ScreensTest, ResultCharacterFallsThenIdles) {
    host->score = 5;
    ResultScreen* r = ResultScreen::create(host, host);
    ASSERT_NE(r, nullptr);
    // The fall ends at 1 s.
    r->update(0.9f);
    EXPECT_FALSE(r->isCharacterIdle());
    r->update(0.2f);
    EXPECT_TRUE(r->isCharacterIdle());
    EXPECT_TRUE(r->getCharacterAnimation()->isTimelineAtIndexPlaying(FX_RESULT_SCREEN_CHAR_IDLE));
}

TEST_F(ScreensTest, ResultButtonsAndBackAnswerOnce) {
    struct Case {
        const char* name;
        int press;  // 0 replay button, 1 home button, 2 back
        int answer;
    };
    for (const Case& c : {Case{"replay", 0, ResultScreen::REPLAY}, {"home", 1, ResultScreen::HOME},
                          {"back goes home", 2, ResultScreen::HOME}}) {
        SCOPED_TRACE(c.name);
        host->answers.clear();
        host->deactivations = 0;
        ResultScreen* r = ResultScreen::create(host, host);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->getHomeButton(), nullptr);
        frame(r);
        // Pressing back needs no button; the replay and home cases tap their button's centre.
        LButton* b = c.press == 0 ? r->getReplayButton() : r->getHomeButton();
        // Each case presses twice, and only one answer and one deactivation may result.
        for (int i = 0; i < 2; ++i) {
            if (c.press == 2)
                r->onBackbuttonPressed();
            else
                tap(r, b->drawX + b->width / 2, b->drawY + b->height / 2);
        }
        EXPECT_EQ(host->answers, std::vector<int>{c.answer});
        EXPECT_EQ(host->deactivations, 1);
        LAutoReleasePool::instance()->performAutorelease();
    }
}

TEST_F(ScreensTest, HudScoreKeepsItsRightEnd) {
    struct Case {
        int score;
        float shift;
    };
    // The shift is 25 for each digit of the score's size, with no extra for a minus sign: 0, 7 and
    // -9 give 25, 70 gives 50, 700 gives 75 and 12345 gives 125.
    for (const Case& c : {Case{0, 25}, {7, 25}, {-9, 25}, {70, 50}, {700, 75}, {12345, 125}})
        EXPECT_FLOAT_EQ(GameHud::digitShift(c.score), c.shift) << c.score;

    GameHud* hud = GameHud::create(nullptr);
    ASSERT_NE(hud, nullptr);
    // Each call replaces the label for the new score, and the lambdas return positions read
    // straight after that update.
    auto labelX = [&](int score) {
        hud->addAndUpdateScoreLabel(score);
        return hud->getScoreLabel()->x;
    };
    auto coinX = [&](int score) {
        hud->addAndUpdateScoreLabel(score);
        return hud->getCoin()->x;
    };
    // Each extra digit moves the label 25 further left, so 70 lies 25 and 700 lies 50 left of 7,
    // and the coin moves with the label.
    EXPECT_FLOAT_EQ(labelX(7) - labelX(70), 25);
    EXPECT_FLOAT_EQ(labelX(7) - labelX(700), 50);
    EXPECT_FLOAT_EQ(coinX(7) - coinX(700), 50);
    EXPECT_EQ(hud->childrenCount(), 4) << "the old label is replaced";
}

// An element's rectangle as last drawn, through its own transform and its
// ancestors'.
struct Box {
    float x0, y0, x1, y1;
    // holds counts shared edges as inside, while meets needs a true overlap, so boxes that only
    // touch do not meet.
    bool holds(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    bool meets(const Box& o) const { return o.x0 < x1 && x0 < o.x1 && o.y0 < y1 && y0 < o.y1; }
};
// The chain runs from the root down to the element; an ancestor's matrix counts only when it
// passes its transformations to children, the element's own always.
Box drawnBox(BaseElement* e) {
    Matrix3x3 m = Matrix3x3::identity();
    std::vector<BaseElement*> chain;
    for (BaseElement* a = e; a; a = a->parent) chain.insert(chain.begin(), a);
    for (BaseElement* a : chain)
        if (a->hasTransform() && (a == e || a->passTransformationsToChildren)) m = a->localMatrix() * m;
    const Vector p = m.transformPoint(Vector{e->drawX, e->drawY});
    const Vector q = m.transformPoint(Vector{e->drawX + e->width, e->drawY + e->height});
    // Taking the minimum and maximum of the two corners keeps x0 ≤ x1 and y0 ≤ y1 even when a
    // transform flips an axis.
    return Box{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

TEST_F(ScreensTest, HudPlateLiesUnderTheCoinAndEveryDigitAndKeepsOffThePauseButton) {
    GameHud* hud = GameHud::create(nullptr);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->getPlate(), nullptr);
    EXPECT_EQ(hud->getChild(0), hud->getPlate()) << "the plate is drawn under the coin and the number";
    const float plateHeight = hud->getPlate()->height;
    EXPECT_FLOAT_EQ(plateHeight, 60) << "the parts' own height";
    // The scores include negatives, a single digit and seven digits, so the plate must both shrink
    // and grow to fit.
    for (int score : {0, 7, -9, 42, -305, 1234, 99999, -99999, 1234567}) {
        SCOPED_TRACE(score);
        hud->addAndUpdateScoreLabel(score);
        frame(hud);
        // The score label's digits lie in its child named "text", and the plate is checked against
        // that child.
        BaseElement* text = hud->getScoreLabel()->getChildWithName(LString::createWithAscii("text"));
        ASSERT_NE(text, nullptr);
        const Box plate = drawnBox(hud->getPlate()), coin = drawnBox(hud->getCoin()), number = drawnBox(text);
        EXPECT_TRUE(plate.holds(coin)) << "coin " << coin.x0 << ".." << coin.x1 << ", plate " << plate.x0 << ".."
                                       << plate.x1;
        EXPECT_TRUE(plate.holds(number)) << "number " << number.x0 << ".." << number.x1 << ", plate " << plate.x0
                                         << ".." << plate.x1;
        // Sized to the number: it ends within a round cap of the coin and
        // of the digits.
        EXPECT_LE(coin.x0 - plate.x0, plateHeight / 2);
        EXPECT_LE(plate.x1 - number.x1, plateHeight / 2);
        // Touching the pause button is allowed, overlapping it is not.
        EXPECT_FALSE(plate.meets(drawnBox(hud->getPauseButton())));
    }
}

// Surfaces of phones and tablets, in pixels.
struct Shape {
    const char* name;
    int width, height;
};
// The first shape has the logic screen's own 640 x 960 size, and its placements become the
// reference that every other shape is compared with.
const Shape kShapes[] = {{"2:3", 640, 960}, {"9:16", 720, 1280}, {"9:19.5", 600, 1300}, {"3:4", 1536, 2048}};

// The drawing surface in logic units.
Box surfaceBox() {
    const Vector o = ScreenSizeMgr::SCREEN_OFFSET, full = ScreenSizeMgr::FULL_SCREEN;
    // The logic origin lies SCREEN_OFFSET inside the surface, so the surface begins at minus the
    // offset; with an offset of (0, 100) and a full size of (640, 1160) the box runs from (0,
    // -100) to (640, 1060).
    return Box{-o.x, -o.y, full.x - o.x, full.y - o.y};
}

// Where an element lies at every shape of the surface: the corners of an
// element pinned to a corner of the surface keep their distances to that
// corner; every other element keeps its place on the logic screen (the
// extra room of a tall or wide surface lies around the logic screen); a
// full-screen layer covers the surface exactly.
TEST_F(ScreensTest, EdgeElementsReachTheSurfaceEdgesAndTheRestKeepsItsPlaceAtEveryShape) {
    enum Pin { TOP_LEFT, TOP_RIGHT, LOGIC, SURFACE };
    struct Placed {
        std::string what;
        Pin pin;
        Box box;
    };
    // Each element's box in the frame of its pin: relative to the
    // surface's corner for a pinned one, as drawn for the rest.
    auto pinned = [](Pin pin, const Box& b) {
        const Box s = surfaceBox();
        switch (pin) {
            case TOP_LEFT: return Box{b.x0 - s.x0, b.y0 - s.y0, b.x1 - s.x0, b.y1 - s.y0};
            case TOP_RIGHT: return Box{b.x0 - s.x1, b.y0 - s.y0, b.x1 - s.x1, b.y1 - s.y0};
            default: return b;
        }
    };
    std::vector<Placed> first;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        // The surface is switched first and the logic screen is then set to 640 x 960, so only the
        // surface differs between shapes.
        useSurface(shape.width, shape.height);
        setUpScreen(640, 960);
        std::vector<Placed> placed;
        auto place = [&](const std::string& what, Pin pin, BaseElement* e) {
            ASSERT_NE(e, nullptr) << what;
            placed.push_back({what, pin, pinned(pin, drawnBox(e))});
        };

        // The head-up display as the game screen holds it: a view of the
        // logic screen's size at the logic origin.
        GameHud* hud = GameHud::create(nullptr);
        ASSERT_NE(hud, nullptr);
        // Left and bottom anchors on both axes keep the display at the logic origin, with no move
        // from the surface's extra room.
        hud->setAnchors(ANCHOR_LEFT | ANCHOR_BOTTOM, ANCHOR_LEFT | ANCHOR_BOTTOM);
        hud->addAndUpdateScoreLabel(1234);
        root()->addChild(hud);
        // The pause screen as the game screen holds it: centred.
        PauseScreen* pause = PauseScreen::create(host);
        ASSERT_NE(pause, nullptr);
        pause->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        root()->addChild(pause);
        pause->show();
        frame(root());
        place("the pause button", TOP_LEFT, hud->getPauseButton());
        place("the score's plate", TOP_RIGHT, hud->getPlate());
        place("the score", TOP_RIGHT, hud->getScoreLabel());
        place("the score's coin", TOP_RIGHT, hud->getCoin());
        place("the pause screen", SURFACE, pause);
        place("the pause screen's buttons", LOGIC, pause->getContent());
        place("the pause screen's music switch", LOGIC, pause->getMusicToggle());
        // Both are taken off the root after measuring, so the next shape starts with an empty
        // root.
        root()->removeChild(hud);
        root()->removeChild(pause);

        ReviveScreen* revive = ReviveScreen::create(host, host);
        ASSERT_NE(revive, nullptr);
        frame(revive);
        place("the revive screen", SURFACE, revive);
        // The first child of a revive or result screen is its touch shield, which must also cover
        // the whole surface.
        place("the revive screen's touch shield", SURFACE, revive->getChild(0));
        place("the revive button", LOGIC, revive->getReviveButton());
        place("the revive countdown", LOGIC, revive->getTimerText());

        ResultScreen* result = ResultScreen::create(host, host);
        ASSERT_NE(result, nullptr);
        frame(result);
        place("the result screen", SURFACE, result);
        place("the result screen's touch shield", SURFACE, result->getChild(0));
        place("the result card", LOGIC, result->getResultAnimation());
        place("the home button", LOGIC, result->getHomeButton());
        place("the replay button", LOGIC, result->getReplayButton());
        LAutoReleasePool::instance()->performAutorelease();

        const Box s = surfaceBox();
        for (const Placed& p : placed) {
            if (p.pin != SURFACE) continue;
            // A surface element must hold the surface and be held by it, which makes the two boxes
            // equal.
            EXPECT_TRUE(p.box.holds(s) && s.holds(p.box))
                << p.what << " spans (" << p.box.x0 << ", " << p.box.y0 << ")-(" << p.box.x1 << ", " << p.box.y1
                << "), the surface (" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << ")";
        }
        if (first.empty()) {
            first = placed;
            continue;
        }
        // Each shape makes the same place calls in the same order, so entries with the same index
        // describe the same element.
        ASSERT_EQ(placed.size(), first.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            if (placed[i].pin == SURFACE) continue;
            const Box& a = first[i].box;
            const Box& b = placed[i].box;
            const char* where = placed[i].pin == LOGIC ? "on the logic screen" : "from its corner of the surface";
            // Any edge more than 0.01 logic units from its first-shape place fails.
            EXPECT_TRUE(std::fabs(a.x0 - b.x0) < 0.01f && std::fabs(a.y0 - b.y0) < 0.01f &&
                        std::fabs(a.x1 - b.x1) < 0.01f && std::fabs(a.y1 - b.y1) < 0.01f)
                << placed[i].what << " lies " << where << " at (" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", "
                << b.y1 << "), at 2:3 at (" << a.x0 << ", " << a.y0 << ")-(" << a.x1 << ", " << a.y1 << ")";
        }
    }
}

struct HudListener : GameHudDelegate {
    std::vector<int> ids;
    // Ids are only recorded, so a test can check that a tap reported nothing or exactly one press.
    void onGameHudButtonPressed(int id) override { ids.push_back(id); }
};

TEST_F(ScreensTest, HudPauseButtonIsHiddenDuringTheTutorial) {
    HudListener l;
    GameHud* hud = GameHud::create(&l);
    ASSERT_NE(hud, nullptr);
    frame(hud);
    LButton* b = hud->getPauseButton();
    // The touch area is 1.3 times the picture.
    EXPECT_FLOAT_EQ(b->width, 90 * 1.3f);
    const float x = b->drawX + 3, y = b->drawY + 3;  // outside the picture, inside the area
    // During the tutorial a tap at a point inside the touch area must report nothing.
    hud->onTutorialStart();
    tap(hud, x, y);
    EXPECT_TRUE(l.ids.empty());
    hud->onTutorialEnd();
    // A new frame is drawn after the tutorial ends, so the tap meets the pause button as it is
    // shown again.
    frame(hud);
    tap(hud, x, y);
    EXPECT_EQ(l.ids, std::vector<int>{0});
}

TEST_F(ScreensTest, PauseScreenButtonsReportWithATapSound) {
    ASSERT_NE(sound, nullptr);
    PauseScreen* p = PauseScreen::create(host);
    ASSERT_NE(p, nullptr);
    root()->addChild(p);
    p->show();
    // The pause screen is drawn under the root, and the taps go to the root as a real touch would.
    frame(root());
    // Pause art places (the content is the 640 x 960 screen, the frame
    // quad 16:1 at (64, 88)): restart (170, 500), menu (478, 500) less the
    // frame's offset, resume (284, 250), 200 wide.
    struct Case {
        float x, y;
        int id;
    };
    // Each point is a button's centre: restart's 170 less the frame's 64 gives 106, and 500 less
    // 88 gives 412, plus 60 for half the button; resume adds 100, half of its 200 width.
    for (const Case& c : {Case{106 + 60, 412 + 60, PauseScreen::RESTART}, {414 + 60, 412 + 60, PauseScreen::MENU},
                          {220 + 100, 162 + 100, PauseScreen::RESUME}}) {
        host->answers.clear();
        sound->played.clear();
        tap(root(), c.x, c.y);
        EXPECT_EQ(host->answers, std::vector<int>{c.id});
        // Each button press plays exactly one tap sound.
        EXPECT_EQ(taps(), 1);
    }
    p->hide();
    EXPECT_FALSE(p->isShown());
    host->answers.clear();
    // The point is the resume button's centre, which answered while the screen was shown.
    tap(root(), 320, 262);
    EXPECT_TRUE(host->answers.empty()) << "a hidden pause screen takes no touch";
}

TEST_F(ScreensTest, PauseSwitchesChangeTheStoredAudioState) {
    ASSERT_NE(sound, nullptr);
    struct Case {
        const char* name;
        int stateBefore;
        int toggle;  // 0 music, 1 effects
        int stateAfter;
        bool startsOff;
        int musicStops;
    };
    // Each case turns one switch from its start: music moves the stored state between 7 and 5,
    // effects between 7 and 3, and only music cases stop the music.
    const std::vector<Case> cases = {
        {"music off", 7, 0, 5, false, 1},
        {"music on", 5, 0, 7, true, 1},
        {"effects off", 7, 1, 3, false, 0},
        {"effects on", 3, 1, 7, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::myInstance->setIntForKey(c.stateBefore, PREFS_AUDIO_STATE_KEY, true);
        // The sound manager reloads the state just written, so the pause screen starts its
        // switches from that state.
        sound->loadState();
        // The stop count is reset so that only stops during this case are counted.
        sound->musicStops = 0;
        PauseScreen* p = PauseScreen::create(host);
        ASSERT_NE(p, nullptr);
        ToggleButton* t = c.toggle == 0 ? p->getMusicToggle() : p->getEffectsToggle();
        EXPECT_EQ(t->on(), c.startsOff) << "an off switch starts in its off state";
        // A 640 x 960 element stands in for the screen here, as the pause screen is not added to
        // root().
        BaseElement* r = BaseElement::create();
        r->setSize(Vector{640, 960});
        r->addChild(p);
        frame(r);
        tap(r, t->drawX + t->width / 2, t->drawY + t->height / 2);
        EXPECT_EQ(t->on(), !c.startsOff);
        // The sound manager's state and the stored preference must both hold the new value after
        // one tap.
        EXPECT_EQ(sound->getState(), c.stateAfter);
        EXPECT_EQ(Preferences::myInstance->getIntForKey(PREFS_AUDIO_STATE_KEY), c.stateAfter);
        // Turning the switch stops the music (the manager may stop it too).
        if (c.musicStops)
            EXPECT_GE(sound->musicStops, 1);
        else
            EXPECT_EQ(sound->musicStops, 0);
        LAutoReleasePool::instance()->performAutorelease();
    }
}

}  // namespace
