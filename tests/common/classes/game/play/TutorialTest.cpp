// The tutorial course on the play field: four still bubbles, one step per
// pop, and the run that starts from the last one.
#include <gtest/gtest.h>

#include "common/classes/game/play/PlayFieldTestSupport.h"
#include "classes/game/GameObjects/TutorialHand.h"
#include "classes/game/GameObjects/WYVBaseElement.h"
#include "classes/game/TutorialManager.h"
#include "classes/helpers/GameInfo.h"

using namespace playtest;

namespace {

class TutorialTest : public PlayFieldFixture {
protected:
    void SetUp() override {
        PlayFieldFixture::SetUp();
        GameInfo::setTutorialNeededGlobal(true);
        GameInfo::setTutorialNeeded(true);
        ASSERT_NE(startScene(), nullptr);
    }
    Bubble* bubble(int i) { return static_cast<Bubble*>(scene_->getBubbleLayer()->getChild(i)); }
    void pop(int i) {
        Bubble* b = bubble(i);
        ASSERT_NE(b, nullptr);
        scene_->processTouchDown(b->x, b->y, 0);
    }
    // Frames until the bubble's content changes (at most two seconds).
    void stepUntilChanged(Bubble* b) {
        BubbleContent* was = b->getContent();
        for (int i = 0; i < 120 && b->getContent() == was; ++i) step(1);
    }
};

struct Counter : TutorialDelegate {
    std::vector<int> steps;
    void onTutorialStepStarted(int s) override { steps.push_back(s); }
};

}  // namespace

TEST_F(TutorialTest, StepTableAndManagerCountFromZero) {
    Counter c;
    TutorialManager* m = TutorialManager::create(&c);
    struct Row {
        float fy;
        bool touchable;
    } rows[] = {{0.25f, true}, {0.4f, false}, {0.7f, false}, {0.85f, false}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(m->getParams(i), nullptr);
        EXPECT_FLOAT_EQ(m->getParams(i)->getInitialPos().x, 320.0f);
        EXPECT_FLOAT_EQ(m->getParams(i)->getInitialPos().y, 960.0f * rows[i].fy);
        EXPECT_EQ(m->getParams(i)->getTouchable(), rows[i].touchable);
    }
    EXPECT_EQ(m->getParams(4), nullptr);
    EXPECT_EQ(m->createBubbleForStep(4, EmptyContent::create()), nullptr);
    for (int i = 0; i < 6; ++i) m->startNextStep();
    EXPECT_EQ(c.steps, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    delete m;
}

TEST_F(TutorialTest, TheCourseTeachesMatchEatAndFall) {
    EXPECT_TRUE(scene_->isTutorialActive());
    EXPECT_EQ(delegate_.log, (std::vector<std::string>{"tutorialStart"}));
    ASSERT_EQ(scene_->getBubbleLayer()->childrenCount(), 4);
    EXPECT_EQ(bubble(2)->getContent(), scene_->getCharacter());
    EXPECT_EQ(bubble(3)->getContent()->getContentType(), CONTENT_EMPTY);
    ASSERT_NE(scene_->getTutorialHand(), nullptr);
    EXPECT_FLOAT_EQ(scene_->getTutorialHand()->x, bubble(0)->x);
    EXPECT_FLOAT_EQ(scene_->getTutorialHand()->y, bubble(0)->y);

    // Nothing moves and nothing spawns while the tutorial waits.
    float y1 = bubble(1)->y;
    step(120);
    EXPECT_EQ(scene_->getBubbleLayer()->childrenCount(), 4);
    EXPECT_FLOAT_EQ(bubble(1)->y, y1);

    // The first touch can only pop bubble 0.
    for (int i : {1, 2, 3}) pop(i);
    EXPECT_EQ(scene_->getBurstLayer()->childrenCount(), 0);
    Bubble* second = bubble(1);
    pop(0);
    EXPECT_TRUE(second->getTouchable());
    EXPECT_FLOAT_EQ(scene_->getTutorialHand()->y, second->y);
    stepUntilChanged(second);
    ASSERT_EQ(second->getContent()->getContentType(), CONTENT_CANDY);
    EXPECT_EQ(static_cast<Candy*>(second->getContent())->getCandyType(), CANDY_KIND_1);

    Bubble* home = bubble(2);
    EXPECT_FALSE(home->getTouchable());
    pop(1);
    EXPECT_TRUE(home->getTouchable());
    for (int i = 0; i < 120 && scene_->getLevelScore() == 0; ++i) step(1);
    EXPECT_EQ(scene_->getLevelScore(), 5);  // the character ate the kind-1 candy
    EXPECT_FALSE(scene_->isRecordShown());

    // Popping the character ends the tutorial at once, while it falls.
    Bubble* last = bubble(3);
    delegate_.log.clear();
    pop(2);
    EXPECT_FALSE(scene_->isTutorialActive());
    EXPECT_EQ(scene_->getTutorialHand(), nullptr);
    EXPECT_EQ(delegate_.log, (std::vector<std::string>{"burst", "tutorialEnd"}));
    EXPECT_TRUE(last->getTouchable());
    EXPECT_FALSE(scene_->isCharacterNext());  // the run keeps the tutorial's character
    stepUntilChanged(last);
    EXPECT_EQ(last->getContent(), scene_->getCharacter());
    EXPECT_EQ(scene_->getLevelScore(), 5);
    // The last bubble rises and sways as a lane bubble; the run spawns.
    float y = last->y;
    step(120);
    EXPECT_LT(last->y, y);
    EXPECT_GT(scene_->getBubbleLayer()->childrenCount(), 1);
}

TEST_F(TutorialTest, LosingTheTutorialCharacterEndsTheRun) {
    pop(0);
    pop(1);
    // Take the step-3 bubble away: the character has nothing to land in.
    Bubble* last = bubble(3);
    pop(2);
    scene_->getBubbleLayer()->removeChild(last);
    for (int i = 0; i < 240 && !scene_->isStopped(); ++i) step(1);
    EXPECT_TRUE(scene_->isLevelEnded());
    EXPECT_EQ(delegate_.count("lost"), 1);
}
