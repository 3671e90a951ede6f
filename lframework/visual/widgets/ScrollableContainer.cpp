/*
 * Implements a scrolling viewport around one content element, the container, held as child 0.
 * Child calls on the viewport are forwarded to the container. Scrolling moves the container's x
 * and y, so the scroll is their negation. A drag moves the container within limits, with optional
 * rubber-banding past the edges. Releasing the finger sets a fling velocity, which update decays
 * frame by frame. Optional scroll points are container positions that update snaps to. A child's
 * touch-down can be held back briefly so a drag does not press children. Drawing clips to the
 * viewport and hides children outside it.
 */
#include "visual/widgets/ScrollableContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/ScissorTest.h"
#include "math/LMath.h"
#include "native/Device.h"

namespace {

// Marks lastTouch as holding no finger position; processTouchMove checks for this value.
constexpr float kNoTouch = -1000.0f;
// How long a tap's replayed release waits after its replayed press.
constexpr float kPendingTouchUpDelay = 0.2f;
// Under this fling speed, with snapToPointsAfterFling, update starts snapping.
constexpr float kSnapAfterFlingSpeed = 150.0f;
// An inertia step below this on an axis stops that axis.
constexpr float kMinInertiaStep = 0.2f;
constexpr float kPi = 3.14159265358979323846f;

float length(Vector v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float angleOf(Vector v) { return angleTo0_360(std::atan2(v.y, v.x) * 180.0f / kPi); }

bool isZero(Vector v) { return v.x == 0 && v.y == 0; }

// Sets the draw position of e and of every descendant.
void placeSubtree(BaseElement* e) {
    // Each element is placed before its children are visited.
    calculateTopLeft(e, false);
    LArray<BaseElement>* list = e->children.get();
    for (int i = 0; list && i <= list->lastIndex(); ++i)
        if (BaseElement* c = list->objectAtIndex(i)) placeSubtree(c);
}

bool overlaps(const Rectangle& a, const Rectangle& b) {
    // Strict comparisons: rectangles that only share an edge do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

ScrollableContainer* ScrollableContainer::create(float w, float h, BaseElement* c) {
    ScrollableContainer* s = LAlloc<ScrollableContainer>();
    if (!s->initWithWidthHeightContainer(w, h, c)) {
        s->release();
        return nullptr;
    }
    return LAutorelease(s);
}

ScrollableContainer* ScrollableContainer::create(float w, float h, float cw, float ch) {
    ScrollableContainer* s = LAlloc<ScrollableContainer>();
    if (!s->initWithWidthHeightContainerWidthHeight(w, h, cw, ch)) {
        s->release();
        return nullptr;
    }
    return LAutorelease(s);
}

ScrollableContainer* ScrollableContainer::initWithWidthHeightContainer(float w, float h, BaseElement* c) {
    // A null container fails before any initialisation.
    if (!c) return nullptr;
    BaseElement::init();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    lastTouch = Vector{kNoTouch, kNoTouch};
    lastMoveDelta = Vector{0, 0};
    velocity = Vector{0, 0};
    inertia = false;
    timeSinceLastMoveLeft = 0;
    moveWindow = 0.1f;
    flickFactor = 50;
    // NaN means no tap is pending; processTouchMove tests x for NaN.
    tapOrigin = Vector{nan, nan};
    tapThreshold = Vector{0, 0};
    snapping = false;
    targetPoint = -1;
    currentPoint = -1;
    snapSpeedMultiplier = 1;
    // A count of -1 means scroll points are off; turnScrollPointsOnWithCapacity sets it to 0.
    scrollPointsCount = -1;
    scrollPointsCapacity = -1;
    listener = nullptr;
    dragState = DRAG_IDLE;
    overscrollHorizontal = overscrollVertical = false;
    rubberBandDivisor = 2;
    overscrollLimitX = overscrollLimitY = 0;
    snapToPointsAfterFling = false;
    dragFactor = 1;
    const float density = Device::getDensity();
    // Both limits scale with screen density: at density 2, the slop is 0.14 and a single event
    // moves at most 1.4.
    moveSlopX = moveSlopY = 0.07f * density;
    maxMovePerEvent = 0.7f * density;
    childTouchDownDelay = 0.1f;
    delayTimer = 0;
    storedTouchDown = Vector{0, 0};
    storedTouchIndex = 0;
    accumulatedMove = Vector{0, 0};
    touchDownDelivered = false;
    pendingTouchUps.clear();
    resetScrollOnShow = true;
    childrenWinTouchDown = childrenWinTouchMove = childrenWinTouchUp = false;
    cancelChildrenOnDragAfterDelivery = false;
    dragDisabled = false;
    // A NaN threshold on an axis never passes in processTouchUp.
    snapSpeedThreshold = Vector{nan, nan};
    positionBounds = false;
    minX = minY = maxX = maxY = 0;
    overhangTop = 0;
    overhangBottom = 0;

    setSize(Vector{w, h});
    container = c;
    // With the container pinned top-left, its x and y are offsets from the viewport's corner.
    c->parentAnchor = ANCHOR_LEFT_TOP;
    // The base method is named explicitly, because this class's own addChildwithID forwards into
    // the container.
    BaseElement::addChildwithID(c, 0);
    return this;
}

ScrollableContainer* ScrollableContainer::initWithWidthHeightContainerWidthHeight(float w, float h, float cw,
                                                                                 float ch) {
    BaseElement* c = LAlloc<BaseElement>();
    c->init();
    c->setSize(Vector{cw, ch});
    ScrollableContainer* r = initWithWidthHeightContainer(w, h, c);
    // After init the container holds c as a child, so this reference is released.
    c->release();  // held as the child
    return r;
}

void ScrollableContainer::dealloc() {
    scrollPoints.reset();
    BaseElement::dealloc();
}

// ---------------------------------------------------------------- children

void ScrollableContainer::addChildwithID(BaseElement* child, int id) {
    if (!container) return;
    container->addChildwithID(child, id);
    // The top-left pin is applied only if the id slot really holds the child.
    if (child && container->getChild(id) == child) child->parentAnchor = ANCHOR_LEFT_TOP;
}

int ScrollableContainer::addChild(BaseElement* child) {
    if (!container) return -1;
    int id = container->addChild(child);
    if (child && id >= 0) child->parentAnchor = ANCHOR_LEFT_TOP;
    return id;
}

void ScrollableContainer::removeChild(BaseElement* child) {
    if (container) container->removeChild(child);
}

void ScrollableContainer::removeChildWithID(int id) {
    if (container) container->removeChildWithID(id);
}

BaseElement* ScrollableContainer::getChild(int id) { return container ? container->getChild(id) : nullptr; }

BaseElement* ScrollableContainer::getChildWithName(const LString* n) {
    return container ? container->getChildWithName(n) : nullptr;
}

int ScrollableContainer::childrenCount() { return container ? container->childrenCount() : 0; }

// ---------------------------------------------------------------- scroll points and position

void ScrollableContainer::turnScrollPointsOnWithCapacity(int n) {
    if (n < 0) n = 0;
    // At least one element is allocated, so a capacity of 0 still leaves a non-null array with
    // room for no points.
    scrollPoints = std::make_unique<Vector[]>(size_t(n > 0 ? n : 1));
    scrollPointsCapacity = n;
    scrollPointsCount = 0;
}

void ScrollableContainer::addScrollPointAtXYwithID(float px, float py, int id) {
    if (!scrollPoints || id < 0 || id >= scrollPointsCapacity) return;
    // Points are stored as container positions, the negation of the scroll: a point at (100, 0)
    // puts the container at x -100.
    scrollPoints[id] = Vector{-px, -py};
    // The count tracks the highest id used plus one.
    if (id >= scrollPointsCount) scrollPointsCount = id + 1;
}

int ScrollableContainer::addScrollPointAtXY(float px, float py) {
    int id = scrollPointsCount < 0 ? 0 : scrollPointsCount;
    addScrollPointAtXYwithID(px, py, id);
    // Returns the last index even when nothing was added: with capacity 2 already full, a third
    // call returns 1, and before points are turned on it returns -2.
    return scrollPointsCount - 1;
}

int ScrollableContainer::getTotalScrollPoints() { return scrollPointsCount; }

Vector ScrollableContainer::getScrollPoint(int i) {
    if (!scrollPoints || i < 0 || i >= scrollPointsCount) return Vector{0, 0};
    return scrollPoints[i];
}

Vector ScrollableContainer::getScroll() { return Vector{-container->x, -container->y}; }

// Negative on an axis where the content is smaller than the viewport.
Vector ScrollableContainer::getMaxScroll() { return Vector{container->width - width, container->height - height}; }

// Not clamped; also stops any fling and any snap.
void ScrollableContainer::setScroll(Vector v) {
    container->x = -v.x;
    container->y = -v.y;
    velocity = Vector{0, 0};
    snapping = false;
    targetPoint = -1;
    currentPoint = -1;
}

void ScrollableContainer::placeToScrollPoint(int i) {
    if (!scrollPoints || i < 0 || i >= scrollPointsCount) return;
    velocity = Vector{0, 0};
    container->x = scrollPoints[i].x;
    container->y = scrollPoints[i].y;
    snapping = false;
    targetPoint = -1;
    currentPoint = i;
    if (listener) listener->scrollableContainerReachedScrollPoint(this, i);
}

void ScrollableContainer::moveToScrollPointmoveMultiplier(int i, float multiplier) {
    if (scrollPointsCount <= 0) return;
    snapping = true;
    inertia = false;
    snapSpeedMultiplier = multiplier;
    // An out-of-range index is clamped: with 3 points, index 7 becomes 2.
    i = std::clamp(i, 0, scrollPointsCount - 1);
    targetPoint = i;
    // The listener hears only of a change of target.
    if (i != currentPoint && listener) listener->scrollableContainerChangedTargetScrollPoint(this, i);
    currentPoint = i;
}

void ScrollableContainer::startMovingToSpointInDirection(Vector direction) {
    snapping = true;
    targetPoint = -1;
    currentPoint = -1;
    calculateNearsetScrollPointInDirection(direction);
}

Vector ScrollableContainer::lowestPosition() const {
    // The lowest allowed container position per axis, or 0 when the content fits: width 320 and
    // content 800 give -480.
    return Vector{std::min(0.0f, width - container->width), std::min(0.0f, height - container->height)};
}

// A point is considered only if it lies inside the reachable range. The first search also requires
// the direction to the point to be within 90 degrees of the given direction; if that finds
// nothing, or there is no direction, the nearest reachable point is chosen.
void ScrollableContainer::calculateNearsetScrollPointInDirection(Vector direction) {
    const bool hasDirection = !isZero(direction);
    const float dirAngle = hasDirection ? angleOf(direction) : 0.0f;
    const Vector pos{container->x, container->y};
    const Vector low = lowestPosition();

    auto search = [&](bool useDirection) {
        int best = -1;
        float bestDistance = 0;
        for (int i = 0; scrollPoints && i < scrollPointsCount; ++i) {
            const Vector p = scrollPoints[i];
            if (!(p.x <= 0 && p.x >= low.x && p.y <= 0 && p.y >= low.y)) continue;
            const Vector to{p.x - pos.x, p.y - pos.y};
            if (useDirection && std::fabs(angleOf(to) - dirAngle) > 90.0f) continue;
            const float d = length(to);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    };

    int found = hasDirection ? search(true) : -1;
    if (found < 0) found = search(false);

    targetPoint = found;
    // Without snapToPointsAfterFling, picking a new point stops the fling so the snap takes over.
    if (!snapToPointsAfterFling && found != currentPoint) inertia = false;
    if (found >= 0 && found != currentPoint && listener)
        listener->scrollableContainerChangedTargetScrollPoint(this, found);
    if (found >= 0) {
        const Vector p = scrollPoints[found];
        const float a = angleTo0_360(angleOf(velocity) - angleOf(Vector{p.x - pos.x, p.y - pos.y}));
        // When the velocity heads toward the point (angle difference, wrapped, under 90), the snap
        // speeds up with the fling, for example 1500 gives 3, but never below 1; otherwise it runs
        // at half speed.
        snapSpeedMultiplier = a < 90.0f ? std::max(1.0f, length(velocity) / 500.0f) : 0.5f;
    }
    // Left at -1 when no point was found; update then ends the snap.
    currentPoint = found;
}

Vector ScrollableContainer::moveContainerBy(Vector delta) {
    const Vector old{container->x, container->y};
    float nx = old.x + delta.x, ny = old.y + delta.y;
    // Without overscroll, an axis stays within [lowest, 0]: lowest -480 turns -500 into -480, and
    // content smaller than the viewport stays at 0. With overscroll and a positive limit, the
    // range is [lowest - limit, limit]; with a limit of 0 there is no bound.
    auto clampAxis = [](float v, bool over, float limit, float lowest) {
        if (over) {
            if (limit > 0) return std::clamp(v, lowest - limit, limit);
            return v;
        }
        return std::min(0.0f, std::max(lowest, v));
    };
    nx = clampAxis(nx, overscrollHorizontal, overscrollLimitX, width - container->width);
    ny = clampAxis(ny, overscrollVertical, overscrollLimitY, height - container->height);
    if (positionBounds) {
        // Extra bounds are applied last; taking max(minX, maxX) keeps the range valid when max is
        // below min.
        nx = std::clamp(nx, minX, std::max(minX, maxX));
        ny = std::clamp(ny, minY, std::max(minY, maxY));
    }
    container->x = nx;
    container->y = ny;
    // Returns the distance actually moved, which processTouchMove keeps for the fling.
    return Vector{nx - old.x, ny - old.y};
}

void ScrollableContainer::moveToPointDeltaSpeed(Vector target, float dt, float speed) {
    const Vector to{target.x - container->x, target.y - container->y};
    const float len = length(to);
    if (len > 0) {
        const Vector u{to.x / len, to.y / len};
        // The speed is split along the unit vector, so both axes move in proportion toward the
        // target.
        moveVariableToTarget(&container->x, target.x, std::fabs(u.x * speed), dt);
        moveVariableToTarget(&container->y, target.y, std::fabs(u.y * speed), dt);
    }
    // Any fling stops once the container is driven toward a point.
    velocity = Vector{0, 0};
}

void ScrollableContainer::provideScrollPosMaxScrollPosScrollCoeff(Vector* pos, Vector* max, Vector* coeff) {
    if (pos) *pos = getScroll();
    if (max) *max = getMaxScroll();
    if (coeff) {
        *coeff = Vector{width != 0 ? container->width / width : 0, height != 0 ? container->height / height : 0};
    }
}

// ---------------------------------------------------------------- touches

bool ScrollableContainer::childrenTouch(L_BASE_EVENT event, float px, float py, int index) {
    // The viewport has no handlers of its own: its dispatch offers the touch
    // to the container and through it to the children.
    switch (event) {
        case BASE_EVENT_DOWN:
            return BaseElement::processTouchDown(px, py, index);
        case BASE_EVENT_UP:
            return BaseElement::processTouchUp(px, py, index);
        case BASE_EVENT_MOVE:
            return BaseElement::processTouchMove(px, py, index);
        default:
            return BaseElement::processTouchCancel(px, py, index);
    }
}

bool ScrollableContainer::insideViewport(float px, float py) const {
    // Inclusive bounds in draw coordinates.
    return px >= drawX && px <= drawX + width && py >= drawY && py <= drawY + height;
}

bool ScrollableContainer::processTouchDown(float px, float py, int index) {
    if (!insideViewport(px, py)) return false;
    LRetainScope keepSelf(this);
    tapOrigin = Vector{px, py};
    // With a delay, the children get the touch-down only after childTouchDownDelay, when the
    // finger lifts first, or never if the drag passes the slop.
    if (childTouchDownDelay != 0) {
        delayTimer = childTouchDownDelay;
        storedTouchDown = Vector{px, py};
        storedTouchIndex = index;
        accumulatedMove = Vector{0, 0};
        touchDownDelivered = false;
    } else {
        const bool taken = childrenTouch(BASE_EVENT_DOWN, px, py, index);
        // With no delay, a child that takes the touch-down can keep the viewport from starting a
        // drag.
        if (childrenWinTouchDown && taken) return true;
    }
    dragState = DRAG_TOUCHED;
    lastTouch = Vector{px, py};
    return true;
}

bool ScrollableContainer::processTouchMove(float px, float py, int index) {
    LRetainScope keepSelf(this);
    if (!std::isnan(tapOrigin.x)) {
        // Moves that stay within the tap threshold of where the finger went down are ignored; the
        // first move beyond it clears the origin, and every later move counts.
        if (std::fabs(px - tapOrigin.x) < tapThreshold.x && std::fabs(py - tapOrigin.y) < tapThreshold.y)
            return false;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        tapOrigin = Vector{nan, nan};
    }
    if (childTouchDownDelay == 0 || touchDownDelivered) {
        const bool taken = childrenTouch(BASE_EVENT_MOVE, px, py, index);
        if (childrenWinTouchMove && taken) return true;
    }
    // A move by a finger that never went down in the viewport, and is outside it, is not taken.
    if (lastTouch.x == kNoTouch && lastTouch.y == kNoTouch && !insideViewport(px, py)) return false;
    if (dragState == DRAG_IDLE || dragDisabled) return false;

    dragState = DRAG_DRAGGING;
    Vector d{dragFactor * (px - lastTouch.x), dragFactor * (py - lastTouch.y)};
    // Each event's movement is capped: with a cap of 1.4, a 5-unit move counts as 1.4.
    d.x = std::clamp(d.x, -maxMovePerEvent, maxMovePerEvent);
    d.y = std::clamp(d.y, -maxMovePerEvent, maxMovePerEvent);
    lastTouch = Vector{px, py};
    accumulatedMove.x += d.x;
    accumulatedMove.y += d.y;
    // A drag that passes the slop before delivery, or after it when cancellation is on, drops the
    // held press, stops any fling or snap, and sends the children an up at (-1, -1).
    if ((delayTimer > 0 || cancelChildrenOnDragAfterDelivery) &&
        (std::fabs(accumulatedMove.x) > moveSlopX || std::fabs(accumulatedMove.y) > moveSlopY)) {
        inertia = false;
        snapping = false;
        targetPoint = -1;
        delayTimer = 0;
        touchDownDelivered = false;
        childrenTouch(BASE_EVENT_UP, -1, -1, -1);
    }
    // An axis whose content fits in the viewport does not scroll.
    if (container->width <= width) d.x = 0;
    if (container->height <= height) d.y = 0;
    const float divisor = rubberBandDivisor != 0 ? rubberBandDivisor : 2.0f;
    // Past an edge, movement is divided: with a divisor of 2, a finger move of 10 moves the
    // content 5.
    if (overscrollHorizontal && (container->x > 0 || container->x < width - container->width)) d.x /= divisor;
    if (overscrollVertical && (container->y > 0 || container->y < height - container->height)) d.y /= divisor;
    lastMoveDelta = moveContainerBy(d);
    velocity = Vector{0, 0};
    // The window restarts with each move, so a release can tell how recent the last move was.
    timeSinceLastMoveLeft = moveWindow;
    return true;
}

bool ScrollableContainer::processTouchUp(float px, float py, int index) {
    LRetainScope keepSelf(this);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    tapOrigin = Vector{nan, nan};
    if (childTouchDownDelay == 0 || touchDownDelivered) {
        const bool taken = childrenTouch(BASE_EVENT_UP, px, py, index);
        if (childrenWinTouchUp && taken) return true;
    }
    // A quick tap that lifts before the delay ends: the press is delivered now, and its release is
    // queued for 0.2 s later at the press point.
    if (delayTimer > 0) {
        // A quick tap: press now, release a little later where it pressed.
        const bool taken = childrenTouch(BASE_EVENT_DOWN, storedTouchDown.x, storedTouchDown.y, storedTouchIndex);
        pendingTouchUps.push_front(
            PendingTouchUp{storedTouchDown.x, storedTouchDown.y, storedTouchIndex, kPendingTouchUpDelay});
        delayTimer = 0;
        dragState = DRAG_IDLE;
        return childrenWinTouchDown && taken;
    }
    if (dragState == DRAG_IDLE) return false;
    dragState = DRAG_IDLE;
    if (timeSinceLastMoveLeft > 0) {
        // The fling scales the last move by the share of the window left: with flickFactor 50, a
        // window of 0.1 with 0.05 left, and a last move of (0, -4), the velocity becomes (0,
        // -100).
        const float k = flickFactor * (timeSinceLastMoveLeft / moveWindow);
        velocity = Vector{k * lastMoveDelta.x, k * lastMoveDelta.y};
        inertia = true;
    }
    if (scrollPointsCount > 0) {
        if (snapToPointsAfterFling) {
            // A moving fling keeps going, and update starts the snap once it slows under 150; a
            // release without a fling snaps to the nearest point at once.
            if (!isZero(velocity)) {
                lastTouch = Vector{kNoTouch, kNoTouch};
                return true;
            }
            startMovingToSpointInDirection(Vector{0, 0});
        } else {
            // The fling direction guides the choice of point only if its speed beats a threshold
            // on some axis; otherwise the nearest point is taken.
            const bool passes = (!std::isnan(snapSpeedThreshold.x) && std::fabs(velocity.x) > snapSpeedThreshold.x) ||
                                (!std::isnan(snapSpeedThreshold.y) && std::fabs(velocity.y) > snapSpeedThreshold.y);
            startMovingToSpointInDirection(passes ? velocity : Vector{0, 0});
        }
    }
    lastTouch = Vector{kNoTouch, kNoTouch};
    return true;
}

// ---------------------------------------------------------------- update and drawing

void ScrollableContainer::update(float dt) {
    LRetainScope keepSelf(this);
    BaseElement::update(dt);

    if (delayTimer > 0) {
        delayTimer -= dt;
        if (delayTimer <= 0) {
            delayTimer = 0;
            touchDownDelivered = true;
            // When a child takes the held press, the viewport gives up the drag, and its later
            // moves scroll nothing.
            if (childrenTouch(BASE_EVENT_DOWN, storedTouchDown.x, storedTouchDown.y, storedTouchIndex))
                dragState = DRAG_IDLE;  // the child owns the gesture
        }
    }

    if (!pendingTouchUps.empty()) {
        // Due releases are taken off the list before any is delivered, so no delivery runs during
        // the walk over the list.
        std::vector<PendingTouchUp> due;
        for (auto it = pendingTouchUps.begin(); it != pendingTouchUps.end();) {
            it->timeLeft -= dt;
            if (it->timeLeft <= 0) {
                due.push_back(*it);
                it = pendingTouchUps.erase(it);
            } else {
                ++it;
            }
        }
        for (const PendingTouchUp& up : due) childrenTouch(BASE_EVENT_UP, up.x, up.y, up.index);
    }

    // Only while no finger drags, content pulled past an edge returns to it, faster the farther it
    // is: 40 past gives a speed of 250.
    if (dragState == DRAG_IDLE) {
        const Vector low{width - container->width, height - container->height};
        auto bounce = [&](bool allowed, float pos, float lowest, bool horizontal) {
            if (!allowed) return;
            float target;
            if (pos > 0)
                target = 0;
            else if (pos < std::min(0.0f, lowest))
                target = std::min(0.0f, lowest);
            else
                return;
            const float speed = std::fabs(target - pos) * 5 + 50;
            const Vector t = horizontal ? Vector{target, container->y} : Vector{container->x, target};
            moveToPointDeltaSpeed(t, dt, speed);
            inertia = false;
        };
        bounce(overscrollHorizontal, container->x, low.x, true);
        bounce(overscrollVertical, container->y, low.y, false);
    }

    if (snapping) {
        if (targetPoint >= 0 && targetPoint < scrollPointsCount) {
            const Vector p = scrollPoints[targetPoint];
            const Vector pos{container->x, container->y};
            const float distance = length(Vector{p.x - pos.x, p.y - pos.y});
            // The snap speed is 4 x multiplier x distance, at least 100: a distance of 200 with a
            // multiplier of 1 gives 800.
            const float speed = std::max(100.0f, snapSpeedMultiplier * distance * 4);
            moveToPointDeltaSpeed(p, dt, speed);
            // Arrival is tested by exact equality with the point.
            if (container->x == p.x && container->y == p.y) {
                const int reached = targetPoint;
                snapping = false;
                targetPoint = -1;
                currentPoint = -1;
                velocity = Vector{0, 0};
                if (listener) listener->scrollableContainerReachedScrollPoint(this, reached);
            }
        } else {
            // No point inside the scroll range: nothing to snap to.
            snapping = false;
        }
    } else if (snapToPointsAfterFling && scrollPointsCount > 0 && !isZero(velocity) &&
               length(velocity) < kSnapAfterFlingSpeed && targetPoint < 0) {
        startMovingToSpointInDirection(velocity);
    }

    if (inertia && !isZero(velocity)) {
        // Each frame the velocity loses 2 x dt of itself: at dt 0.016, that is 3.2 %.
        velocity.x += dt * (-2 * velocity.x);
        velocity.y += dt * (-2 * velocity.y);
        Vector step{dt * velocity.x, dt * velocity.y};
        // An axis stops when its step falls under 0.2: a velocity of 10 at dt 0.016 gives a step
        // of 0.16, which stops it.
        if (std::fabs(step.x) < kMinInertiaStep) {
            velocity.x = 0;
            step.x = 0;
        }
        if (std::fabs(step.y) < kMinInertiaStep) {
            velocity.y = 0;
            step.y = 0;
        }
        moveContainerBy(step);
    }

    if (timeSinceLastMoveLeft > 0) timeSinceLastMoveLeft -= dt;
}

void ScrollableContainer::draw() {
    const float savedX = container->x, savedY = container->y;
    // Whole-pixel positions are used only while drawing; the exact ones are restored afterwards.
    container->x = std::round(savedX);
    container->y = std::round(savedY);

    preDraw();
    // The drawn rectangle (the viewport and the bands above and below it)
    // in screen space: its corner through the transform in force, its size
    // scaled by every scale above it.
    const float top = overhangTop > 0 ? overhangTop : 0.0f;
    const float below = overhangBottom > 0 ? overhangBottom : 0.0f;
    const Matrix3x3& m = *lGLBatch.getMatrix();
    // The corner goes through the matrix, whose translation sits at elements 6 and 7.
    const float sx = drawX * m[0] + (drawY - top) * m[3] + m[6];
    const float sy = drawX * m[1] + (drawY - top) * m[4] + m[7];
    float scaleW = 1, scaleH = 1;
    // The size is scaled by the product of the scales of this element and every ancestor.
    for (BaseElement* e = this; e; e = e->parent) {
        scaleW *= e->scaleX;
        scaleH *= e->scaleY;
    }
    setScissorTestEnabled(true);
    setScissorRectangle(sx, sy, width * scaleW, (height + top + below) * scaleH);

    // Children outside the drawn rectangle are skipped but still placed, so
    // touch tests stay right.
    std::vector<BaseElement*> hidden;
    // Positions are brought up to date before bounds are tested, so the bounds are current.
    placeSubtree(container);
    const Rectangle viewport{drawX, drawY - top, width, height + top + below};
    LArray<BaseElement>* list = container->children.get();
    for (int i = 0; list && i <= list->lastIndex(); ++i) {
        BaseElement* c = list->objectAtIndex(i);
        if (!c || !c->visible) continue;
        // Visible children wholly outside the drawn rectangle are hidden for this draw only; those
        // already hidden are left alone.
        if (!overlaps(c->getBounds(), viewport)) {
            c->visible = false;
            hidden.push_back(c);
        }
    }
    postDraw();
    for (BaseElement* c : hidden) c->visible = true;
    setScissorTestEnabled(false);

    container->x = savedX;
    container->y = savedY;
}

void ScrollableContainer::onViewShown() {
    BaseElement::onViewShown();
    // Showing the view drops held presses, queued releases and any fling.
    delayTimer = 0;
    touchDownDelivered = false;
    pendingTouchUps.clear();
    velocity = Vector{0, 0};
    if (resetScrollOnShow) setScroll(Vector{0, 0});
}
