#pragma once
// A full-screen element that holds child views under integer ids and shows
// at most one of them at a time. Switching goes through a view transition,
// which calls back into the view as its delegate; while a transition runs
// the view refuses touches and swallows hardware buttons. A view without an
// active child updates, draws and touches its own elements; with one, it
// passes these on to the child.

#include "ios/LObject.h"
#include "visual/BaseElement.h"
#include "visual/ViewTransition.h"

class View : public BaseElement, public ViewTransitionDelegate {
public:
    const char* className() const override { return "View"; }

    // Element init, an empty child-view array, the logic screen size and an
    // immediate transition with this view as its delegate.
    LObject* init() override;
    void dealloc() override;

    // init, then records the parent (not retained).
    virtual View* initWithParent(View* parent);
    // Asks the parent to show this view; the root view does nothing.
    virtual void activate();
    // onShowView(id) (where a screen may build the child under id), then a
    // switch from the current view to the child under id. An id that still
    // holds no view is ignored. While a switch runs, the new one is queued
    // from the view the running ones end on, and a request for that very
    // view is refused (before the hook).
    virtual void showView(int id);
    virtual void showView(View* view);
    virtual void deactivateChild();
    // A switch from child to this view: afterwards no child is active.
    virtual void enqueueDeactivation(View* child);
    virtual void deactivate();

    // Hooks for screens; empty here.
    virtual void onActivated() {}
    virtual void onDeactivated() {}
    virtual void onShowView(int id) { (void)id; }
    virtual void onTransitionStarted(View* from, View* to) {
        (void)from;
        (void)to;
    }
    virtual void onTransitionFinished(View* from, View* to) {
        (void)from;
        (void)to;
    }
    virtual void onChildActivated(int id) { (void)id; }
    virtual void onChildDeactivated(int id) { (void)id; }

    // Children by id; a stored view is retained.
    virtual void addViewWithID(View* view, int id);
    virtual void addView(View* view);
    // Releases the view under id and leaves the id empty. The active child
    // pointer is cleared when it named that view.
    virtual void deleteView(int id);

    // ViewTransitionDelegate.
    void viewActivated(View* view) override;
    void viewDeactivated(View* view) override;
    void transitionStarted(View* from, View* to) override;
    void transitionFinished(View* from, View* to) override;

    void draw() override;
    void update(float dt) override;
    bool processButtonDown(L_BASE_BUTTON_EVENT event) override;
    bool processTouchDown(float x, float y, int index) override;
    bool processTouchUp(float x, float y, int index) override;
    bool processTouchMove(float x, float y, int index) override;
    bool processTouchCancel(float x, float y, int index) override;

    // Retains the new transition; the previous one is released once no
    // call into it is running, so a callback may replace it.
    void setTransition(ViewTransitionInterface* transition);
    ViewTransitionInterface* getTransition() const { return transition_.get(); }
    bool transitionInProgress() const;
    // The view the running switch and those queued behind it end on; null
    // when no switch runs.
    View* switchDestination() const;

    // The child under id, or null (also outside the array).
    View* getView(int id) const;
    int getViewIndex(View* view) const;
    View* getActiveView() const { return activeView_; }
    // The active child, or this view when there is none.
    View* getCurrentView();
    // Follows active children down to the deepest one.
    View* getScreenView();
    View* getParentView() const { return parentView_; }
    LArray<View>* getViews() const { return childViews_.get(); }

    // The running application's root view (not retained), or null when no
    // application runs. The application sets it when it makes its root view
    // and clears it when it ends; widgets that show themselves "in the
    // current view" start from it, without depending on the application.
    static View* applicationRootView();
    static void setApplicationRootView(View* root);

protected:
    bool inTransitionUpdate_;
    bool inTransitionDraw_;
    utility::shared<LArray<View>> childViews_;
    // The active child is one of childViews_, which holds it.
    View* activeView_;  // not retained
    // The parent holds this view among its children.
    View* parentView_;  // not retained
    utility::shared<ViewTransitionInterface> transition_;

private:
    // Runs a call on the transition while holding a reference to it.
    template <class F>
    void withTransition(F&& call);
    void forgetChild(View* view);
};
