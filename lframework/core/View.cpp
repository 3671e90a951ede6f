#include "core/View.h"

#include "gfx/LGLBatch.h"
#include "gfx/ScreenSizeMgr.h"
#include "visual/widgets/ViewHost.h"

namespace {
View* g_applicationRoot = nullptr;

// Popups and overlays go to the front view of the view they are shown
// over; an element that is no view hosts them itself.
BaseElement* frontViewOf(BaseElement* element) {
    View* view = dynamic_cast<View*>(element);
    return view ? view->getScreenView() : element;
}
}  // namespace

View* View::applicationRootView() { return g_applicationRoot; }

void View::setApplicationRootView(View* root) {
    g_applicationRoot = root;
    ViewHost::setApplicationRoot(root);
}

LObject* View::init() {
    if (!BaseElement::init()) return nullptr;
    // Once per process, thread-safe: the widgets' way to the front view.
    static const bool registered = (ViewHost::setFrontViewOf(&frontViewOf), true);
    (void)registered;
    childViews_.adopt(LAlloc<LArray<View>>());
    if (!childViews_->init()) {
        childViews_ = nullptr;
        return nullptr;
    }
    activeView_ = nullptr;
    parentView_ = nullptr;
    setSize(ScreenSizeMgr::SCREEN);
    transition_ = ImmediateTransition::create(this);
    return this;
}

View* View::initWithParent(View* parent) {
    if (!init()) return nullptr;
    parentView_ = parent;
    return this;
}

void View::dealloc() {
    transition_ = nullptr;
    activeView_ = nullptr;
    if (childViews_) {
        // Children that outlive this view must not point back at it.
        for (int i = 0; i < childViews_->count(); ++i) {
            View* child = childViews_->objectAtIndex(i);
            if (child && child->parentView_ == this) child->parentView_ = nullptr;
        }
        childViews_ = nullptr;
    }
    BaseElement::dealloc();
}

template <class F>
void View::withTransition(F&& call) {
    // A callback may replace (and so release) the transition while it runs.
    utility::shared<ViewTransitionInterface> t = transition_;
    if (t) call(t.get());
}

void View::setTransition(ViewTransitionInterface* transition) { transition_ = transition; }

bool View::transitionInProgress() const { return transition_ && transition_->inProgress(); }

// ---- children ----

void View::forgetChild(View* view) {
    if (view && view == activeView_) activeView_ = nullptr;
}

void View::addViewWithID(View* view, int id) {
    if (!childViews_ || id < 0) return;
    View* old = childViews_->safeObjectAtIndex(id);
    if (old != view) forgetChild(old);
    childViews_->setObjectAt(view, id);
}

void View::addView(View* view) {
    if (!childViews_) return;
    addViewWithID(view, childViews_->lastIndex() + 1);
}

void View::deleteView(int id) {
    if (!childViews_) return;
    View* old = childViews_->safeObjectAtIndex(id);
    if (!old) return;
    forgetChild(old);
    childViews_->unsetObjectAtIndex(id);
}

View* View::getView(int id) const { return childViews_ ? childViews_->safeObjectAtIndex(id) : nullptr; }

int View::getViewIndex(View* view) const {
    if (!childViews_ || !view) return -1;
    return childViews_->indexOfObject(view);
}

View* View::getCurrentView() { return activeView_ ? activeView_ : this; }

View* View::getScreenView() {
    View* v = this;
    while (v->activeView_) v = v->activeView_;
    return v;
}

// ---- activation ----

View* View::switchDestination() const { return transitionInProgress() ? transition_->destination() : nullptr; }

void View::showView(int id) {
    // A second request for the screen the running switches already lead to
    // (a quick second tap) is refused before the hook, which would build
    // that screen again under the switch that fades it in.
    View* destination = switchDestination();
    if (destination && destination == getView(id)) return;
    // The hook comes first: a screen may build the child under id there.
    onShowView(id);
    View* target = getView(id);
    if (!target) return;
    // A switch asked while others run waits for them: it starts from the
    // view they end on, not from the one they are leaving.
    View* from = destination ? destination : getCurrentView();
    withTransition([&](ViewTransitionInterface* t) { t->startTransition(from, target); });
}

void View::showView(View* view) {
    int id = getViewIndex(view);
    if (id >= 0) showView(id);
}

void View::activate() {
    if (parentView_) parentView_->showView(this);
}

void View::enqueueDeactivation(View* child) {
    withTransition([&](ViewTransitionInterface* t) { t->startTransition(child, this); });
}

void View::deactivate() {
    if (parentView_) parentView_->enqueueDeactivation(this);
}

void View::deactivateChild() {
    if (activeView_) enqueueDeactivation(activeView_);
}

// ---- transition delegate ----

void View::transitionStarted(View* from, View* to) { onTransitionStarted(from, to); }

void View::transitionFinished(View* from, View* to) { onTransitionFinished(from, to); }

void View::viewDeactivated(View* view) {
    int id = getViewIndex(view);
    if (id < 0) return;
    // Hooks may delete the view (the game drops a finished screen from
    // onChildDeactivated): keep it alive until the sequence is over.
    view->retain();
    activeView_ = nullptr;
    view->onViewHidden();
    onViewShown();
    view->onDeactivated();
    onChildDeactivated(id);
    view->release();
}

void View::viewActivated(View* view) {
    int id = getViewIndex(view);
    if (id < 0) {
        activeView_ = nullptr;
        return;
    }
    view->retain();
    activeView_ = view;
    view->onActivated();
    onViewHidden();
    view->onViewShown();
    onChildActivated(id);
    view->release();
}

// ---- frame ----

void View::update(float dt) {
    if (inTransitionUpdate_) {
        BaseElement::update(dt);
        return;
    }
    if (transitionInProgress()) {
        inTransitionUpdate_ = true;
        withTransition([&](ViewTransitionInterface* t) { t->update(dt); });
        inTransitionUpdate_ = false;
    } else if (activeView_) {
        activeView_->update(dt);
    } else {
        BaseElement::update(dt);
    }
}

void View::draw() {
    if (inTransitionDraw_) {
        BaseElement::draw();
        return;
    }
    if (transitionInProgress()) {
        inTransitionDraw_ = true;
        withTransition([&](ViewTransitionInterface* t) { t->draw(); });
        inTransitionDraw_ = false;
    } else if (activeView_) {
        // The view's transform and colour wrap the child; its own elements
        // are not drawn while a child is shown.
        preDraw();
        activeView_->draw();
        restoreTransformations(this);
        lGLBatch.popColor();
    } else {
        BaseElement::draw();
    }
}

// ---- input ----

bool View::processButtonDown(L_BASE_BUTTON_EVENT event) {
    if (transitionInProgress()) return true;
    if (activeView_) return activeView_->processButtonDown(event);
    return BaseElement::processButtonDown(event);
}

bool View::processTouchDown(float x, float y, int index) {
    if (transitionInProgress()) return false;
    if (activeView_) return activeView_->processTouchDown(x, y, index);
    return BaseElement::processTouchDown(x, y, index);
}

bool View::processTouchUp(float x, float y, int index) {
    if (transitionInProgress()) return false;
    if (activeView_) return activeView_->processTouchUp(x, y, index);
    return BaseElement::processTouchUp(x, y, index);
}

bool View::processTouchMove(float x, float y, int index) {
    if (transitionInProgress()) return false;
    if (activeView_) return activeView_->processTouchMove(x, y, index);
    return BaseElement::processTouchMove(x, y, index);
}

bool View::processTouchCancel(float x, float y, int index) {
    if (transitionInProgress()) return false;
    if (activeView_) return activeView_->processTouchCancel(x, y, index);
    return BaseElement::processTouchCancel(x, y, index);
}

BaseElement* viewElement(View* view) { return view; }
