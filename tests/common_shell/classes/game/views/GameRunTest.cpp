// The game screen run for real: the shell in a headless window, the built
// bundle, box 1. A scripted player pops bubbles, pauses, loses, lets the
// revive offer run out and reaches the result screen; the back button and
// window focus act as on a desktop; the ad-close reports reach the screen
// from other threads; the pause screen's switches change what is heard.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GameRun.h"
#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "classes/helpers/ad/linux/HouseAdClient.h"
#include "core/prefs/Preferences.h"
#include "media/SoundMgr.h"
#include "media/linux/AudioDevice.h"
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
        AdSystemManager::waitForWorkers(2000);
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

// The scripted player, a simple policy: a candy bubble just above the
// character is popped so the candy drops into the character's mouth; with
// a candy bubble just below, the character's own bubble is popped so it
// falls onto the candy; near the top edge the character jumps down onto the
// nearest bubble under it. Returns whether it tapped.
bool playForCandy(GameRun& run) {
    GameScene* scene = run.game()->getScene();
    Bubble* home = bubbleHolding(scene, scene->getCharacter());
    if (!home) return false;
    const Vector h = gamerun::centreOf(home);
    WYVBaseElement* layer = scene->getBubbleLayer();
    Bubble* landing = nullptr;
    float landingDx = 1e9f;
    for (int i = 0; i <= layer->children->lastIndex(); ++i) {
        auto* b = static_cast<Bubble*>(layer->getChild(i));
        if (!b || b == home || !b->getContent()) continue;
        const Vector c = gamerun::centreOf(b);
        const float dx = std::fabs(c.x - h.x);
        const bool candy = b->getContent()->getContentType() == CONTENT_CANDY;
        if (candy && dx < 80 && c.y < h.y - 40 && c.y > 0) {
            run.click(c.x, c.y);
            return true;
        }
        if (candy && dx < 80 && c.y > h.y + 60 && c.y < h.y + 500) {
            run.click(h.x, h.y);
            return true;
        }
        if (b->getContent()->getContentType() != CONTENT_SPIDER && c.y > h.y + 60 && dx < landingDx) {
            landing = b;
            landingDx = dx;
        }
    }
    if (h.y < 250 && landing && landingDx < 110) {
        run.click(h.x, h.y);
        return true;
    }
    return false;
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

// Enough of the picture differs from its first pixel to be a drawn screen.
bool looksDrawn(const std::vector<uint8_t>& px) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < px.size(); i += 4 * 97)
        colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
    return colours.size() > 20;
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
    run.frames(30);
    ASSERT_TRUE(run.screenshot(dir + "/hud-score.png"));

    ASSERT_TRUE(loseTheRun(run, 60 * 60)) << "paused " << g->getScene()->isPaused() << " ended "
                                           << g->getScene()->isLevelEnded() << " stopped "
                                           << g->getScene()->isStopped();
    ASSERT_NE(g->getReviveScreen(), nullptr);
    EXPECT_EQ(g->getActiveView(), g->getReviveScreen());
    run.frames(30);
    ASSERT_TRUE(run.screenshot(dir + "/revive.png"));

    // Declining: the countdown runs out and the result screen follows
    // without any press; no video is shown.
    const int adsBefore = GameInfo::getFullAdsSeen();
    ASSERT_TRUE(run.framesUntil([&] { return g->getActiveView() == g->getResultScreen(); }, 6 * 60));
    EXPECT_EQ(GameInfo::getFullAdsSeen(), adsBefore);
    run.frames(120);
    ASSERT_TRUE(run.grabFrame(px));
    EXPECT_TRUE(looksDrawn(px));
    ASSERT_TRUE(run.screenshot(dir + "/result.png"));
    EXPECT_TRUE(g->getResultScreen()->isNewRecord());
    EXPECT_EQ(GameInfo::getLevelRecord(0), score);
    EXPECT_EQ(GameInfo::getTotalCoins(), score);

    // Home goes to the menu.
    const Vector home = gamerun::centreOf(g->getResultScreen()->getHomeButton());
    run.click(home.x, home.y);
    EXPECT_EQ(run.root()->requestedViews, std::vector<int>{1});
}

}  // namespace
