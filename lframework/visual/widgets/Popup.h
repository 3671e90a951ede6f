#pragma once
// Popup: a modal panel shown on top of the current screen. It plays a show
// timeline when shown and a hide timeline when closed (both supplied by a
// subclass through addShowTimelines / addHideTimelines), forwards its
// buttons to a PopupDelegate, passes no touch to its children while an
// animation is starting or running, and takes every touch while it is
// open and modal (also touches outside the panel). Child 0 is the bottom
// layer, a plain container of the popup's size.
//
// Life: created (blocked) -> showing -> open (show timeline finished) ->
// closing (hidePopup) -> closed (hide timeline finished: popupClosed, then
// the popup is removed from its parent at the parent's next update).

#include "math/Geometry.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"
#include "visual/widgets/Button.h"

class Popup;

class PopupDelegate {
public:
    virtual void popupClosed(Popup* popup) { (void)popup; }
    virtual void popupClosePressed(Popup* popup) { (void)popup; }
    virtual void popupCustomButtonPressed(Popup* popup, int id) {
        (void)popup;
        (void)id;
    }
    virtual ~PopupDelegate() = default;
};

class Popup : public BaseElement, public TimelineDelegate, public ButtonDelegate {
public:
    // The button id that closes the popup.
    static constexpr int kCloseButtonID = 0;

    // Back-button modes.
    enum BackButtonMode : int { BACK_CLOSES = 0, BACK_SWALLOWED = 1, BACK_IGNORED = 2 };

    const char* className() const override { return "Popup"; }

    // The element's initialisation; the show timeline id becomes 0 and the
    // hide timeline id 1. (No constructor of its own: a user-written
    // constructor lets the compiler drop the zero fill of the allocation.)
    LObject* init() override;

    // The subclass adds its show (id showTimelineId) and hide (id
    // hideTimelineId) timelines here; bootstrap makes the popup their
    // delegate when they have none.
    virtual void addShowTimelines() {}
    virtual void addHideTimelines() {}
    virtual void playShowTimelines();
    virtual void playHideTimelines();
    // A top and a bottom picture with the middle quad tiled between them
    // over the given height; null (release the object) when a picture is
    // missing.
    virtual Popup* initWithTopMiddleBottomHeight(int topQuad, int middleQuad, int bottomQuad, float height);
    // The size of the atlas quad.
    virtual Popup* init(int quad);
    virtual Popup* init(const Vector& size);
    void timelineFinished(Timeline* timeline) override;
    void onButtonPressed(int id) override;
    virtual void showPopup();
    virtual void hidePopup();

    BaseElement* getBottomLayer() { return getChild(0); }
    // Adds the popup to the innermost active view of the application's root
    // view and plays the show timelines. Nothing without an application.
    void showInCurrentView();
    // The same below the given root view.
    void showInCurrentView(BaseElement* root);

    bool processTouchDown(float px, float py, int index) override;
    bool processTouchMove(float px, float py, int index) override;
    bool processTouchUp(float px, float py, int index) override;
    bool processButtonDown(L_BASE_BUTTON_EVENT event) override;

    void setDelegate(PopupDelegate* d) { delegate = d; }
    PopupDelegate* getDelegate() const { return delegate; }
    bool isBlocked() const { return blocked; }

    bool modal;
    bool blocked;
    int backButtonMode;
    PopupDelegate* delegate;  // not retained
    int showTimelineId;
    int hideTimelineId;

protected:
    void bootstrap(const Vector& size);
};
