#pragma once
// View transitions: the objects through which a view switches from one
// child view to another. A transition decides how long the switch takes,
// what is drawn meanwhile, and when its delegate (the view) hears that the
// outgoing view was deactivated and the incoming one activated.
//
//   ImmediateTransition        switches at once inside startTransition.
//   LegacyImmediateTransition  switches in its next update; draws the
//                              outgoing view until then. A second start
//                              before that replaces the incoming view and
//                              keeps the outgoing one (the view shown now).
//   CrossfadeTransition        draws the incoming view over the outgoing one
//                              with an alpha growing from 0 to 1 over its
//                              duration; switches requested meanwhile wait in
//                              a queue and start when it finishes.
//
// A transition holds a reference to every view it will update, draw or hand
// to its delegate (the running pair and the queued ones) until it is done
// with it: the delegate may drop a view from its children when it is
// deactivated while the same view still waits in the queue. The delegate
// itself (a view switching to or from itself) is not held, which would make
// a cycle.
//
// Main thread only.

#include <deque>

#include "ios/LObject.h"
#include "visual/BaseElement.h"

class View;

// The element of a view: a view is an element (its first base). Defined
// together with View; the transitions update, draw and fade views through it.
BaseElement* viewElement(View* view);

class ViewTransitionDelegate {
public:
    virtual void viewActivated(View* view) = 0;
    virtual void viewDeactivated(View* view) = 0;
    virtual void transitionStarted(View* from, View* to) = 0;
    virtual void transitionFinished(View* from, View* to) = 0;
    virtual ~ViewTransitionDelegate() = default;
};

class ViewTransitionInterface : public LObject, public BaseElementInterface {
public:
    const char* className() const override { return "ViewTransitionInterface"; }
    virtual void startTransition(View* from, View* to) = 0;
    virtual bool inProgress() = 0;
    // Where the running switch and the queued ones end: the view that will
    // be shown once they are all done; null when no switch is under way.
    virtual View* destination() { return nullptr; }
};

// A view held by a transition (see above): the pointer the delegate gets,
// and a reference unless the view is the delegate.
class HeldView {
public:
    HeldView() = default;
    HeldView(View* view, ViewTransitionDelegate* delegate);
    View* get() const { return view_; }

private:
    View* view_ = nullptr;
    utility::shared<BaseElement> ref_;
};

// A timed transition: progress runs from 0 to 1 over the duration; -1 when
// idle.
class ViewTransition : public ViewTransitionInterface {
public:
    struct TransitionParams {
        HeldView from;
        HeldView to;
    };

    const char* className() const override { return "ViewTransition"; }
    ViewTransition* initWithParams(ViewTransitionDelegate* delegate, float duration);

    bool inProgress() override;
    View* destination() override;
    // Idle: starts at once (transitionStarted, then progress 0). Running:
    // the pair waits in the queue.
    void startTransition(View* from, View* to) override;
    void update(float dt) override;
    void draw() override {}
    virtual void initTransitionParams();

    float getProgress() const { return progress; }
    float getDuration() const { return duration; }
    size_t pendingCount() const { return pending.size(); }
    ViewTransitionDelegate* getDelegate() const { return delegate; }

protected:
    // elapsed / duration; a transition without duration is complete at once
    // (dividing would give NaN or infinity).
    float progressFor(float elapsedTime) const;
    // Takes the first waiting pair off the queue and starts it.
    void startNextPending();

    float elapsed;
    float duration;
    // Takes the running pair (see HeldView); clear() lets go of it.
    void hold(View* from, View* to);
    void clear();

    std::deque<TransitionParams> pending;
    View* from;
    View* to;
    HeldView heldFrom;
    HeldView heldTo;
    float progress;
    ViewTransitionDelegate* delegate;
};

class CrossfadeTransition : public ViewTransition {
public:
    const char* className() const override { return "CrossfadeTransition"; }
    static CrossfadeTransition* create(ViewTransitionDelegate* delegate, float duration);
    void update(float dt) override;
    void draw() override;
};

class ImmediateTransition : public ViewTransitionInterface {
public:
    const char* className() const override { return "ImmediateTransition"; }
    static ImmediateTransition* create(ViewTransitionDelegate* delegate);
    void startTransition(View* from, View* to) override;
    bool inProgress() override { return false; }
    void update(float) override {}
    void draw() override {}

    ViewTransitionDelegate* delegate;
};

class LegacyImmediateTransition : public ViewTransitionInterface {
public:
    const char* className() const override { return "LegacyImmediateTransition"; }
    static LegacyImmediateTransition* create(ViewTransitionDelegate* delegate);
    // Started again before its switch ran, it keeps the view it would
    // leave (the one on screen) and takes only the new incoming view: the
    // from of a later request is the earlier request's target, which was
    // never shown.
    void startTransition(View* from, View* to) override;
    bool inProgress() override { return !done; }
    View* destination() override { return done ? nullptr : to; }
    void update(float dt) override;
    void draw() override;

    bool done;
    bool switchPending = false;  // started, and its update has not switched yet
    View* to;
    View* from;
    HeldView heldFrom;
    HeldView heldTo;
    ViewTransitionDelegate* delegate;
};
