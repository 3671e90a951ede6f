// The strong player's model of the play field against the game itself:
// from the same moment, a second and a half of frames moves every bubble
// and every falling content to the same place, lands the character in the
// same bubble and gains the same score, with and without a tap, over
// seeded runs of the shipped boxes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/support/PlayBot.h"
#include "common/classes/game/play/PlayFieldTestSupport.h"
#include "classes/BoxParameters/MapParser.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/helpers/GameInfo.h"
#include "core/FixedStepper.h"
#include "math/LRandom.h"
#include "support/TestDirs.h"

using namespace playtest;

namespace {

class FieldModelTest : public PlayFieldFixture {
protected:
    void SetUp() override {
        PlayFieldFixture::SetUp();
        config_ = lftest::readFile(std::string(LF_TEST_SOURCE_DIR) + "/../assets/maps/config.xml");
        ASSERT_FALSE(config_.empty());
    }

    void start(int box, uint64_t seed) {
        BoxParameters* p = MapParser::create()->parseMap(gametest::parseXml(config_), box);
        ASSERT_TRUE(p && p->isPlayable());
        GameInfo::setCurrentBoxParameters(p);
        LRandom::seed(seed);
        GameInfo::startGameWithReason(START_GAME_REASON_START);
        ASSERT_TRUE(startScene());
    }

    // The model from now and the scene, both stepped the same frames, after
    // a tap of the bubble the simple player would choose when tap is set;
    // counts the stretches compared.
    void compare(bool tap, int frames, int* compared) {
        FieldModel m = FieldModel::capture(scene_, true);
        std::map<BaseElement*, int> known;
        for (size_t i = 0; i < m.balls.size(); ++i) known[m.balls[i].real] = int(i);
        if (tap) {
            Bubble* b = chooseBubble(scene_, BotPolicy::Simple);
            if (!b) return;
            Vector p{b->x, b->y};
            int target = m.touchTarget(p);
            int before = scene_->getBurstLayer()->childrenCount();
            scene_->processTouchDown(p.x, p.y, 0);
            ASSERT_EQ(scene_->getBurstLayer()->childrenCount() > before, target >= 0);
            ASSERT_GE(target, 0);
            EXPECT_FALSE(m.balls[size_t(target)].real->parent == scene_->getBubbleLayer())
                << "the model popped another bubble than the game";
            m.pop(target);
        }
        const int scoreBefore = scene_->getLevelScore();
        for (int f = 0; f < frames && !scene_->isLevelEnded(); ++f) {
            scene_->update(float(LF::FixedStepper::kStep));
            m.step();
        }
        // Bubbles spawned meanwhile are not in the model: once one has come
        // close enough to catch a falling content, the falling contents are
        // not compared, and a character that landed in one ends the
        // comparison.
        WYVBaseElement* layer = scene_->getBubbleLayer();
        bool newCatches = false;
        for (int i = 0; layer->children && i <= layer->children->lastIndex(); ++i) {
            Bubble* b = static_cast<Bubble*>(layer->getChild(i));
            if (!b || known.count(b)) continue;
            newCatches = newCatches || b->checkVisibleOnScreen();
            if (b->getContent() && b->getContent() == scene_->getCharacter()) return;
        }
        ++*compared;
        EXPECT_EQ(m.characterLost, scene_->isLevelEnded());
        if (scene_->isLevelEnded()) return;
        EXPECT_EQ(m.scoreGained, scene_->getLevelScore() - scoreBefore);
        for (const FieldModel::Ball& ball : m.balls) {
            Bubble* real = ball.real;
            const bool inLayer = real->parent == layer;
            EXPECT_EQ(ball.alive, inLayer) << "bubble at " << ball.x << ", " << ball.y;
            if (!ball.alive || !inLayer) continue;
            EXPECT_NEAR(ball.x, real->x, 0.01f);
            EXPECT_NEAR(ball.y, real->y, 0.01f);
            BubbleContent* c = real->getContent();
            EXPECT_EQ(ball.content.type, c ? c->getContentType() : CONTENT_EMPTY);
            EXPECT_EQ(ball.content.character, c && c == scene_->getCharacter());
        }
        int falling = 0;
        WYVBaseElement* fallingLayer = scene_->getFallingLayer();
        for (int i = 0; fallingLayer->children && i <= fallingLayer->children->lastIndex(); ++i)
            falling += fallingLayer->getChild(i) != nullptr;
        if (!newCatches) {
            EXPECT_EQ(int(m.falling.size()), falling);
        }
        int fc = m.fallingCharacter();
        if (fc >= 0) {
            ASSERT_NE(scene_->getCharacter(), nullptr);
            EXPECT_NEAR(m.falling[size_t(fc)].x, scene_->getCharacter()->x, 0.01f);
            EXPECT_NEAR(m.falling[size_t(fc)].y, scene_->getCharacter()->y, 0.01f);
        }
    }

    std::string config_;
};

TEST_F(FieldModelTest, TheModelMovesAndLandsAsTheGameDoes) {
    int compared = 0;
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE("box " + std::to_string(box + 1));
        start(box, 4242u + uint64_t(box));
        for (int round = 0; round < 40 && !scene_->isLevelEnded(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            compare(round % 2 == 1, 90, &compared);
            if (HasFatalFailure()) return;
        }
    }
    // Most stretches were compared.
    EXPECT_GT(compared, 40);
}

}  // namespace
