#pragma once
// Pressable elements. A button shows one child element while released and
// another while pressed, and reports a completed press to its
// ButtonDelegate (with the button's id) and then to its listeners.
//
// Button: child 0 is the up look, child 1 the down look. Its hit test can
// be enlarged per side and is 15 units more tolerant once the finger is
// down; a finger that leaves that zone releases the button for good (the
// finger must lift and press again).

#include <functional>
#include <memory>
#include <set>

#include "visual/BaseElement.h"

class XMLNode;

// Told of completed presses by buttons, toggles and popups.
class ButtonDelegate {
public:
    virtual void onButtonPressed(int id) { (void)id; }
    virtual ~ButtonDelegate() = default;
};

class Button : public BaseElement {
public:
    using Listener = std::shared_ptr<std::function<void(Button*)>>;

    const char* className() const override { return "Button"; }

    // Autoreleased; null when up or down is null.
    static Button* create(BaseElement* up, BaseElement* down, int id);

    // Element init, the id, state 0, no touch increases, TOUCH_ZONE on.
    virtual Button* initWithID(int id);
    // initWithID; up becomes child 0 and down child 1 (both pinned to the
    // top-left corner); the button takes the down look's size; state 0.
    virtual Button* initWithUpElementDownElementandID(BaseElement* up, BaseElement* down, int id);
    virtual void setTouchIncreaseLeftRightTopBottom(float left, float right, float top, float bottom);
    // The enlarged rectangle (plus 15 units of slack unless forTouchDown)
    // mapped through the transform of the last draw holds the point.
    virtual bool isInTouchZoneXYforTouchDown(float px, float py, bool forTouchDown);
    // 0 up, 1 down: enables child 0 or child 1.
    virtual void setState(int s);
    // An empty button with the "buttonID" attribute as its id (autoreleased).
    static Button* createFromXML(XMLNode* node);

    bool processTouchDown(float px, float py, int index) override;
    bool processTouchUp(float px, float py, int index) override;
    bool processTouchMove(float px, float py, int index) override;
    // Child 1 (the down look) also gives the button its size.
    void addChildwithID(BaseElement* child, int id) override;

    // Adds a new listener holding a copy of the handler; adding one twice
    // runs it twice per press.
    void addPressHandler(std::function<void(Button*)> handler);

    void setDelegate(ButtonDelegate* d) { delegate = d; }
    int getState() const { return state; }

    int buttonID;
    int state;
    ButtonDelegate* delegate;  // not retained
    float touchIncreaseLeft, touchIncreaseRight, touchIncreaseTop, touchIncreaseBottom;
    std::set<Listener> listeners;

protected:
    bool mayHandle(int index) const { return index < 1 || (touchMode & TOUCH_MULTITOUCH) != 0; }
    void firePress();
};
