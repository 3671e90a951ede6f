#pragma once
// Processing: a full-screen busy overlay. It dims the screen (dark 0.1 s
// after it is shown), swallows every touch, and tells its delegate of every
// lifted finger. Its hide timeline fades it out over 0.2 s and then removes
// it from its parent. The overlay's colour is not passed to its children,
// so pictures and text a subclass adds keep their own colours.
//
// ProcessingSupervisor shows an overlay over the innermost current view and
// hides it.

#include "visual/Timeline.h"
#include "visual/primitives/RectangleElement.h"

class ProcessingDelegate {
public:
    virtual void handleUserProcessingInterrupt() = 0;
    virtual ~ProcessingDelegate() = default;
};

class Processing : public RectangleElement, public TimelineDelegate {
public:
    static constexpr int kShowTimeline = 0;
    static constexpr int kHideTimeline = 1;

    const char* className() const override { return "Processing"; }

    // Autoreleased.
    static Processing* create(ProcessingDelegate* delegate);

    virtual Processing* initWith(ProcessingDelegate* delegate);
    // The hide timeline finished: the overlay leaves its parent.
    void timelineFinished(Timeline* timeline) override;

    bool processTouchDown(float px, float py, int index) override;
    bool processTouchMove(float px, float py, int index) override;
    bool processTouchUp(float px, float py, int index) override;

    void setDelegate(ProcessingDelegate* d) { delegate = d; }

    ProcessingDelegate* delegate;  // not retained

private:
    using RectangleElement::init;
};

class ProcessingSupervisor {
public:
    // Adds p (pinned to the top-left corner) to the innermost current view
    // of the application's root view and plays its show timeline. Nothing
    // for a null p or without an application.
    static void show(Processing* p);
    // The same below the given root view.
    static void show(Processing* p, BaseElement* root);
    // Plays p's hide timeline; the overlay removes itself when it ends.
    static void hide(Processing* p);
};
