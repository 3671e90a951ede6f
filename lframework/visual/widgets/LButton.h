#pragma once
// LButton: a button whose two looks sit centred in an inner container. The
// pressed look is shown while the tracked finger is down inside the
// button's own touch zone; it follows the finger out (the up look comes
// back) and in again, and lifting the finger inside fires the press. Only
// the finger that pressed it is followed.

#include <functional>
#include <memory>
#include <set>

#include "visual/BaseElement.h"
#include "visual/widgets/Button.h"

class LButton : public BaseElement {
public:
    using Listener = std::shared_ptr<std::function<void(LButton*)>>;

    enum TrackingState : int { IDLE = 0, PRESSED_INSIDE = 1, PRESSED_OUTSIDE = 2 };

    const char* className() const override { return "LButton"; }

    // Autoreleased; null when up or down is null.
    static LButton* create(BaseElement* up, BaseElement* down, int id, ButtonDelegate* delegate);

    // Null (release the object) when up or down is null.
    virtual LButton* init(BaseElement* up, BaseElement* down, int id, ButtonDelegate* delegate);
    // Shows the down look.
    virtual void animPress();
    // Shows the up look; completed is true for a press that fires.
    virtual void animRelease(bool completed);

    void setDelegate(ButtonDelegate* d) { delegate = d; }
    // Adds a new listener holding a copy of the handler; adding one twice
    // runs it twice per press.
    void addPressHandler(std::function<void(LButton*)> handler);

    int getTrackingState() const { return trackingState; }
    BaseElement* getContainer() const { return container; }
    BaseElement* getUpElement() const { return upElement; }
    BaseElement* getDownElement() const { return downElement; }

    std::set<Listener> listeners;
    BaseElement* container;  // held as child 0
    int trackingState;
    int buttonID;
    int trackedTouch;
    ButtonDelegate* delegate;  // not retained
    BaseElement* upElement;    // held by the container
    BaseElement* downElement;  // held by the container

private:
    using BaseElement::init;
    bool onDown(float px, float py, int index);
    bool onMove(float px, float py, int index);
    bool onUp(float px, float py, int index);
};
