/*
 * Builds an on/off switch from two Buttons centred one over the other: button1 (id 0) starts
 * enabled and button2 (id 1) disabled, so on() starts false. The toggle is both buttons' delegate.
 * Each press reaches onButtonPressed, which flips both enabled flags, then tells the toggle's own
 * delegate with toggleID, then runs the press handlers. Handlers are kept as shared pointers in a
 * std::set, so they run in pointer order, not in the order they were added.
 */
#include "visual/widgets/ToggleButton.h"

#include <vector>

ToggleButton* ToggleButton::create(BaseElement* up1, BaseElement* down1, BaseElement* up2, BaseElement* down2,
                                   int id) {
    ToggleButton* t = alloc();
    // A refused init has not started the element, so the raw allocation is released here instead
    // of being autoreleased.
    if (!t->initWithUpElement1DownElement1UpElement2DownElement2andID(up1, down1, up2, down2, id)) {
        t->release();
        return nullptr;
    }
    return LAutorelease(t);
}

ToggleButton* ToggleButton::initWithUpElement1DownElement1UpElement2DownElement2andID(BaseElement* up1,
                                                                                     BaseElement* down1,
                                                                                     BaseElement* up2,
                                                                                     BaseElement* down2, int id) {
    // Checked before BaseElement::init, so a refused call leaves the object untouched for create
    // to release.
    if (!up1 || !down1 || !up2 || !down2) return nullptr;
    BaseElement::init();
    toggleID = id;
    // These ids 0 and 1 are the only button ids that onButtonPressed flips on.
    button1 = Button::create(up1, down1, 0);
    button2 = Button::create(up2, down2, 1);
    button1->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    button2->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
    setSize(button1->getSize());
    addChildwithID(button1, 0);
    addChildwithID(button2, 1);
    // Starting with exactly one enabled button, toggle keeps exactly one enabled by flipping both,
    // as long as nothing else sets their flags.
    button2->setEnabled(false);
    button1->setDelegate(this);
    button2->setDelegate(this);
    return this;
}

void ToggleButton::onButtonPressed(int buttonId) {
    // The delegate or a handler may drop the last reference to the toggle; the scope keeps it
    // alive until the handlers are done.
    LRetainScope keepSelf(this);
    if (buttonId == 0 || buttonId == 1) toggle();
    if (delegate) delegate->onButtonPressed(toggleID);
    // Runs over a copy, so a handler that adds handlers does not disturb this loop; one added now
    // first runs on the next press.
    std::vector<Listener> run(listeners.begin(), listeners.end());
    for (const Listener& l : run)
        if (l && *l) (*l)(this);
}

void ToggleButton::setTouchIncreaseLeftRightTopBottom(float left, float right, float top, float bottom) {
    if (button1) button1->setTouchIncreaseLeftRightTopBottom(left, right, top, bottom);
    if (button2) button2->setTouchIncreaseLeftRightTopBottom(left, right, top, bottom);
}

void ToggleButton::toggle() {
    if (button1) button1->setEnabled(!button1->isEnabled());
    if (button2) button2->setEnabled(!button2->isEnabled());
}

// False while button2 is null.
bool ToggleButton::on() { return button2 && button2->isEnabled(); }

void ToggleButton::addPressHandler(std::function<void(ToggleButton*)> handler) {
    // Each call wraps the handler in a new shared pointer, so adding the same function twice
    // stores two entries that both run.
    listeners.insert(std::make_shared<std::function<void(ToggleButton*)>>(std::move(handler)));
}
