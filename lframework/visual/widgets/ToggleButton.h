#pragma once
// ToggleButton: an on/off switch made of two Buttons of which one is shown
// at a time. Every completed press of the shown button flips which one is
// shown before the toggle's delegate and listeners hear of it, so on()
// already gives the new state inside them.

#include <functional>
#include <memory>
#include <set>

#include "visual/BaseElement.h"
#include "visual/widgets/Button.h"

class ToggleButton : public BaseElement, public ButtonDelegate {
public:
    using Listener = std::shared_ptr<std::function<void(ToggleButton*)>>;

    const char* className() const override { return "ToggleButton"; }

    static ToggleButton* alloc() { return LAlloc<ToggleButton>(); }
    // Autoreleased; null when any look is null.
    static ToggleButton* create(BaseElement* up1, BaseElement* down1, BaseElement* up2, BaseElement* down2, int id);

    // ButtonDelegate side: a press of either button flips the toggle, then
    // the delegate and the listeners hear of it with the toggle's own id.
    void onButtonPressed(int buttonId) override;
    // Null (release the object) when any look is null.
    virtual ToggleButton* initWithUpElement1DownElement1UpElement2DownElement2andID(BaseElement* up1,
                                                                                   BaseElement* down1,
                                                                                   BaseElement* up2,
                                                                                   BaseElement* down2, int id);
    virtual void setTouchIncreaseLeftRightTopBottom(float left, float right, float top, float bottom);
    virtual void toggle();
    // The second button is shown.
    virtual bool on();

    void setDelegate(ButtonDelegate* d) { delegate = d; }
    void addPressHandler(std::function<void(ToggleButton*)> handler);

    ButtonDelegate* delegate;  // not retained
    int toggleID;
    Button* button1;  // held as child 0
    Button* button2;  // held as child 1
    std::set<Listener> listeners;
};
