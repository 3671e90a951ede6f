/*
 * Builds the tutorial's fixed steps, each placed on the screen's vertical centre line at a share
 * of its height, and hands them out by index. A step counter tells the delegate which step begins,
 * and each step can be turned into a bubble at its spot.
 */
#include "classes/game/TutorialManager.h"

#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "gfx/ScreenSizeMgr.h"

TutorialParams* TutorialParams::createWithParams(Vector position, bool touchable) {
    TutorialParams* p = LAlloc<TutorialParams>();
    p->position_ = position;
    p->touchable_ = touchable;
    return LAutorelease(p);
}

TutorialManager* TutorialManager::create(TutorialDelegate* delegate) { return new TutorialManager(delegate); }

TutorialManager::TutorialManager(TutorialDelegate* delegate) : delegate_(delegate) {
    float w = ScreenSizeMgr::SCREEN.x, h = ScreenSizeMgr::SCREEN.y;
    const struct {
        float fy;
        bool touchable;
    } table[kStepCount] = {{0.25f, true}, {0.4f, false}, {0.7f, false}, {0.85f, false}};
    for (const auto& row : table) {
        steps_.emplace_back(TutorialParams::createWithParams(Vector{0.5f * w, row.fy * h}, row.touchable));
    }
}

TutorialParams* TutorialManager::getParams(int step) const {
    return (step >= 0 && step < int(steps_.size())) ? steps_[size_t(step)].get() : nullptr;
}

void TutorialManager::startNextStep() {
    // Post-increment: the first call reports step 0. Nothing here caps the count at kStepCount.
    int step = nextStep_++;
    if (delegate_) delegate_->onTutorialStepStarted(step);
}

Bubble* TutorialManager::createBubbleForStep(int step, BubbleContent* content) {
    TutorialParams* p = getParams(step);
    // Out-of-range steps give null, so callers get no bubble.
    if (!p) return nullptr;
    Bubble* b = Bubble::create();
    if (!b) return nullptr;
    // Same value as GameScene::kBubbleRadius.
    b->setRadius(100.0f);
    b->setPos(p->getInitialPos());
    b->setInitialPos(p->getInitialPos());
    b->setBubbleContent(content);
    b->setTouchable(p->getTouchable());
    return b;
}
