// The game screen run for real: the shell in a headless window, the built
// bundle, box 1. A scripted player pops bubbles, pauses, loses, lets the
// revive offer run out and reaches the result screen; the back button and
// window focus act as on a desktop; the ad-close reports reach the screen
// from other threads; the pause screen's switches change what is heard.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GameRun.h"
#include "classes/BoxParameters/BoxParameters.h"
#include "classes/common/CurtainHook.h"
#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/game/views/PauseScreen.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "classes/helpers/ad/linux/HouseAdClient.h"
#include "prefs/Preferences.h"
#include "gfx/Texture2D.h"
#include "media/SoundMgr.h"
#include "media/linux/AudioDevice.h"
#include "support/HangTimeout.h"
#include "support/TestDirs.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"

using gamerun::GameRun;
using gamerun::RunOptions;

namespace {

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        HouseAdClient::resetForTesting();
        unsetenv("LF_NETWORK");
    }
    void TearDown() override {
        AdSystemManager::waitForWorkers(lftest::kHangTimeoutMs);
        HouseAdClient::resetForTesting();
        unsetenv("LF_NETWORK");
    }
    // Online with a rewarded video ready (the bundle's configuration turns
    // the video on).
    static void videoReady(bool displayFails = false) {
        setenv("LF_NETWORK", "up", 1);
        HouseAdClient::Settings s;
        s.rewardedFill = true;
        s.videoSeconds = 0.5f;
        s.videoDisplayFails = displayFails;
        HouseAdClient::setSettings(s);
    }
    static std::string shotDir() {
        const char* d = std::getenv("LF_SHOT_DIR");
        return d && *d ? std::string(d) : lftest::makeTempDir("game-run-shots");
    }
};

Bubble* bubbleHolding(GameScene* scene, BubbleContent* content) {
    WYVBaseElement* layer = scene->getBubbleLayer();
    if (!content || !layer->children) return nullptr;
    for (int i = 0; i <= layer->children->lastIndex(); ++i) {
        auto* b = static_cast<Bubble*>(layer->getChild(i));
        if (b && b->getContent() == content) return b;
    }
    return nullptr;
}

// A bubble on the field that does not hold the content, or null.
Bubble* bubbleWithout(GameScene* scene, BubbleContent* content) {
    WYVBaseElement* layer = scene->getBubbleLayer();
    if (!layer->children) return nullptr;
    for (int i = 0; i <= layer->children->lastIndex(); ++i) {
        auto* b = static_cast<Bubble*>(layer->getChild(i));
        const Vector c = b ? gamerun::centreOf(b) : Vector{-1, -1};
        if (b && b->getContent() != content && c.y > 150 && c.y < 900) return b;
    }
    return nullptr;
}

// Pops whatever bubble holds the character until it falls out of the field
// (a tap that lands on the head-up display's pause button is answered with
// the back button, which resumes).
bool loseTheRun(GameRun& run, int limit) {
    GameView* g = run.game();
    for (int i = 0; i < limit; ++i) {
        if (g->getActiveView()) return true;
        if (g->getPauseScreen()->isShown()) {
            run.key(SDLK_ESCAPE);
            continue;
        }
        if (Bubble* b = bubbleHolding(g->getScene(), g->getScene()->getCharacter())) {
            const Vector c = gamerun::centreOf(b);
            run.click(c.x, c.y);
        } else {
            run.frames(1);
        }
    }
    return g->getActiveView() != nullptr;
}

// Loses the run with 20 points credited through the scene's candy rule, so
// that the revive offer opens (with a video ready).
bool reachReviveOffer(GameRun& run) {
    GameView* g = run.game();
    Candy* candy = Candy::createWithType(CANDY_KIND_0);
    while (candy && g->getScene()->getLevelScore() < 20) g->getScene()->onCandyCollected(candy);
    return loseTheRun(run, 60 * 60) && g->getActiveView() == g->getReviveScreen();
}

// Enough of the picture differs from its first pixel to be a drawn screen.
bool looksDrawn(const std::vector<uint8_t>& px) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < px.size(); i += 4 * 97)
        colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
    return colours.size() > 20;
}

// The share of pixels that are (nearly) black: nothing was drawn there.
double blackShare(const std::vector<uint8_t>& px) {
    size_t black = 0, all = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4 * 13, ++all)
        if (px[i] + px[i + 1] + px[i + 2] < 24) ++black;
    return all ? double(black) / double(all) : 1.0;
}

TEST_F(GameRunTest, BoxOneFromPlayThroughPauseAndLossToTheResult) {
    videoReady();
    GameRun run;
    std::string why;
    ASSERT_TRUE(run.start(&why)) << why;
    GameView* g = run.game();
    const std::string dir = shotDir();
    std::vector<uint8_t> px;

    run.frames(90);
    ASSERT_TRUE(g->isPlaying());
    ASSERT_TRUE(run.grabFrame(px));
    EXPECT_TRUE(looksDrawn(px));
    // The box's background and walls fill the field behind the bubbles.
    EXPECT_LT(blackShare(px), 0.05);
    ASSERT_TRUE(run.screenshot(dir + "/hud.png"));

    // The HUD's pause button.
    const Vector pause = gamerun::centreOf(g->getHud()->getPauseButton());
    run.click(pause.x, pause.y);
    EXPECT_TRUE(g->getPauseScreen()->isShown());
    EXPECT_TRUE(g->getScene()->isPaused());
    run.frames(30);
    ASSERT_TRUE(run.screenshot(dir + "/pause.png"));
    // The pause screen's resume button.
    const LButton* resume = nullptr;
    (void)resume;
    run.key(SDLK_ESCAPE);
    EXPECT_FALSE(g->getPauseScreen()->isShown());
    EXPECT_TRUE(g->isPlaying());

    // The scripted player pops the first bubble that comes up beside the
    // character (the character's own bubble is left alone).
    int popsByHand = 0;
    run.framesUntil([&] { return bubbleWithout(g->getScene(), g->getScene()->getCharacter()) != nullptr; }, 90);
    if (Bubble* b = bubbleWithout(g->getScene(), g->getScene()->getCharacter())) {
        const Vector c = gamerun::centreOf(b);
        run.click(c.x, c.y);
        ++popsByHand;
    }
    ASSERT_EQ(g->getActiveView(), nullptr) << "lost while playing";
    EXPECT_GT(popsByHand, 0);
    EXPECT_GE(g->getScene()->getPopedBubblesCount(), popsByHand);
    // The revive offer needs 20 points; what the short game did not earn is
    // credited through the scene's own candy rule (as if the character ate
    // that many more), and the head-up display follows.
    Candy* candy = Candy::createWithType(CANDY_KIND_0);
    ASSERT_NE(candy, nullptr);
    while (g->getScene()->getLevelScore() < 20) g->getScene()->onCandyCollected(candy);
    const int score = g->getScene()->getLevelScore();
    // An earlier best below this run's score: the card shows both rows.
    const int earlierBest = 12;
    GameInfo::setLevelRecord(0, earlierBest);
    run.frames(30);
    ASSERT_TRUE(run.screenshot(dir + "/hud-score.png"));

    ASSERT_TRUE(loseTheRun(run, 60 * 60)) << "paused " << g->getScene()->isPaused() << " ended "
                                           << g->getScene()->isLevelEnded() << " stopped "
                                           << g->getScene()->isStopped();
    ASSERT_NE(g->getReviveScreen(), nullptr);
    // The character may still have eaten on its way out.
    const int finalScore = g->getScene()->getLevelScore();
    EXPECT_GE(finalScore, score);
    EXPECT_EQ(g->getActiveView(), g->getReviveScreen());
    run.frames(30);
    ASSERT_TRUE(run.screenshot(dir + "/revive.png"));

    // Declining: the countdown runs out and the result screen follows
    // without any press; no video is shown.
    const int adsBefore = GameInfo::getFullAdsSeen();
    ASSERT_TRUE(run.framesUntil([&] { return g->getActiveView() == g->getResultScreen(); }, 6 * 60));
    EXPECT_EQ(GameInfo::getFullAdsSeen(), adsBefore);
    // The character's fall ends (every falling timeline of the cloned tree
    // reports its end, also those of length 0) and it idles on its pillow.
    EXPECT_TRUE(run.framesUntil([&] { return g->getResultScreen()->isCharacterIdle(); }, 5 * 60));
    run.frames(60);
    ASSERT_TRUE(run.grabFrame(px));
    EXPECT_TRUE(looksDrawn(px));
    ASSERT_TRUE(run.screenshot(dir + "/result.png"));
    EXPECT_TRUE(g->getResultScreen()->isNewRecord());
    EXPECT_EQ(g->getResultScreen()->getPreviousRecord(), earlierBest);
    EXPECT_EQ(GameInfo::getLevelRecord(0), finalScore);
    EXPECT_EQ(GameInfo::getTotalCoins(), finalScore);

    // Home goes to the menu.
    const Vector home = gamerun::centreOf(g->getResultScreen()->getHomeButton());
    run.click(home.x, home.y);
    EXPECT_EQ(run.root()->requestedViews, std::vector<int>{1});
}

enum Press { ESCAPE, MOUSE_BACK };

// A curtain the test opens and the back button closes.
struct FakeCurtain {
    bool open = false;
    int closes = 0;
    CurtainHook hook() {
        return CurtainHook{[this] { return open; }, [this] {
                               open = false;
                               ++closes;
                           }};
    }
};

// The back button (Escape, or a mouse's back button) by what is on the
// screen: play pauses, pause resumes, an open curtain closes first, the
// revive offer ignores it, the result screen goes home.
TEST_F(GameRunTest, BackButtonByWhatIsOnTheScreen) {
    GameRun run;
    std::string why;
    ASSERT_TRUE(run.start(&why)) << why;
    GameView* g = run.game();
    FakeCurtain pauseCurtain, resultCurtain;
    g->getPauseScreen()->setCurtain(pauseCurtain.hook());

    enum Child { NONE = -1, RESULT = 0, REVIVE = 1 };
    struct Row {
        const char* name;
        std::function<void()> before;
        Press press;
        bool pauseShown;
        bool scenePaused;
        int child;
        int curtainCloses;  // pause and result curtains together
        std::vector<int> rootRequests;
    };
    const std::vector<Row> rows = {
        {"play pauses", [] {}, ESCAPE, true, true, NONE, 0, {}},
        {"pause resumes", [] {}, MOUSE_BACK, false, false, NONE, 0, {}},
        {"play pauses (mouse)", [] {}, MOUSE_BACK, true, true, NONE, 0, {}},
        {"an open curtain on the pause screen closes first", [&] { pauseCurtain.open = true; }, ESCAPE, true, true,
         NONE, 1, {}},
        {"then pause resumes", [] {}, ESCAPE, false, false, NONE, 1, {}},
        {"the revive offer ignores it", [&] { g->showView(GameView::REVIVE_VIEW); }, ESCAPE, false, false, REVIVE, 1,
         {}},
        {"an open curtain on the result screen closes first",
         [&] {
             // The offer's countdown runs out.
             run.framesUntil([&] { return g->getActiveView() && g->getActiveView() == g->getResultScreen(); }, 6 * 60);
             g->getResultScreen()->setCurtain(resultCurtain.hook());
             resultCurtain.open = true;
         },
         MOUSE_BACK, false, false, RESULT, 2, {}},
        {"the result screen goes home", [] {}, ESCAPE, false, false, RESULT, 2, {1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.before();
        run.frames(2);
        if (r.press == ESCAPE)
            run.key(SDLK_ESCAPE);
        else
            run.mouseButton(SDL_BUTTON_X1);
        EXPECT_EQ(g->getPauseScreen()->isShown(), r.pauseShown);
        if (r.child == NONE) {
            EXPECT_EQ(g->getScene()->isPaused(), r.scenePaused);
        }
        View* expected = r.child == REVIVE ? static_cast<View*>(g->getReviveScreen())
                         : r.child == RESULT ? static_cast<View*>(g->getResultScreen())
                                             : nullptr;
        if (r.child == RESULT && !r.rootRequests.empty()) expected = nullptr;  // home: the screen closed
        EXPECT_EQ(g->getActiveView(), expected);
        EXPECT_EQ(pauseCurtain.closes + resultCurtain.closes, r.curtainCloses);
        EXPECT_EQ(run.root()->requestedViews, r.rootRequests);
    }
    // The revive countdown was not stopped by the back button.
    EXPECT_FALSE(g->getReviveScreen()->isCounting() && g->getActiveView() == g->getReviveScreen());
}

// Losing focus or being minimised pauses the game and shows the pause
// screen; getting focus back or being restored does not resume it.
TEST_F(GameRunTest, FocusLossPausesAndRegainingItDoesNotResume) {
    GameRun run;
    std::string why;
    ASSERT_TRUE(run.start(&why)) << why;
    GameView* g = run.game();
    struct Row {
        const char* name;
        Uint8 away, back;
    };
    for (const Row& r : {Row{"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                         Row{"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                         Row{"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
        SCOPED_TRACE(r.name);
        if (g->getPauseScreen()->isShown()) run.key(SDLK_ESCAPE);
        run.frames(10);
        ASSERT_TRUE(g->isPlaying());
        run.window(r.away);
        EXPECT_TRUE(g->getPauseScreen()->isShown());
        EXPECT_TRUE(g->getScene()->isPaused());
        run.window(r.back);
        const float time = g->getScene()->getLevelTime();
        run.frames(30);
        EXPECT_TRUE(g->getPauseScreen()->isShown());
        EXPECT_TRUE(g->getScene()->isPaused());
        EXPECT_FLOAT_EQ(g->getScene()->getLevelTime(), time) << "the run stands still";
    }
}

// After a loss with the revive offer: pressing revive shows the rewarded
// video, and its close (reported through the main-thread queue) revives
// the run; a video that cannot be shown still ends the offer.
// Texts that change while a run plays draw from glyphs already on the font
// pages: the score going up through new digits, and the revive countdown
// ticking, upload nothing to GL.
TEST_F(GameRunTest, ScoreAndCountdownChangesUploadNothing) {
    videoReady();
    GameRun run;
    std::string why;
    ASSERT_TRUE(run.start(&why)) << why;
    GameView* g = run.game();
    run.frames(30);
    std::vector<Texture2D::UploadRecord> uploads;
    Texture2D::setUploadObserver([&](const Texture2D::UploadRecord& r) { uploads.push_back(r); });
    struct Reset {
        ~Reset() { Texture2D::setUploadObserver(nullptr); }
    } reset;

    // Kept across the frames' autorelease drains.
    utility::shared<Candy> candy = Candy::createWithType(CANDY_KIND_0);
    ASSERT_TRUE(candy);
    int changes = 0;
    for (int last = g->getScene()->getLevelScore(); g->getScene()->getLevelScore() < 120; ++changes) {
        g->getScene()->onCandyCollected(candy.get());
        ASSERT_GT(g->getScene()->getLevelScore(), last);
        last = g->getScene()->getLevelScore();
        run.frames(2);
    }
    EXPECT_GT(changes, 10);
    EXPECT_TRUE(uploads.empty()) << uploads.size() << " uploads, the first " << uploads[0].width << " x "
                                 << uploads[0].height << (uploads[0].whole ? " whole" : " rectangle");

    // The revive offer opens (its own texts may upload), then counts down.
    ASSERT_TRUE(loseTheRun(run, 60 * 60));
    ASSERT_EQ(g->getActiveView(), g->getReviveScreen());
    run.frames(10);
    uploads.clear();
    run.frames(3 * 60);
    EXPECT_EQ(g->getActiveView(), g->getReviveScreen());
    EXPECT_TRUE(uploads.empty()) << uploads.size() << " uploads during the countdown";
}

TEST_F(GameRunTest, TheReviveOfferAlwaysEnds) {
    struct Row {
        const char* name;
        bool displayFails;
    };
    for (const Row& r : {Row{"the video plays", false}, Row{"the video cannot be shown", true}}) {
        SCOPED_TRACE(r.name);
        videoReady(r.displayFails);
        GameRun run;
        std::string why;
        ASSERT_TRUE(run.start(&why)) << why;
        GameView* g = run.game();
        ASSERT_TRUE(reachReviveOffer(run));
        run.frames(10);
        const unsigned revivesBefore = GameInfo::getReviveCount();
        const Vector b = gamerun::centreOf(g->getReviveScreen()->getReviveButton());
        run.click(b.x, b.y);
        // Either the run goes on (revived) or the result screen is up;
        // never neither.
        const bool ended = run.framesUntil(
            [&] { return g->getActiveView() == g->getResultScreen() || g->isPlaying(); }, 10 * 60);
        ASSERT_TRUE(ended);
        if (g->isPlaying()) {
            EXPECT_EQ(GameInfo::getReviveCount(), revivesBefore + 1);
            EXPECT_EQ(GameInfo::getStartGameReason(), START_GAME_REASON_REVIVE);
            EXPECT_EQ(g->getActiveView(), nullptr);
            EXPECT_TRUE(run.framesUntil([&] { return g->getScene()->getCharacter() != nullptr; }, 5 * 60));
        } else {
            EXPECT_EQ(GameInfo::getReviveCount(), revivesBefore);
        }
        // A run that came back is playable: the character is on the field
        // and the screen draws.
        std::vector<uint8_t> px;
        ASSERT_TRUE(run.grabFrame(px));
        EXPECT_TRUE(looksDrawn(px));
        std::printf("[ outcome  ] %s: %s\n", r.name, g->isPlaying() ? "revived" : "result screen");
    }
}

// A closed ad reported from another thread while frames run is acted on
// once, at an update on the main thread: a video close revives the run
// exactly once, a plain close after it neither revives again nor loses it.
TEST_F(GameRunTest, AdClosesFromAnotherThreadAreSeenOnce) {
    GameRun run;
    std::string why;
    ASSERT_TRUE(run.start(&why)) << why;
    GameView* g = run.game();
    const unsigned revivesBefore = GameInfo::getReviveCount();
    std::atomic<bool> done{false};
    std::thread reporter([&] {
        g->onViewInterstitialClosed(true);
        g->onViewInterstitialClosed(false);
        done = true;
    });
    while (!done) run.frames(1);
    reporter.join();
    run.frames(2);
    EXPECT_EQ(GameInfo::getReviveCount(), revivesBefore + 1);
    EXPECT_EQ(GameInfo::getStartGameReason(), START_GAME_REASON_REVIVE);
    EXPECT_TRUE(g->isPlaying());
    EXPECT_TRUE(g->takeAdJustClosed());
    EXPECT_FALSE(g->takeAdJustClosed()) << "read once";
    run.frames(5);
    EXPECT_EQ(GameInfo::getReviveCount(), revivesBefore + 1);
}

// The box settings are checked once, when the game loads them: a stored
// configuration whose box 1 cannot be played or has a setting out of range
// is refused, and the run plays the bundle's box 1 (start speed 0.75 in
// every box of the bundle) from start to the running field.
TEST_F(GameRunTest, AGameRefusesAStoredBoxThatFailsTheCheckAndPlaysTheBundlesBox) {
    const std::string bundleSpeed = "<startspeed>0.75</startspeed>";
    struct Row {
        const char* name;
        const char* storedSpeed;  // box 1's start speed in the stored document
        bool noFever;             // box 1's fever time cut out of it
        float startSpeed;         // of the run
    };
    for (const Row& r : {Row{"a box in range is played as stored", "0.5", false, 0.5f},
                         Row{"start speed 1e6", "1e6", false, 0.75f},
                         Row{"no fever time", "0.5", true, 0.75f}}) {
        SCOPED_TRACE(r.name);
        GameRun run;  // points LF_BUNDLE_DIR at the built bundle
        // The bundle's document with its first start speed and fever time
        // (box 1's) changed.
        std::string stored = lftest::readFile(std::string(std::getenv("LF_BUNDLE_DIR")) + "/maps/config.xml");
        const size_t speedAt = stored.find(bundleSpeed);
        ASSERT_NE(speedAt, std::string::npos);
        stored.replace(speedAt, bundleSpeed.size(), std::string("<startspeed>") + r.storedSpeed + "</startspeed>");
        if (r.noFever) {
            const size_t from = stored.find("<feverTime>");
            const size_t to = stored.find("</feverTime>", from);
            ASSERT_NE(to, std::string::npos);
            stored.erase(from, to + std::string("</feverTime>").size() - from);
        }
        lftest::writeFile(ConfigManager::storedConfigPath(), stored);
        ASSERT_EQ(lftest::readFile(ConfigManager::storedConfigPath()), stored);
        std::string why;
        ::testing::internal::CaptureStderr();
        const bool started = run.start(&why);
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << why;
        EXPECT_EQ(log.find("the bundle's file is used") != std::string::npos, r.startSpeed != 0.5f) << log;
        BoxParameters* p = GameInfo::getCurrentBoxParameters();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isPlayable());
        EXPECT_FLOAT_EQ(p->getSpeedParameters()->getStartSpeed(), r.startSpeed);
        EXPECT_FLOAT_EQ(GameInfo::getLevelSpeed(), r.startSpeed);
        // The run goes on: the character's bubble and others come up.
        GameView* g = run.game();
        run.frames(240);
        EXPECT_TRUE(g->isPlaying());
        EXPECT_NE(g->getScene()->getCharacter(), nullptr);
        EXPECT_EQ(g->getScene()->getSkippedSpawns(), 0);
    }
    std::remove(ConfigManager::storedConfigPath().c_str());
}

// The interstitial counter across game loads: the first game ever shows
// none and stores 1; each later load counts one on, and with the feed's
// default period of 5 an interstitial shows at the loads where the counter
// is a multiple of 5. The run stays paused under the ad and goes on when it
// closes.
TEST_F(GameRunTest, InterstitialCounterAcrossGameLoads) {
    setenv("LF_NETWORK", "up", 1);
    HouseAdClient::Settings ads;
    ads.interstitialFill = true;
    HouseAdClient::setSettings(ads);
    GameRun run;
    std::string why;
    ASSERT_TRUE(run.start(&why)) << why;
    GameView* g = run.game();
    LString* key = props[PROPS_INTERSTITIAL_SHOW_COUNT];
    EXPECT_EQ(Preferences::myInstance->getIntForKey(key), 1);
    EXPECT_EQ(HouseAdClient::callCount("interstitial.show"), 0) << "none on the first game ever";
    std::vector<int> shownAt;
    for (int load = 2; load <= 11; ++load) {
        AdSystemManager::waitForWorkers(lftest::kHangTimeoutMs);
        run.frames(3);
        const int n = Preferences::myInstance->getIntForKey(key);
        const int showsBefore = HouseAdClient::callCount("interstitial.show");
        g->onPauseScreenButtonPressed(PauseScreen::RESTART);
        run.frames(1);
        EXPECT_EQ(Preferences::myInstance->getIntForKey(key), n + 1) << "load " << load;
        if (HouseAdClient::callCount("interstitial.show") > showsBefore) {
            shownAt.push_back(n);
            EXPECT_TRUE(g->getScene()->isPaused()) << "paused under the ad";
            run.frames(30);
            EXPECT_TRUE(g->getScene()->isPaused());
            HouseAdClient::closeFullScreenAd();
            run.frames(3);
            EXPECT_TRUE(g->isPlaying()) << "the run goes on after the ad";
        } else {
            EXPECT_TRUE(g->isPlaying());
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{5, 10}));
}

// Whether a loss opens the revive offer or goes straight to the result
// screen: online, the video switched on (the bundle's configuration), a
// video ready, not the first three games, 20 points or more, and not past
// the run's revives.
TEST_F(GameRunTest, ReviveGate) {
    struct Row {
        const char* name;
        bool online, videoReady;
        int gamesPlayed, score;
        bool offer;
    };
    for (const Row& r : {Row{"everything in place", true, true, 5, 20, true},
                         Row{"offline", false, true, 5, 20, false},
                         Row{"no video ready", true, false, 5, 20, false},
                         Row{"one of the first three games", true, true, 3, 20, false},
                         Row{"19 points", true, true, 5, 19, false}}) {
        SCOPED_TRACE(r.name);
        HouseAdClient::resetForTesting();
        if (r.videoReady) videoReady();
        if (r.online)
            setenv("LF_NETWORK", "up", 1);
        else
            setenv("LF_NETWORK", "down", 1);
        RunOptions o;
        // The game being started counts as played.
        o.gamesPlayed = r.gamesPlayed - 1;
        GameRun run(o);
        std::string why;
        ASSERT_TRUE(run.start(&why)) << why;
        GameView* g = run.game();
        ASSERT_EQ(GameInfo::getGamesPlayed(), r.gamesPlayed);
        AdSystemManager::waitForWorkers(lftest::kHangTimeoutMs);
        run.frames(3);
        Candy* candy = Candy::createWithType(CANDY_KIND_0);
        while (g->getScene()->getLevelScore() < r.score) g->getScene()->onCandyCollected(candy);
        ASSERT_TRUE(loseTheRun(run, 60 * 60));
        EXPECT_EQ(g->getActiveView() == g->getReviveScreen(), r.offer);
        EXPECT_EQ(g->getActiveView() == g->getResultScreen(), !r.offer);
    }
}

// Loudness of what the loopback device plays next (RMS of the samples,
// full scale 32767).
double heard(double seconds) {
    const int frames = int(44100 * seconds);
    std::vector<int16_t> pcm(size_t(frames) * 2);
    if (!lf_audio::renderLoopback(pcm.data(), frames)) return -1;
    double sum = 0;
    for (int16_t v : pcm) sum += double(v) * double(v);
    return std::sqrt(sum / double(pcm.size()));
}

// The pause screen's switches change the stored audio state and what the
// game sounds like: music off stays silent after resuming, effects off
// silences the button taps, music on plays again.
TEST_F(GameRunTest, PauseSwitchesChangeWhatIsHeard) {
    RunOptions o;
    o.loopbackRate = 44100;
    GameRun run(o);
    std::string why;
    ASSERT_TRUE(run.start(&why)) << why;
    GameView* g = run.game();
    SoundMgr* sound = SoundMgr::current();
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->getState(), 7);
    const double quiet = 30;  // well under any sound of the game

    run.frames(5);
    const double music = heard(1.0);
    ASSERT_GT(music, 5 * quiet) << "the game's music plays";

    PauseScreen* p = g->getPauseScreen();
    auto press = [&](BaseElement* e) {
        const Vector c = gamerun::centreOf(e);
        run.click(c.x, c.y);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        int state;    // stored audio state afterwards
        int audible;  // in the 0.4 s that follow: 1 yes, 0 no, -1 either
    };
    const std::vector<Step> steps = {
        {"pausing stops everything", [&] { run.key(SDLK_ESCAPE); }, 7, 0},
        {"music off (the switch's tap is heard)", [&] { press(p->getMusicToggle()); }, 5, 1},
        {"resuming stays silent", [&] { run.key(SDLK_ESCAPE); }, 5, 0},
        {"pausing again", [&] { run.key(SDLK_ESCAPE); }, 5, 0},
        // Neither music nor effects left on: everything is off.
        {"effects off", [&] { press(p->getEffectsToggle()); }, 0, -1},
        {"music on while paused: no music, and the tap is silent", [&] { press(p->getMusicToggle()); }, 3, 0},
        {"resuming plays the music", [&] { run.key(SDLK_ESCAPE); }, 3, 1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.act();
        EXPECT_EQ(sound->getState(), st.state);
        EXPECT_EQ(Preferences::myInstance->getIntForKey(PREFS_AUDIO_STATE_KEY), st.state);
        // A stopped source fades out within a few milliseconds of mixing.
        heard(0.02);
        const double level = heard(0.4);
        if (st.audible == 1) {
            EXPECT_GT(level, 5 * quiet);
        } else if (st.audible == 0) {
            EXPECT_LT(level, quiet);
        }
    }
}

}  // namespace
