#pragma once
// The hand of the tutorial: a clone of the tutorial's tap animation that
// the play field moves onto the bubble to pop.

#include "visual/BaseElement.h"

class FlashAnimation;

class TutorialHand : public BaseElement {
public:
    const char* className() const override { return "TutorialHand"; }
    static TutorialHand* create();
    LObject* init() override;
    // Loops the tap animation.
    void onTap();
    FlashAnimation* getAnimation() const { return animation_; }

private:
    FlashAnimation* animation_;  // held as a child
};
