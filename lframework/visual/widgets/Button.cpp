/*
 * Implements the two-state button. A touch down inside the hit zone sets state 1 and enables the
 * down look. A move beyond the slackened zone drops the button back to 0 for good, and a touch up
 * still inside fires the press. The hit zone is the element's rectangle grown by the per-side
 * increases and mapped through touchZoneMatrix. Each touch handler first passes the event to
 * BaseElement, then acts only on the first touch unless multitouch is on.
 */
#include "visual/widgets/Button.h"

#include <vector>

#include "ios/LString.h"
#include "ios/XMLNode.h"

namespace {

// Extra tolerance of the hit test once the finger is down.
constexpr float kTrackingSlack = 15.0f;

// Whether p lies inside the parallelogram that the rectangle (l, t, r, b)
// becomes under the row-vector transform m.
bool insideMappedRect(const Matrix3x3& m, float l, float t, float r, float b, Vector p) {
    auto map = [&](float u, float v) { return Vector{u * m[0] + v * m[3] + m[6], u * m[1] + v * m[4] + m[7]}; };
    const Vector LT = map(l, t), LB = map(l, b), RT = map(r, t), RB = map(r, b);
    auto cross = [](Vector A, Vector B, Vector P) { return (B.x - A.x) * (P.y - B.y) - (P.x - B.x) * (B.y - A.y); };
    const bool cl = cross(LT, LB, p) > 0;
    const bool cr = cross(RT, RB, p) > 0;
    const bool ct = cross(LT, RT, p) > 0;
    const bool cb = cross(LB, RB, p) > 0;
    // The point is inside when it lies on opposite sides of the left and right edges and on
    // opposite sides of the top and bottom edges. Take the identity transform, the rectangle
    // (0,0,10,10) and p (5,5): the left edge gives -50, right 50, top 50 and bottom -50, so p is
    // inside. A point exactly on an edge gives 0, which counts as outside that edge.
    return cl != cr && ct != cb;
}

}  // namespace

Button* Button::create(BaseElement* up, BaseElement* down, int id) {
    Button* b = LAlloc<Button>();
    if (!b->initWithUpElementDownElementandID(up, down, id)) {
        b->release();
        return nullptr;
    }
    return LAutorelease(b);
}

Button* Button::initWithID(int id) {
    BaseElement::init();
    buttonID = id;
    state = 0;
    touchIncreaseLeft = touchIncreaseRight = touchIncreaseTop = touchIncreaseBottom = 0;
    setTouchMode(TOUCH_ZONE, true);
    return this;
}

Button* Button::initWithUpElementDownElementandID(BaseElement* up, BaseElement* down, int id) {
    if (!up || !down) return nullptr;
    initWithID(id);
    up->parentAnchor = ANCHOR_LEFT_TOP;
    down->parentAnchor = ANCHOR_LEFT_TOP;
    addChildwithID(up, 0);
    addChildwithID(down, 1);
    setState(0);
    return this;
}

void Button::addChildwithID(BaseElement* child, int id) {
    BaseElement::addChildwithID(child, id);
    if (!child) return;
    child->parentAnchor = ANCHOR_LEFT_TOP;
    if (id == 1) {
        width = child->width;
        height = child->height;
        // Adding the down look disables it at once, so the button shows its up look.
        setState(0);
    }
}

void Button::setTouchIncreaseLeftRightTopBottom(float left, float right, float top, float bottom) {
    touchIncreaseLeft = left;
    touchIncreaseRight = right;
    touchIncreaseTop = top;
    touchIncreaseBottom = bottom;
}

bool Button::isInTouchZoneXYforTouchDown(float px, float py, bool forTouchDown) {
    // Take drawX 100, width 50, no increases and the identity transform. A touch down must land in
    // 100..150, while a move or a touch up stays inside anywhere in 85..165.
    const float slack = forTouchDown ? 0.0f : kTrackingSlack;
    return insideMappedRect(touchZoneMatrix, drawX - touchIncreaseLeft - slack, drawY - touchIncreaseTop - slack,
                            drawX + width + touchIncreaseRight + slack, drawY + height + touchIncreaseBottom + slack,
                            Vector{px, py});
}

void Button::setState(int s) {
    state = s;
    if (BaseElement* up = getChild(0)) up->setEnabled(s == 0);
    if (BaseElement* down = getChild(1)) down->setEnabled(s == 1);
}

Button* Button::createFromXML(XMLNode* node) {
    int id = 0;
    if (node) {
        LString* key = LString::createWithAscii("buttonID");
        id = node->intAttr(key, 0);
    }
    Button* b = LAlloc<Button>();
    b->initWithID(id);
    return LAutorelease(b);
}

bool Button::processTouchDown(float px, float py, int index) {
    LRetainScope keepSelf(this);
    (void)BaseElement::processTouchDown(px, py, index);
    // Only a released button starts a press, so a second touch on a pressed button is ignored.
    if (!mayHandle(index) || state != 0) return false;
    if (!isInTouchZoneXYforTouchDown(px, py, true)) return false;
    setState(1);
    return true;
}

bool Button::processTouchMove(float px, float py, int index) {
    LRetainScope keepSelf(this);
    (void)BaseElement::processTouchMove(px, py, index);
    if (!mayHandle(index) || state != 1) return false;
    if (isInTouchZoneXYforTouchDown(px, py, false)) return true;
    // Only processTouchDown moves state 0 to 1, so a finger that comes back into the zone does
    // nothing until a new touch down.
    setState(0);
    return false;
}

bool Button::processTouchUp(float px, float py, int index) {
    LRetainScope keepSelf(this);
    (void)BaseElement::processTouchUp(px, py, index);
    if (!mayHandle(index) || state != 1) return false;
    // State returns to 0 before the zone test, so the down look goes away whether or not the press
    // counts.
    setState(0);
    if (!isInTouchZoneXYforTouchDown(px, py, false)) return false;
    firePress();
    return true;
}

void Button::firePress() {
    // The delegate or a listener may drop the last other reference.
    LRetainScope keepSelf(this);
    if (delegate) delegate->onButtonPressed(buttonID);
    // A listener may add listeners: run the set as it was.
    std::vector<Listener> run(listeners.begin(), listeners.end());
    // std::set orders the shared pointers by address, so listeners run in address order, not in
    // the order they were added.
    for (const Listener& l : run)
        if (l && *l) (*l)(this);
}

void Button::addPressHandler(std::function<void(Button*)> handler) {
    listeners.insert(std::make_shared<std::function<void(Button*)>>(std::move(handler)));
}
