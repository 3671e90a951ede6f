// The play field over the bundle's art, drawn headless: each box mid-run
// with bubbles, contents, walls and a tip (pictures written to
// $LF_PLAYFIELD_SHOTS/box<N>.png when that folder is set), and the frame
// time of the fullest scene: the most bubbles fever time allows, with the
// burst and ambient particles running.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "classes/base/LTPreferences.h"
#include "classes/base/LTResourceMgr.h"
#include "classes/BoxParameters/MapParser.h"
#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/ScoreTip.h"
#include "classes/game/GameObjects/TiledDynamicBgr.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/game/GameScene.h"
#include "visual/text/Text.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "common/support/PlayBot.h"
#include "core/linux/PngWriter.h"
#include "prefs/linux/PreferencesFile.h"
#include "math/LRandom.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"
#include "support_gl/GLTestSupport.h"

namespace {

const int* const kBoxPacks[] = {PACK_GAME_BOX_01, PACK_GAME_BOX_02, PACK_GAME_BOX_03};

class PlayFieldDrawTest : public lftest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        useSurface(640, 960);
        setUpScreen(640, 960);
        dir_ = lftest::makeTempDir("playfield-draw");
        setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1);
        LNative::PreferencesStore::instance().reset();
        prefs_ = LTPreferences::alloc();
        prefs_->init();
        GameInfo::initGameInfo();
        GameInfo::setTutorialNeededGlobal(false);
        GameInfo::setTutorialNeeded(false);
    }

    void TearDown() override {
        LSafeRelease(scene_);
        scene_ = nullptr;
        GameInfo::setCurrentBoxParameters(nullptr);
        GameInfo::setFeverTime(false);
        GameInfo::setCurrentBox(nullptr);
        box_ = nullptr;
        LSafeRelease(boxes_);
        boxes_ = nullptr;
        LAutoReleasePool::instance()->performAutorelease();
        LSafeRelease(res_);
        res_ = nullptr;
        prefs_->release();
        LNative::PreferencesStore::instance().reset();
        LAutoReleasePool::instance()->performAutorelease();
        GLTest::TearDown();
    }

    // The art of the box loaded, its settings from the bundle's
    // configuration, and a scene that has run show().
    bool openBox(int index) {
        res_ = LTResourceMgr::create();
        res_->retain();
        const LTResourceMgr::ResolutionChoice choice = LTResourceMgr::chooseResolution(640, 960);
        res_->setResolution(choice.resolution);
        res_->setFallBackRes(choice.fallbacks);
        res_->initLoading();
        for (const int* pack : {PACK_COMMON, PACK_GAME, kBoxPacks[index]})
            for (const int* id = pack; *id != -1; ++id) res_->addResourceToLoadQueue(*id);
        res_->loadFonts();
        res_->loadImmediately(true);
        // The boxes as the game makes them, with their backgrounds and walls.
        XMLNode* config = ConfigManager::getBundledConfig();
        boxes_ = BoxManager::createWithConfigXml(config);
        if (!boxes_) return false;
        boxes_->retain();
        box_ = boxes_->getBoxWithId(BoxId(index));
        if (!box_) return false;
        GameInfo::setCurrentBox(box_);
        BoxParameters* p = MapParser::create()->parseMap(config, index);
        if (!p || !p->isPlayable()) return false;
        GameInfo::setCurrentBoxParameters(p);
        return startScene();
    }

    bool startScene() {
        LSafeRelease(scene_);
        scene_ = GameScene::create(nullptr, nullptr);
        if (!scene_) return false;
        scene_->retain();
        GameInfo::startGameWithReason(START_GAME_REASON_START);
        scene_->show();
        return true;
    }

    void drawFrame() {
        setUpScreen(640, 960);
        scene_->draw();
    }

    // A tip that was added less than a quarter of a second ago.
    bool freshTip() {
        WYVBaseElement* tips = scene_->getEffectsLayer();
        for (int i = 0; tips->children && i <= tips->children->lastIndex(); ++i)
            if (auto* t = static_cast<ScoreTip*>(tips->getChild(i)); t && t->getAge() < 0.25f) return true;
        return false;
    }

    std::vector<Bubble*> bubbles() {
        std::vector<Bubble*> out;
        WYVBaseElement* layer = scene_->getBubbleLayer();
        for (int i = 0; layer->children && i <= layer->children->lastIndex(); ++i)
            if (BaseElement* b = layer->getChild(i)) out.push_back(static_cast<Bubble*>(b));
        return out;
    }

    std::string dir_;
    LTPreferences* prefs_ = nullptr;
    LTResourceMgr* res_ = nullptr;
    BoxManager* boxes_ = nullptr;
    Box* box_ = nullptr;  // held by the box manager
    GameScene* scene_ = nullptr;
};

int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int x0, int y0, int x1,
                    int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < y1; ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
            size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
            if (at + 3 >= a.size()) continue;
            int d = std::abs(a[at] - b[at]) + std::abs(a[at + 1] - b[at + 1]) + std::abs(a[at + 2] - b[at + 2]);
            if (d > 24) ++n;
        }
    return n;
}

TEST_F(PlayFieldDrawTest, EachBoxMidRunShowsBubblesContentsWallsAndATip) {
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE("box " + std::to_string(index + 1));
        LRandom::seed(uint64_t(index) + 11u);
        ASSERT_TRUE(openBox(index));
        // The simple player plays at least 8 s, on until a tip has just
        // appeared with a full field; a lost run starts again.
        int frames = 0;
        bool ready = false;
        for (int attempt = 0; attempt < 40 && !ready; ++attempt) {
            playtest::playRun(scene_, playtest::BotPolicy::Simple, 0.25f);
            frames += 15;
            if (scene_->isLevelEnded()) {
                ASSERT_TRUE(startScene());
                frames = 0;
                continue;
            }
            ready = frames >= 8 * 60 && freshTip() && bubbles().size() >= 5;
        }
        for (int extra = 0; extra < 4000 && !ready; ++extra) {
            playtest::playRun(scene_, playtest::BotPolicy::Simple, 1.0f / 60.0f);
            if (scene_->isLevelEnded()) {
                ASSERT_TRUE(startScene());
            }
            ready = freshTip() && bubbles().size() >= 5;
        }
        ASSERT_TRUE(ready);

        // Score tips read "+" and their score.
        WYVBaseElement* tips = scene_->getEffectsLayer();
        for (int i = 0; tips->children && i <= tips->children->lastIndex(); ++i) {
            auto* t = static_cast<ScoreTip*>(tips->getChild(i));
            if (!t || t->getScore() <= 0) continue;
            ASSERT_TRUE(t->getText() && t->getText()->getString());
            EXPECT_EQ(t->getText()->getString()->asUtf8(), "+" + std::to_string(t->getScore()));
        }
        drawFrame();
        drawFrame();
        ASSERT_TRUE(noGLError());
        const std::vector<uint8_t> full = readPixels();
        if (const char* folder = std::getenv("LF_PLAYFIELD_SHOTS"); folder && *folder)
            LF::Linux::writePngFile(std::string(folder) + "/box" + std::to_string(index + 1) + ".png", full.data(),
                                    width(), height());
        // Each layer shows where its elements are: the same frame without
        // the bubbles, or without the walls, differs there. (Candies are
        // pictures of the play field's own; the bubble and character
        // animations come from the art's element trees.)
        scene_->getBubbleLayer()->setEnabled(false);
        drawFrame();
        const std::vector<uint8_t> noBubbles = readPixels();
        scene_->getBubbleLayer()->setEnabled(true);
        int candies = 0;
        for (Bubble* b : bubbles()) {
            if (b->y < 60 || b->y > 900 || !b->getContent() || b->getContent()->getContentType() != CONTENT_CANDY)
                continue;
            ++candies;
            EXPECT_GT(differingPixels(full, noBubbles, width(), int(b->x) - 40, int(b->y) - 40, int(b->x) + 40,
                                      int(b->y) + 40),
                      400)
                << "bubble at " << b->x << ", " << b->y;
        }
        EXPECT_GT(candies, 0);
        EXPECT_GT(differingPixels(full, noBubbles, width(), 0, 0, 640, 960), 10000);
        for (int wall = 0; wall < 4; ++wall)
            if (scene_->getWall(wall)) scene_->getWall(wall)->setEnabled(false);
        drawFrame();
        const std::vector<uint8_t> noWalls = readPixels();
        for (int wall = 0; wall < 4; ++wall)
            if (scene_->getWall(wall)) scene_->getWall(wall)->setEnabled(true);
        EXPECT_GT(differingPixels(full, noWalls, width(), 0, 0, 40, 960), 40 * 960 / 4);
        EXPECT_GT(differingPixels(full, noWalls, width(), 600, 0, 640, 960), 40 * 960 / 4);
        LSafeRelease(scene_);
        scene_ = nullptr;
        LAutoReleasePool::instance()->performAutorelease();
        LSafeRelease(res_);
        res_ = nullptr;
        GameInfo::setCurrentBox(nullptr);
        box_ = nullptr;
        LSafeRelease(boxes_);
        boxes_ = nullptr;
    }
}

// The fullest scene: box 3 in fever time with the fever's most bubbles,
// a pop every few frames (burst particles, falling contents, tips) and the
// ambient particles, run and drawn for ten seconds of game time. Prints
// update and draw-submission times per frame for reading (the figures are
// not checked: how fast a shared machine runs is no test of the game).
TEST_F(PlayFieldDrawTest, FullestSceneRunsAndDrawsWithTheMostBubbles) {
    LRandom::seed(5);
    ASSERT_TRUE(openBox(2));
    BoxParameters* p = GameInfo::getCurrentBoxParameters();
    const int most = std::max(p->getMaxBubblesNumber(), p->getFeverTimeParameters()->getMaxBubblesNumber());
    scene_->update(1.0f / 60.0f);
    scene_->startFeverTime();
    std::vector<double> update, draw;
    constexpr int kFrames = 600;
    size_t peak = 0;
    for (int frame = 0; frame < kFrames + 60; ++frame) {
        // Keep the field full, and the character alive (a new one when lost).
        while (int(bubbles().size()) < most) scene_->addBubble(scene_->getCharacter() == nullptr);
        if (!GameInfo::getFeverTime()) scene_->startFeverTime();
        if (frame % 6 == 0) {
            std::vector<Bubble*> all = bubbles();
            Bubble* b = all[size_t(frame / 6) % all.size()];
            if (b->getContent() != scene_->getCharacter()) scene_->processTouchDown(b->x, b->y, 0);
        }
        auto t0 = std::chrono::steady_clock::now();
        scene_->update(1.0f / 60.0f);
        auto t1 = std::chrono::steady_clock::now();
        drawFrame();
        auto t2 = std::chrono::steady_clock::now();
        if (scene_->isLevelEnded()) {
            scene_->revive();
        }
        peak = std::max(peak, bubbles().size());
        if (frame < 60) continue;  // warm-up: textures, glyphs, shaders
        update.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    ASSERT_TRUE(noGLError());
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%-14s min %.3f ms  median %.3f ms  max %.3f ms\n", what, v.front(), v[v.size() / 2], v.back());
        return v[v.size() / 2];
    };
    std::printf("fullest scene: %zu bubbles at most, %d frames\n", peak, kFrames);
    report("update", update);
    report("draw submit", draw);
    EXPECT_GE(int(peak), most);
}

}  // namespace
