#pragma once
// The tutorial's step table and the manager that counts its steps. The
// tutorial teaches the three moves on four still bubbles stacked in the
// middle of the screen; the play field builds them and reacts to each step
// (GameScene::onTutorialStepStarted).

#include <vector>

#include "math/Geometry.h"
#include "ios/LObject.h"

class Bubble;
class BubbleContent;

class TutorialParams : public LObject {
public:
    const char* className() const override { return "TutorialParams"; }
    static TutorialParams* createWithParams(Vector position, bool touchable);
    Vector getInitialPos() const { return position_; }
    bool getTouchable() const { return touchable_; }

private:
    Vector position_;
    bool touchable_;
};

class TutorialDelegate {
public:
    virtual void onTutorialStepStarted(int step) = 0;
    virtual ~TutorialDelegate() = default;
};

// A plain object (not reference counted).
class TutorialManager {
public:
    static constexpr int kStepCount = 4;

    // Fills the step table from the logic screen size.
    static TutorialManager* create(TutorialDelegate* delegate);
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;

    // Reports the current step to the delegate, then counts it.
    void startNextStep();
    // A still bubble (radius 100) at the step's position holding the
    // content, touchable as the table says; null for a step outside the
    // table.
    Bubble* createBubbleForStep(int step, BubbleContent* content);

    int getNextStep() const { return nextStep_; }
    // Null outside the table.
    TutorialParams* getParams(int step) const;

private:
    explicit TutorialManager(TutorialDelegate* delegate);

    TutorialDelegate* delegate_;
    int nextStep_ = 0;
    std::vector<utility::shared<TutorialParams>> steps_;
};
