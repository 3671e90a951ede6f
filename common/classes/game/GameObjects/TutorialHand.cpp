/*
 * Wraps the tutorial's Flash animation as a centred child. If the resource cannot be loaded the
 * hand stays empty and onTap does nothing; otherwise onTap stops every timeline and replays the
 * tap one in a loop.
 */
#include "classes/game/GameObjects/TutorialHand.h"

#include "res_gen/Resources.h"
#include "visual/images/FlashAnimation.h"

namespace {
constexpr int kResTutorial = 55;
}

TutorialHand* TutorialHand::create() { return LCreate<TutorialHand>(); }

LObject* TutorialHand::init() {
    if (!BaseElement::init()) return nullptr;
    animation_ = FlashAnimation::createWithRes(kResTutorial, true);
    if (animation_) {
        animation_->setAnchors(ANCHOR_CENTER);
        addChild(animation_);
    }
    return this;
}

void TutorialHand::onTap() {
    if (!animation_) return;
    animation_->stopAllTimelines();
    animation_->setTimelineLoopType(FX_TUTORIAL_TAP, TIMELINE_REPLAY);
    animation_->playTimeline(FX_TUTORIAL_TAP);
}
