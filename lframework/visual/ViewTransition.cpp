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

HeldView::HeldView(View* view, ViewTransitionDelegate* delegate) : view_(view) {
    BaseElement* element = view ? viewElement(view) : nullptr;
    if (element && element != dynamic_cast<BaseElement*>(delegate)) ref_ = element;
}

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

View* ViewTransition::destination() {
    if (!inProgress()) return nullptr;
    return pending.empty() ? to : pending.back().to.get();
}

void ViewTransition::hold(View* f, View* t) {
    heldFrom = HeldView(f, delegate);
    heldTo = HeldView(t, delegate);
    from = f;
    to = t;
}

void ViewTransition::clear() { hold(nullptr, nullptr); }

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
        pending.push_back(TransitionParams{HeldView(f, delegate), HeldView(t, delegate)});
        return;
    }
    KeepAlive keep(this);
    // Held from here: the delegate's start hook may already drop a view.
    const HeldView heldF(f, delegate), heldT(t, delegate);
    if (delegate) delegate->transitionStarted(f, t);
    hold(f, t);
    initTransitionParams();
}

void ViewTransition::startNextPending() {
    if (pending.empty()) return;
    // The copy holds the pair while it starts.
    TransitionParams next = pending.front();
    pending.pop_front();
    startTransition(next.from.get(), next.to.get());
}

void ViewTransition::update(float dt) {
    KeepAlive keep(this);
    elapsed += dt;
    progress = progressFor(elapsed);
    if (progress >= 1) {
        progress = -1;
        // The delegate's calls may start another switch, which takes the
        // transition's slots: the finished pair is held here until then.
        const HeldView f = heldFrom, t = heldTo;
        clear();
        if (delegate) delegate->transitionFinished(f.get(), t.get());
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
    // Held until the delegate is done with them (see ViewTransition::update).
    const HeldView f = heldFrom, t = heldTo;
    clear();
    progress = -1;
    setViewAlpha(t.get(), 1);
    if (delegate) {
        delegate->viewDeactivated(f.get());
        delegate->viewActivated(t.get());
        delegate->transitionFinished(f.get(), t.get());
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
    // A switch still waiting for its update leaves the view shown now: the
    // new pair starts from there, whatever the caller took for it.
    const HeldView heldF = !done && switchPending ? heldFrom : HeldView(f, delegate);
    const HeldView heldT(t, delegate);
    f = heldF.get();
    if (delegate) delegate->transitionStarted(f, t);
    heldFrom = heldF;
    heldTo = heldT;
    from = f;
    to = t;
    done = false;
    switchPending = true;
}

void LegacyImmediateTransition::update(float dt) {
    (void)dt;
    if (done) return;
    // A delegate that replaces the view's transition must not free this one
    // in the middle of the switch: the pool lets go of it after the frame.
    retain();
    autorelease();
    const HeldView heldF = heldFrom, heldT = heldTo;
    View* f = heldF.get();
    View* t = heldT.get();
    if (delegate && f) delegate->viewDeactivated(f);
    if (delegate) delegate->viewActivated(t);
    done = true;
    switchPending = false;
    if (delegate) delegate->transitionFinished(f, t);
    // What it draws from now on (the incoming view) stays held; the
    // outgoing one is let go, unless a callback started another switch.
    if (done) {
        heldFrom = HeldView();
        from = nullptr;
    }
}

void LegacyImmediateTransition::draw() {
    if (!done) {
        drawView(from);
    } else {
        drawView(to);
    }
}
