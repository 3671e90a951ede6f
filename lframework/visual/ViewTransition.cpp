#include "visual/ViewTransition.h"

#include <algorithm>

namespace {

// Keeps the transition alive while its delegate runs: a delegate may replace
// the view's transition and so release this one.
using KeepAlive = LRetainScope;

void updateView(View* v, float dt) {
    if (BaseElement* e = v ? viewElement(v) : nullptr) e->update(dt);
}

void drawView(View* v) {
    if (BaseElement* e = v ? viewElement(v) : nullptr) e->draw();
}

void setViewAlpha(View* v, float alpha) {
    if (BaseElement* e = v ? viewElement(v) : nullptr) e->color.a = alpha;
}

}  // namespace

// ---------------------------------------------------------------- ViewTransition

ViewTransition* ViewTransition::initWithParams(ViewTransitionDelegate* d, float seconds) {
    delegate = d;
    duration = seconds;
    elapsed = 0;
    progress = -1;
    from = to = nullptr;
    pending.clear();
    return this;
}

bool ViewTransition::inProgress() { return progress < 1 && progress != -1; }

void ViewTransition::initTransitionParams() {
    progress = 0;
    elapsed = 0;
}

float ViewTransition::progressFor(float elapsedTime) const {
    if (!(duration > 0)) return 1;
    return elapsedTime / duration;
}

void ViewTransition::startTransition(View* f, View* t) {
    if (inProgress()) {
        pending.push_back(TransitionParams{f, t});
        return;
    }
    KeepAlive keep(this);
    if (delegate) delegate->transitionStarted(f, t);
    from = f;
    to = t;
    initTransitionParams();
}

void ViewTransition::startNextPending() {
    if (pending.empty()) return;
    TransitionParams next = pending.front();
    pending.pop_front();
    startTransition(next.from, next.to);
}

void ViewTransition::update(float dt) {
    KeepAlive keep(this);
    elapsed += dt;
    progress = progressFor(elapsed);
    if (progress >= 1) {
        progress = -1;
        if (delegate) delegate->transitionFinished(from, to);
        startNextPending();
    }
}

// ---------------------------------------------------------------- CrossfadeTransition

CrossfadeTransition* CrossfadeTransition::create(ViewTransitionDelegate* d, float seconds) {
    CrossfadeTransition* t = LAlloc<CrossfadeTransition>();
    t->initWithParams(d, seconds);
    return LAutorelease(t);
}

void CrossfadeTransition::update(float dt) {
    KeepAlive keep(this);
    elapsed += dt;
    progress = progressFor(elapsed);
    if (progress < 1) {
        updateView(from, dt);
        updateView(to, dt);
        return;
    }
    View* f = from;
    View* t = to;
    progress = -1;
    setViewAlpha(t, 1);
    if (delegate) {
        delegate->viewDeactivated(f);
        delegate->viewActivated(t);
        delegate->transitionFinished(f, t);
    }
    startNextPending();
}

void CrossfadeTransition::draw() {
    drawView(from);
    setViewAlpha(to, std::min(1.0f, std::max(0.0f, progress)));
    drawView(to);
}

// ---------------------------------------------------------------- ImmediateTransition

ImmediateTransition* ImmediateTransition::create(ViewTransitionDelegate* d) {
    ImmediateTransition* t = LAlloc<ImmediateTransition>();
    t->delegate = d;
    return LAutorelease(t);
}

void ImmediateTransition::startTransition(View* from, View* to) {
    if (!delegate) return;
    KeepAlive keep(this);
    ViewTransitionDelegate* d = delegate;
    d->transitionStarted(from, to);
    d->viewDeactivated(from);
    d->viewActivated(to);
    d->transitionFinished(from, to);
}

// ---------------------------------------------------------------- LegacyImmediateTransition

LegacyImmediateTransition* LegacyImmediateTransition::create(ViewTransitionDelegate* d) {
    LegacyImmediateTransition* t = LAlloc<LegacyImmediateTransition>();
    t->delegate = d;
    t->done = false;
    return LAutorelease(t);
}

void LegacyImmediateTransition::startTransition(View* f, View* t) {
    KeepAlive keep(this);
    if (delegate) delegate->transitionStarted(f, t);
    from = f;
    to = t;
    done = false;
}

void LegacyImmediateTransition::update(float dt) {
    (void)dt;
    if (done) return;
    // A delegate that replaces the view's transition must not free this one
    // in the middle of the switch: the pool lets go of it after the frame.
    retain();
    autorelease();
    View* f = from;
    View* t = to;
    if (delegate && f) delegate->viewDeactivated(f);
    if (delegate) delegate->viewActivated(t);
    done = true;
    if (delegate) delegate->transitionFinished(f, t);
}

void LegacyImmediateTransition::draw() {
    if (!done) {
        drawView(from);
    } else {
        drawView(to);
    }
}
