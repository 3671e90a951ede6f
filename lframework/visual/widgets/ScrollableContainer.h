#pragma once
// ScrollableContainer: a clipped viewport that moves one inner container
// element under the finger. Dragging moves the content (with a damped
// rubber band beyond the edges when overscroll is allowed), a flick leaves
// inertia, content beyond its range bounces back, and the content can snap
// to scroll points (container positions).
//
// Touches are shared with the elements inside: a touch-down reaches them
// only after the child touch-down delay (0.1 s), so a drag can start
// without pressing a button; a finger that moves beyond the move slop
// before that cancels the pending touch-down. A quick tap (lifted within
// the delay) is delivered as a press at once and a release 0.2 s later.
//
// The container's position is the scroll offset: 0 or negative. Children
// added to the scroll container go into the container, pinned to its
// top-left corner.

#include <deque>
#include <memory>

#include "visual/BaseElement.h"

class ScrollbarProvider {
public:
    virtual void provideScrollPosMaxScrollPosScrollCoeff(Vector* pos, Vector* max, Vector* coeff) = 0;
    virtual ~ScrollbarProvider() = default;
};

class ScrollableContainer;

// Told when snapping reaches a scroll point and when the point it moves
// towards changes.
class ScrollableContainerListener {
public:
    virtual void scrollableContainerReachedScrollPoint(ScrollableContainer* c, int index) {
        (void)c;
        (void)index;
    }
    virtual void scrollableContainerChangedTargetScrollPoint(ScrollableContainer* c, int index) {
        (void)c;
        (void)index;
    }
    virtual ~ScrollableContainerListener() = default;
};

class ScrollableContainer : public BaseElement, public ScrollbarProvider {
public:
    struct PendingTouchUp {
        float x, y;
        int index;
        float timeLeft;
    };

    enum DragState : int { DRAG_IDLE = 0, DRAG_TOUCHED = 1, DRAG_DRAGGING = 2 };

    const char* className() const override { return "ScrollableContainer"; }

    // Autoreleased; null for a null container.
    static ScrollableContainer* create(float w, float h, BaseElement* container);
    static ScrollableContainer* create(float w, float h, float containerWidth, float containerHeight);

    // Null (release the object) for a null container.
    virtual ScrollableContainer* initWithWidthHeightContainer(float w, float h, BaseElement* container);
    virtual ScrollableContainer* initWithWidthHeightContainerWidthHeight(float w, float h, float cw, float ch);
    virtual void turnScrollPointsOnWithCapacity(int n);
    // Stores the container position (-x, -y) under the new last id, returned.
    virtual int addScrollPointAtXY(float px, float py);
    // Ids outside [0, capacity) are ignored.
    virtual void addScrollPointAtXYwithID(float px, float py, int id);
    virtual int getTotalScrollPoints();
    // (0, 0) for an id that holds no point.
    virtual Vector getScrollPoint(int i);
    virtual Vector getScroll();
    virtual Vector getMaxScroll();
    virtual void setScroll(Vector v);
    virtual void placeToScrollPoint(int i);
    virtual void moveToScrollPointmoveMultiplier(int i, float multiplier);
    virtual void calculateNearsetScrollPointInDirection(Vector direction);
    // Returns the delta actually applied after clamping.
    virtual Vector moveContainerBy(Vector delta);
    virtual void moveToPointDeltaSpeed(Vector target, float dt, float speed);
    virtual void startMovingToSpointInDirection(Vector direction);
    void provideScrollPosMaxScrollPosScrollCoeff(Vector* pos, Vector* max, Vector* coeff) override;

    // ---- the element ----
    void update(float dt) override;
    void draw() override;
    void onViewShown() override;
    bool processTouchDown(float px, float py, int index) override;
    bool processTouchMove(float px, float py, int index) override;
    bool processTouchUp(float px, float py, int index) override;

    // Children operations act on the container.
    void addChildwithID(BaseElement* child, int id) override;
    int addChild(BaseElement* child) override;
    void removeChild(BaseElement* child) override;
    void removeChildWithID(int id) override;
    BaseElement* getChild(int id) override;
    BaseElement* getChildWithName(const LString* n) override;
    int childrenCount() override;

    BaseElement* getContainer() const { return container; }
    int getDragState() const { return dragState; }
    Vector getVelocity() const { return velocity; }
    bool isSnapping() const { return snapping; }
    int getTargetPoint() const { return targetPoint; }
    int getCurrentPoint() const { return currentPoint; }
    bool isTouchDownPending() const { return delayTimer > 0; }
    const std::deque<PendingTouchUp>& getPendingTouchUps() const { return pendingTouchUps; }
    void setListener(ScrollableContainerListener* l) { listener = l; }

    // ---- state (public for the owner's tuning, as the fields were) ----
    BaseElement* container;  // held as the only child
    Vector lastTouch;
    Vector lastMoveDelta;
    Vector velocity;
    bool inertia;
    float timeSinceLastMoveLeft;
    float moveWindow;
    float flickFactor;
    Vector tapOrigin;
    Vector tapThreshold;
    bool snapping;
    int targetPoint;
    int currentPoint;
    float snapSpeedMultiplier;
    std::unique_ptr<Vector[]> scrollPoints;
    int scrollPointsCount;
    int scrollPointsCapacity;
    ScrollableContainerListener* listener;  // not retained
    int dragState;
    bool overscrollHorizontal;
    bool overscrollVertical;
    float rubberBandDivisor;
    float overscrollLimitX;
    float overscrollLimitY;
    bool snapToPointsAfterFling;
    float dragFactor;
    float moveSlopX, moveSlopY;
    float maxMovePerEvent;
    float childTouchDownDelay;
    float delayTimer;
    Vector storedTouchDown;
    int storedTouchIndex;
    Vector accumulatedMove;
    bool touchDownDelivered;
    std::deque<PendingTouchUp> pendingTouchUps;
    bool resetScrollOnShow;
    bool childrenWinTouchDown;
    bool childrenWinTouchMove;
    bool childrenWinTouchUp;
    bool cancelChildrenOnDragAfterDelivery;
    bool dragDisabled;
    Vector snapSpeedThreshold;
    bool positionBounds;
    float minX, minY, maxX, maxY;
    // How far above and below the viewport the content is still drawn (0:
    // cut at the viewport's edge). Touches and the scroll range keep to the
    // viewport; the owner covers those bands itself, e.g. fades the content
    // into the backdrop there instead of cutting it along a line.
    float overhangTop;
    float overhangBottom;

    void dealloc() override;

private:
    using BaseElement::init;
    bool childrenTouch(L_BASE_EVENT event, float px, float py, int index);
    bool insideViewport(float px, float py) const;
    // The lowest container position on each axis (0 when the container is
    // not larger than the viewport).
    Vector lowestPosition() const;
};
