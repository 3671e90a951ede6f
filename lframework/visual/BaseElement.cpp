/*
 * Implements the base node of the element tree: each element holds arrays of children, timelines
 * and running timelines, and keeps the parent and timeline back-pointers in step with them.
 * Drawing runs preDraw, which places the element through calculateTopLeft and pushes its matrix,
 * colour and blend mode; postDraw then draws the children and pops what preDraw pushed, so the two
 * must pair. update runs scheduled callbacks, updates or removes children, then advances running
 * timelines and drops stopped ones, holding references so that callbacks may remove anything
 * during the pass. Touches reach the element's own handlers first, then its children from last to
 * first.
 */
#include "visual/BaseElement.h"

#include <algorithm>
#include <cmath>

#include "gfx/ElementBlend.h"
#include "gfx/LGLBatch.h"
#include "gfx/ScreenSizeMgr.h"
#include "math/LMath.h"
#include "visual/Action.h"
#include "visual/Timeline.h"

namespace {

using Retained = LRetainScope;

// How ScreenSizeMgr reads and moves pinned elements.
class ElementScreenAccess : public ScreenSizeMgr::ElementAccess {
public:
    // The access object reads and writes the fields directly, with no setters involved, so pinning
    // by ScreenSizeMgr changes only these fields.
    Vector position(BaseElement* e) override { return Vector{e->x, e->y}; }
    void setX(BaseElement* e, float v) override { e->x = v; }
    void setY(BaseElement* e, float v) override { e->y = v; }
    float width(BaseElement* e) override { return e->width; }
    float height(BaseElement* e) override { return e->height; }
    void setWidth(BaseElement* e, float v) override { e->width = v; }
    void setHeight(BaseElement* e, float v) override { e->height = v; }
    void setScaleX(BaseElement* e, float v) override { e->scaleX = v; }
    void setScaleY(BaseElement* e, float v) override { e->scaleY = v; }
};

ElementScreenAccess& screenAccess() {
    static ElementScreenAccess access;
    return access;
}

void installScreenAccess() {
    // Every call points ScreenSizeMgr back at this one instance unless it already is.
    if (ScreenSizeMgr::elementAccess() != &screenAccess()) ScreenSizeMgr::setElementAccess(&screenAccess());
}

// Installed at start-up so that pinning works before the first element.
const bool kScreenAccessInstalled = (installScreenAccess(), true);

// A new empty array, held only by the returned handle.
template <class T>
utility::shared<LArray<T>> newArray() {
    // held takes a reference of its own and release drops the one the new array started with, so
    // the returned handle ends as its only holder.
    auto* a = new LArray<T>;
    a->init();
    utility::shared<LArray<T>> held(a);
    a->release();
    return held;
}

// Converted in double and returned as float; 90 degrees gives about 1.5708.
float radiansOf(float degrees) { return float(double(degrees) * M_PI / 180.0); }

// True when word occurs anywhere in s; "LEFT_TOP" contains both "LEFT" and "TOP".
bool containsText(LString* s, const char* word) {
    LString* w = LString::createWithAscii(word);
    return s->rangeOfString(w).length > 0;
}

}  // namespace

// ---------------------------------------------------------------- creation

BaseElement* BaseElement::create() { return LCreate<BaseElement>(); }

BaseElement* BaseElement::createFromXML(XMLNode* node) {
    (void)node;
    // The node is not read: every call gives a plain default element.
    return create();
}

LObject* BaseElement::init() {
    (void)kScreenAccessInstalled;
    // Called from every init as well, so an element made before the start-up install still finds
    // the access set.
    installScreenAccess();
    visible = true;
    updateable = true;
    scaleX = scaleY = 1;
    color = solidOpaqueRGBA;
    anchor = ANCHOR_LEFT_TOP;
    parentAnchor = ANCHOR_ABSOLUTE;
    passTransformationsToChildren = true;
    passColorToChildren = true;
    passTouchEventsToAllChildren = false;
    noRecursiveTimelines = true;
    markedForRemoval = false;
    blendMode = BLEND_KEEP;
    savedBlendMode = BLEND_KEEP;
    premultiplyColor = true;
    // Each array is made only when missing, so an element whose arrays already exist keeps them.
    if (!children) children = newArray<BaseElement>();
    if (!timelines) timelines = newArray<Timeline>();
    if (!currentTimelines) currentTimelines = newArray<Timeline>();
    touchMode = TOUCHABLE | TOUCH_ZONE_INCLUDES_CHILDREN;
    pivotQuadId = -1;
    return this;
}

// A child or timeline still pointing at this element is unhooked, so one held elsewhere is not
// left pointing into a freed element; one already moved to another parent keeps its new parent.
void BaseElement::dealloc() {
    if (children) {
        for (int i = 0; i <= children->lastIndex(); ++i) {
            BaseElement* c = children->objectAtIndex(i);
            if (c && c->parent == this) c->parent = nullptr;
        }
    }
    // Timelines kept alive elsewhere must not write into a freed element.
    for (LArray<Timeline>* list : {timelines.get(), currentTimelines.get()}) {
        if (!list) continue;
        for (int i = 0; i <= list->lastIndex(); ++i) {
            Timeline* t = list->objectAtIndex(i);
            if (t && t->element == this) t->element = nullptr;
        }
    }
    children = nullptr;
    timelines = nullptr;
    currentTimelines = nullptr;
    name = nullptr;
    // Detached before LObject::dealloc so that ScreenSizeMgr holds no pointer to this element once
    // it is freed.
    ScreenSizeMgr::detach(this);
    LObject::dealloc();
}

// ---------------------------------------------------------------- placement

void calculateTopLeft(BaseElement* e, bool refreshParents) {
    // Without refreshParents the parent's drawX and drawY are taken as they stand from its last
    // placement; with it, the whole chain up to the root is placed first. No parent means the
    // origin with zero size. Example: parent at draw (100, 50) with width 200, x 10, horizontal
    // parent anchor HCENTER gives drawX 100 + 10 + 100 = 210; an anchor of HCENTER with width 40
    // then takes it to 190.
    float px = 0, py = 0, pw = 0, ph = 0;
    if (BaseElement* p = e->parent) {
        if (refreshParents) calculateTopLeft(p, true);
        px = p->drawX;
        py = p->drawY;
        pw = p->width;
        ph = p->height;
    }
    const signed char pa = e->parentAnchor;
    // ANCHOR_ABSOLUTE ignores the parent: x and y are used as draw coordinates directly.
    if (pa == ANCHOR_ABSOLUTE) {
        e->drawX = e->x;
        e->drawY = e->y;
    } else if (pa & ANCHOR_CUSTOM) {
        // A custom parent anchor adds parentAnchorX and parentAnchorY to the parent's top-left
        // corner.
        e->drawX = px + e->x + e->parentAnchorX;
        e->drawY = py + e->y + e->parentAnchorY;
    } else {
        // A side with none of its bits set leaves that draw coordinate as it was.
        if (pa & ANCHOR_LEFT)
            e->drawX = px + e->x;
        else if (pa & ANCHOR_HCENTER)
            e->drawX = px + e->x + pw * 0.5f;
        else if (pa & ANCHOR_RIGHT)
            e->drawX = px + e->x + pw;
        if (pa & ANCHOR_TOP)
            e->drawY = py + e->y;
        else if (pa & ANCHOR_VCENTER)
            e->drawY = py + e->y + ph * 0.5f;
        else if (pa & ANCHOR_BOTTOM)
            e->drawY = py + e->y + ph;
    }
    const signed char a = e->anchor;
    // A custom anchor subtracts anchorX and anchorY and skips the named anchors.
    if (a & ANCHOR_CUSTOM) {
        e->drawX -= e->anchorX;
        e->drawY -= e->anchorY;
        return;
    }
    // Top and left need no shift: the draw position already is the top-left corner.
    if (a & ANCHOR_TOP) {
    } else if (a & ANCHOR_VCENTER) {
        e->drawY -= e->height * 0.5f;
    } else if (a & ANCHOR_BOTTOM) {
        e->drawY -= e->height;
    }
    if (a & ANCHOR_LEFT) {
    } else if (a & ANCHOR_HCENTER) {
        e->drawX -= e->width * 0.5f;
    } else if (a & ANCHOR_RIGHT) {
        e->drawX -= e->width;
    }
}

bool BaseElement::hasTransform() const {
    // Exact float comparisons: any component off its identity value, however slightly, counts as a
    // transform.
    return !(rotation == 0 && skewX == 0 && skewY == 0 && translateX == 0 && translateY == 0 && scaleX == 1 &&
             scaleY == 1);
}

Matrix3x3 BaseElement::localMatrix() const {
    // The centre of rotation, scale and skew is the element's centre moved by rotationCenterX and
    // rotationCenterY.
    const float cx = drawX + width / 2 + rotationCenterX;
    const float cy = drawY + height / 2 + rotationCenterY;
    const float r = radiansOf(rotation);
    const float cr = std::cos(r), sr = std::sin(r);
    // Skew: the x axis goes to (cos skewY, sin skewY), the y axis to
    // (-sin skewX, cos skewX).
    float cky = 1, sky = 0, ckx = 1, skx = 0;
    if (skewY != 0) {
        const float ky = radiansOf(skewY);
        cky = std::cos(ky);
        // tan times cos gives the sine of the angle.
        sky = std::tan(ky) * cky;
    }
    if (skewX != 0) {
        const float kx = radiansOf(skewX);
        ckx = std::cos(kx);
        skx = std::tan(kx) * ckx;
    }
    // K S, columns: (cky * sx, sky * sx) and (-skx * sy, ckx * sy).
    const float ks11 = cky * scaleX, ks21 = sky * scaleX;
    const float ks12 = -skx * scaleY, ks22 = ckx * scaleY;
    // A = R (K S).
    const float a11 = cr * ks11 - sr * ks21;
    const float a21 = sr * ks11 + cr * ks21;
    const float a12 = cr * ks12 - sr * ks22;
    const float a22 = sr * ks12 + cr * ks22;
    // b = c + A (t - c).
    const float tx = translateX - cx, ty = translateY - cy;
    // The matrix maps p to A(p - c + t) + c: t moves the point before rotation and scale about c.
    // Example: no rotation, scale 2, drawX 0 and width 100 give cx 50, so x 0 maps to -50 and x
    // 100 to 150.
    const float bx = cx + a11 * tx + a12 * ty;
    const float by = cy + a21 * tx + a22 * ty;
    // Column-major: columns (a11, a21, 0), (a12, a22, 0) and (bx, by, 1), the layout isInTouchZone
    // reads through m[0], m[3] and m[6].
    return Matrix3x3{{a11, a21, 0, a12, a22, 0, bx, by, 1}};
}

void restoreTransformations(BaseElement* e) {
    // The transform fields must not change between preDraw and this call, or the push and the pop
    // fall out of step.
    if (e->hasTransform()) lGLBatch.popMatrix();
}

// ---------------------------------------------------------------- drawing

void BaseElement::preDraw() {
    // Placement uses the parent's drawX and drawY from the parent's own preDraw, which runs before
    // its children draw.
    calculateTopLeft(this, false);
    if (hasTransform()) lGLBatch.applyAndPushMatrix(localMatrix());
    // Records the full matrix at draw time, this element's own transform included, for
    // isInTouchZone to use on later touches.
    if (touchMode & TOUCH_ZONE) touchZoneMatrix = *lGLBatch.getMatrix();
    if (premultiplyColor)
        lGLBatch.applyAndPushColor(RGBAColor{color.r * color.a, color.g * color.a, color.b * color.a, color.a});
    else
        lGLBatch.applyAndPushColor(color);
    if (blendMode != BLEND_KEEP) {
        // Kept for postDraw to bring back after this element and its children have drawn.
        savedBlendMode = static_cast<signed char>(ElementBlend::currentMode());
        ElementBlend::applyMode(blendMode);
    }
}

void BaseElement::draw() {
    // The base element draws nothing itself: it sets state, draws its children and restores.
    preDraw();
    postDraw();
}

void BaseElement::drawChildren() {
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        // Null slots are skipped, and an invisible child is skipped with its whole subtree.
        if (c && c->visible) c->draw();
    }
}

void BaseElement::postDraw() {
    // With a pass flag off the element's matrix or colour is popped before the children draw, so
    // they do not inherit it; with it on, after them. Either way each push is popped exactly once.
    if (!passTransformationsToChildren) restoreTransformations(this);
    if (!passColorToChildren) lGLBatch.popColor();
    drawChildren();
    if (passTransformationsToChildren) restoreTransformations(this);
    if (passColorToChildren) lGLBatch.popColor();
    if (blendMode != BLEND_KEEP) {
        // After BLEND_OFF blending is switched back on before the saved mode is applied again; a
        // saved value outside 0 to 5 is not applied.
        if (blendMode == BLEND_OFF) ElementBlend::enableBlending();
        if (savedBlendMode >= 0 && savedBlendMode <= 5) ElementBlend::applyMode(savedBlendMode);
    }
}

// ---------------------------------------------------------------- update

void BaseElement::runScheduledCommands(float dt) {
    // While set, scheduleCommand drops new commands, so a callback cannot grow the vector and
    // invalidate cmd during the loop.
    runningScheduledCommands = true;
    for (size_t i = 0; i < scheduledCommands.size(); ++i) {
        ScheduledCommand& cmd = scheduledCommands[i];
        // Example: remaining 0.3 with dt 0.5 becomes -0.2 and the command fires; a repeating one
        // restarts at its full interval, and the 0.2 overshoot is dropped.
        cmd.remaining -= dt;
        if (cmd.remaining <= 0) {
            if (cmd.callback) {
                // The callback may be the last holder of what it captured.
                std::function<void()> cb = cmd.callback;
                cb();
            }
            if (scheduledCommands[i].repeat) scheduledCommands[i].remaining = scheduledCommands[i].interval;
        }
    }
    // Fired one-shot commands are erased only after the loop, so indices stay stable while
    // callbacks run.
    scheduledCommands.erase(std::remove_if(scheduledCommands.begin(), scheduledCommands.end(),
                                           [](const ScheduledCommand& c) { return !c.repeat && c.remaining <= 0; }),
                            scheduledCommands.end());
    runningScheduledCommands = false;
}

void BaseElement::update(float dt) {
    // Callbacks, children and timelines may remove this element from its
    // parent; it stays alive until the pass is over.
    Retained keepSelf(this);

    if (!scheduledCommands.empty()) runScheduledCommands(dt);

    if (utility::shared<LArray<BaseElement>> list = children) {
        // last is fixed at the start, so children added during the pass wait for the next frame.
        const int last = list->lastIndex();
        for (int i = 0; i <= last; ++i) {
            // A callback may have replaced the array (removeAllChildren):
            // the children of the new one wait for the next frame. The
            // array is re-read after every call; the old one is held here
            // until the pass is over.
            if (children != list || i > list->lastIndex()) break;
            BaseElement* c = list->objectAtIndex(i);
            if (!c) continue;
            if (c->markedForRemoval) {
                // A marked child is removed instead of updated.
                removeChild(c);
            } else if (c->updateable) {
                // A subclass's update may run callbacks before reaching
                // BaseElement::update, which keeps the element alive itself.
                Retained keepChild(c);
                c->update(dt);
            }
        }
    }

    // The current-timelines array is never replaced, only shortened here.
    if (LArray<Timeline>* list = currentTimelines.get()) {
        // n is fixed, so timelines started during the pass wait for the next frame; count is
        // checked again because the list may shrink meanwhile.
        const int n = list->count();
        std::vector<Timeline*> stopped;
        for (int i = 0; i < n && i < list->count(); ++i) {
            Timeline* t = list->objectAtIndex(i);
            if (!t) continue;
            // The extra reference keeps the timeline alive through updateTimeline even when its
            // action removes it from every array.
            t->retain();
            updateTimeline(t, dt);
            if (t->state == Timeline::STOPPED)
                stopped.push_back(t);  // keeps the reference until removed
            else
                t->release();
        }
        // Stopped timelines are removed after the loop, so positions do not shift while the list
        // is walked.
        for (Timeline* t : stopped) {
            list->removeObject(t);
            t->release();
        }
    }
}

// ---------------------------------------------------------------- names, simple state

BaseElement* BaseElement::getChildWithName(const LString* n) {
    // Depth-first: each child is compared before its own subtree, and the first match wins.
    if (!n || !children) return nullptr;
    for (int i = 0; i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (!c) continue;
        if (c->name && c->name->isEqualToString(n)) return c;
        if (BaseElement* hit = c->getChildWithName(n)) return hit;
    }
    return nullptr;
}

void BaseElement::onViewShown() {
    // Only visible children hear of it, and the walk stops at an invisible child.
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (c && c->visible) c->onViewShown();
    }
}

void BaseElement::onViewHidden() {
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (c && c->visible) c->onViewHidden();
    }
}

void BaseElement::setEnabled(bool e) {
    // The three flags move together; isEnabled is true only when all three are set.
    visible = e;
    setTouchMode(TOUCHABLE, e);
    updateable = e;
}

bool BaseElement::isEnabled() { return visible && (touchMode & TOUCHABLE) && updateable; }

void BaseElement::setName(const LString* n) {
    // A copy is stored, so later changes to the caller's string do not reach the name; null clears
    // it.
    name.adopt(n ? n->copy() : nullptr);
}

void BaseElement::setSizeToChildrenBounds() {
    // Only width and height grow to cover the children's draw rectangles; the position is left
    // alone and transforms are ignored. Example: drawX 0, width 100 and a child at drawX -20 with
    // width 50 give left -20, right 100, so width 120.
    calculateTopLeft(this, false);
    float left = drawX, top = drawY, right = drawX + width, bottom = drawY + height;
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (!c) continue;
        calculateTopLeft(c, false);
        left = std::min(left, c->drawX);
        top = std::min(top, c->drawY);
        right = std::max(right, c->drawX + c->width);
        bottom = std::max(bottom, c->drawY + c->height);
    }
    width = right - left;
    height = bottom - top;
}

void BaseElement::setAnchors(signed char bits) { setAnchors(bits, bits); }

void BaseElement::setAnchors(signed char anchorBits, signed char parentAnchorBits) {
    anchor = anchorBits;
    parentAnchor = parentAnchorBits;
}

void BaseElement::setSize(Vector s) {
    width = s.x;
    height = s.y;
}

void BaseElement::setPos(Vector p) {
    x = p.x;
    y = p.y;
}

void BaseElement::setTranslate(Vector t) {
    translateX = t.x;
    translateY = t.y;
}

void BaseElement::setScale(Vector s) {
    scaleX = s.x;
    scaleY = s.y;
}

void BaseElement::setScale(float s) { scaleX = scaleY = s; }

void BaseElement::setRotationCenter(Vector c) {
    rotationCenterX = c.x;
    rotationCenterY = c.y;
}

void BaseElement::setRotationCenter(signed char bits) {
    // Offsets are from the element's centre: width 80 with ANCHOR_LEFT gives -40. Bits are tested
    // in this order, and a side with no bit set keeps its old value.
    if (bits & ANCHOR_LEFT)
        rotationCenterX = -width / 2;
    else if (bits & ANCHOR_RIGHT)
        rotationCenterX = width / 2;
    else if (bits & ANCHOR_HCENTER)
        rotationCenterX = 0;
    if (bits & ANCHOR_TOP)
        rotationCenterY = -height / 2;
    else if (bits & ANCHOR_BOTTOM)
        rotationCenterY = height / 2;
    else if (bits & ANCHOR_VCENTER)
        rotationCenterY = 0;
}

Vector BaseElement::getPos() { return Vector{x, y}; }
Vector BaseElement::getScale() { return Vector{scaleX, scaleY}; }

void BaseElement::scaleToFitSize(Vector size, bool resize, bool keepAspect) {
    // Zero width or height leaves everything unchanged, avoiding a division by zero.
    if (width == 0 || height == 0) return;
    float sx = size.x / width, sy = size.y / height;
    // Example: 200 by 100 fitted to 100 by 100 gives sx 0.5 and sy 1; keepAspect makes both 0.5.
    // With resize, width and height are scaled as well.
    if (keepAspect) sx = sy = std::min(sx, sy);
    setScale(Vector{sx, sy});
    if (resize) setSize(Vector{width * sx, height * sy});
}

int BaseElement::getPivotQuadId() { return pivotQuadId; }
void BaseElement::setPivotQuadId(int id) { pivotQuadId = id; }

Rectangle BaseElement::getBounds() {
    // The box uses drawX and drawY from the last placement and accounts for rotation only; scale,
    // skew and translation are ignored.
    if (rotation == 0) return Rectangle{drawX, drawY, width, height};
    // Table lookups at 360 - rotation; the sine changes sign so that the
    // corners turn the way the element is drawn (positive: +x towards +y),
    // which matters when the rotation centre is offset.
    const float a = radiansOf(360.0f - rotation);
    const float s = -fmSin(a), c = fmCos(a);
    const Vector centre{drawX + width / 2 + rotationCenterX, drawY + height / 2 + rotationCenterY};
    const Vector corners[4] = {{drawX, drawY}, {drawX + width, drawY}, {drawX, drawY + height},
                               {drawX + width, drawY + height}};
    // Starting from the top-left corner is safe, since that corner is one of the four taken into
    // the box.
    float minX = drawX, minY = drawY, maxX = drawX, maxY = drawY;
    for (const Vector& p : corners) {
        Vector q = rotatePreCalc(p, centre, c, s);
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
    }
    return Rectangle{minX, minY, maxX - minX, maxY - minY};
}

// Examples: "RIGHT_VCENTER" gives ANCHOR_RIGHT with ANCHOR_VCENTER; exactly "CENTER" gives both
// centre bits; "CUSTOM" anywhere in the string wins outright. A null string gives 0.
signed char BaseElement::parseAlignmentString(LString* s) {
    if (!s) return 0;
    if (containsText(s, "CUSTOM")) return ANCHOR_CUSTOM;
    LString* center = LString::createWithAscii("CENTER");
    const bool isCenter = s->isEqualToString(center);
    int h = 0, v = 0;
    if (containsText(s, "LEFT"))
        h = ANCHOR_LEFT;
    else if (containsText(s, "HCENTER") || isCenter)
        h = ANCHOR_HCENTER;
    else if (containsText(s, "RIGHT"))
        h = ANCHOR_RIGHT;
    if (containsText(s, "TOP"))
        v = ANCHOR_TOP;
    else if (containsText(s, "VCENTER") || isCenter)
        v = ANCHOR_VCENTER;
    else if (containsText(s, "BOTTOM"))
        v = ANCHOR_BOTTOM;
    return static_cast<signed char>(h | v);
}

// ---------------------------------------------------------------- children

void BaseElement::addChildwithID(BaseElement* child, int id) {
    if (id < 0 || !children) return;
    // id is a slot number; a negative id or a missing array stores nothing.
    if (child) child->parent = this;
    children->setObjectAt(child, id);
}

int BaseElement::addChild(BaseElement* child) {
    if (!children) return -1;
    // firstFreeIndex reuses freed slots, so ids are slot numbers and do not follow the order of
    // adding; -1 is returned when there is no array.
    int id = children->firstFreeIndex();
    addChildwithID(child, id);
    return id;
}

void BaseElement::removeChildWithID(int id) {
    BaseElement* c = children ? children->safeObjectAtIndex(id) : nullptr;
    if (!c) return;
    // The parent is cleared only when it is still this element.
    if (c->parent == this) c->parent = nullptr;
    children->unsetObjectAtIndex(id);
}

void BaseElement::removeChild(BaseElement* child) {
    if (!child || !children) return;
    int id = children->indexOfObject(child);
    if (id >= 0) removeChildWithID(id);
}

void BaseElement::removeAllChildren() {
    if (children) {
        for (int i = 0; i <= children->lastIndex(); ++i) {
            BaseElement* c = children->objectAtIndex(i);
            if (c && c->parent == this) c->parent = nullptr;
        }
    }
    // A new array replaces the old one instead of emptying it, so update, which holds the old
    // array, notices the change and stops its walk.
    children = newArray<BaseElement>();
}

BaseElement* BaseElement::getChild(int id) { return children ? children->safeObjectAtIndex(id) : nullptr; }
int BaseElement::childrenCount() { return children ? children->count() : 0; }
LArray<BaseElement>* BaseElement::getChildren() { return children.get(); }

// ---------------------------------------------------------------- timelines

void BaseElement::addTimelinewithID(Timeline* t, int id) {
    if (id < 0 || !timelines) return;
    // The timeline's element back-pointer is set the same way a child's parent is.
    if (t) t->element = this;
    timelines->setObjectAt(t, id);
}

int BaseElement::addTimeline(Timeline* t) {
    if (!timelines) return -1;
    int id = timelines->firstFreeIndex();
    addTimelinewithID(t, id);
    return id;
}

int BaseElement::addAndPlayTimeline(Timeline* t) {
    int id = addTimeline(t);
    playTimeline(id);
    return id;
}

Timeline* BaseElement::getTimeline(int id) { return timelines ? timelines->safeObjectAtIndex(id) : nullptr; }
int BaseElement::getTimelinesCount() { return timelines ? timelines->count() : 0; }
LArray<Timeline>* BaseElement::getTimelines() { return timelines.get(); }
int BaseElement::getCurrentTimelinesCount() { return currentTimelines ? currentTimelines->count() : 0; }
LArray<Timeline>* BaseElement::getCurrentTimelines() { return currentTimelines.get(); }

int BaseElement::getTimelineIndex(Timeline* t) {
    if (!t || !timelines) return -1;
    return timelines->indexOfObject(t);
}

void BaseElement::playTimeline(int id) {
    Timeline* t = getTimeline(id);
    if (!t) return;
    // An action of the timeline's own first key frame playing it again
    // would start it again from inside its start, for ever.
    if (t->isStarting()) return;
    Retained keep(t);
    // A listed paused timeline goes straight to playTimeline; a listed one in any other state is
    // stopped first, so it starts again from a stopped state.
    const bool listed = currentTimelines->indexOfObject(t) >= 0;
    if (listed && t->state != Timeline::PAUSED) t->setStateToStopped();
    t->playTimeline();
    // A timeline is listed at most once.
    if (currentTimelines->indexOfObject(t) < 0) currentTimelines->addObject(t);
}

void BaseElement::pauseTimeline(int id) {
    if (Timeline* t = getTimeline(id)) t->pauseTimeline();
}

void BaseElement::stopTimeline(int id) {
    Timeline* t = getTimeline(id);
    // Only a running timeline is stopped by id; the Timeline overload below stops any timeline.
    // Stopped timelines leave currentTimelines at the next update.
    if (t && currentTimelines->indexOfObject(t) >= 0) t->setStateToStopped();
}

void BaseElement::stopTimeline(Timeline* t) {
    if (t) t->setStateToStopped();
}

bool BaseElement::isTimelineAtIndexPlaying(int id) {
    Timeline* t = getTimeline(id);
    return t && currentTimelines->indexOfObject(t) >= 0 && t->state == Timeline::PLAYING;
}

void BaseElement::removeTimeline(int id) {
    Timeline* t = getTimeline(id);
    if (!t) return;
    // A playing timeline is stopped before its slot is cleared.
    if (t->state == Timeline::PLAYING) stopTimeline(id);
    timelines->unsetObjectAtIndex(id);
}

void BaseElement::removeTimeline(Timeline* t) {
    if (!t || !timelines) return;
    if (t->state == Timeline::PLAYING) stopTimeline(getTimelineIndex(t));
    timelines->removeObject(t);
}

void BaseElement::removeAllTimelines(bool recursive) {
    // Empty slots are passed over, since removeTimeline returns on them.
    for (int i = 0; timelines && i <= timelines->lastIndex(); ++i) removeTimeline(i);
    if (!recursive) return;
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (c) c->removeAllTimelines(true);
    }
}

void BaseElement::playAllTimelines() {
    for (int i = 0; timelines && i <= timelines->lastIndex(); ++i) playTimeline(i);
}

void BaseElement::pauseAllTimelines() {
    for (int i = 0; i < currentTimelines->count(); ++i) {
        Timeline* t = currentTimelines->objectAtIndex(i);
        // The timeline's id is looked up again, so only one still present in timelines is paused.
        if (t && t->state == Timeline::PLAYING) pauseTimeline(getTimelineIndex(t));
    }
}

void BaseElement::unpauseAllTimelines() {
    for (int i = 0; i < currentTimelines->count(); ++i) {
        Timeline* t = currentTimelines->objectAtIndex(i);
        // playTimeline resumes these, since a listed paused timeline is not stopped first.
        if (t && t->state == Timeline::PAUSED) playTimeline(getTimelineIndex(t));
    }
}

void BaseElement::stopAllTimelines() {
    for (int i = 0; i < currentTimelines->count(); ++i) {
        Timeline* t = currentTimelines->objectAtIndex(i);
        // Only states change here; the stopped timelines are removed by the next update.
        if (t) stopTimeline(getTimelineIndex(t));
    }
}

void BaseElement::playTimelineRecursively(int id) {
    // The same id is used in every element; children with noRecursiveTimelines set, which is the
    // default from init, are skipped along with their subtrees.
    if (id >= 0 && id <= timelines->lastIndex()) BaseElement::playTimeline(id);
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (c && !c->noRecursiveTimelines) c->playTimelineRecursively(id);
    }
}

void BaseElement::pauseTimelineRecursively(int id) {
    if (Timeline* t = getTimeline(id)) t->pauseTimeline();
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (c && !c->noRecursiveTimelines) c->pauseTimelineRecursively(id);
    }
}

void BaseElement::stopTimelineRecursively(int id) {
    if (id >= 0 && id <= timelines->lastIndex()) BaseElement::stopTimeline(id);
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (c && !c->noRecursiveTimelines) c->stopTimelineRecursively(id);
    }
}

void BaseElement::setTimelineLoopTypeRecursively(int id, TimeLineLoopType loopType) {
    if (Timeline* t = getTimeline(id)) t->setTimelineLoopType(loopType);
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (c && !c->noRecursiveTimelines) c->setTimelineLoopTypeRecursively(id, loopType);
    }
}

// ---------------------------------------------------------------- copying

BaseElement* BaseElement::clone(bool withChildren, bool withTimelines, bool shareActionData) {
    BaseElement* copy = BaseElement::create();
    if (copy) cloneIvarsFor(copy, withChildren, withTimelines, shareActionData);
    return copy;
}

// The name object is shared, not copied; parent, scheduled commands and handlers are not carried
// over. Children are always cloned with their own children and land at the first free slots, so
// their ids can differ where the source had gaps; timelines keep their ids.
void BaseElement::cloneIvarsFor(BaseElement* target, bool withChildren, bool withTimelines, bool shareActionData) {
    if (!target) return;
    target->visible = visible;
    target->touchMode = touchMode;
    target->updateable = updateable;
    target->name = name;
    target->x = x;
    target->y = y;
    target->drawX = drawX;
    target->drawY = drawY;
    target->width = width;
    target->height = height;
    target->rotation = rotation;
    target->rotationCenterX = rotationCenterX;
    target->rotationCenterY = rotationCenterY;
    target->scaleX = scaleX;
    target->scaleY = scaleY;
    target->skewX = skewX;
    target->skewY = skewY;
    target->color = color;
    target->translateX = translateX;
    target->translateY = translateY;
    target->parentAnchor = parentAnchor;
    target->anchor = anchor;
    target->anchorX = anchorX;
    target->anchorY = anchorY;
    target->parentAnchorX = parentAnchorX;
    target->parentAnchorY = parentAnchorY;
    target->passTransformationsToChildren = passTransformationsToChildren;
    target->passColorToChildren = passColorToChildren;
    target->passTouchEventsToAllChildren = passTouchEventsToAllChildren;
    target->blendMode = blendMode;
    target->premultiplyColor = premultiplyColor;
    target->noRecursiveTimelines = noRecursiveTimelines;
    target->markedForRemoval = markedForRemoval;
    if (withChildren) {
        for (int i = 0; children && i <= children->lastIndex(); ++i) {
            BaseElement* c = children->objectAtIndex(i);
            if (c) target->addChild(c->clone(true, withTimelines, shareActionData));
        }
    }
    if (withTimelines) {
        for (int i = 0; timelines && i <= timelines->lastIndex(); ++i) {
            Timeline* t = timelines->objectAtIndex(i);
            if (!t) continue;
            Timeline* copy = t->clone(target, shareActionData);
            if (!copy) continue;
            // The delegate is set here on each copied timeline.
            copy->delegate = t->delegate;
            target->addTimelinewithID(copy, i);
        }
    }
}

// ---------------------------------------------------------------- actions

bool BaseElement::handleAction(ActionData* data) {
    if (!data) return false;
    // Most codes read b as a flag or an id; only the jump and the anchor and rotation-centre codes
    // read a or c. Float ids are truncated: 2.9 gives 2.
    const float a = data->a, b = data->b, c = data->c;
    switch (data->code) {
        case AC_SE:
            setEnabled(b != 0);
            return true;
        case AC_SV:
            visible = (b != 0);
            return true;
        case AC_ST:
            setTouchMode(TOUCHABLE, b != 0);
            return true;
        case AC_SU:
            updateable = (b != 0);
            return true;
        case AC_PLT:
            playTimeline(int(b));
            return true;
        case AC_PAT:
        case AC_STT:
            // Both codes pause the timeline.
            pauseTimeline(int(b));
            return true;
        case AC_JTF: {
            // Ids and indices come from element files: out of range is ignored.
            Timeline* t = getTimeline(int(a));
            const int track = int(b);
            if (t && track >= 0 && track < TRACKS_COUNT) t->jumpToTrackKeyFrame(TrackType(track), int(c));
            return true;
        }
        case AC_D:
            // Taken without doing anything. Only an unknown code, or null data, answers false.
            return true;
        case AC_SAP:
            anchor = ANCHOR_CUSTOM;
            anchorX = a;
            anchorY = b;
            return true;
        case AC_SRC:
            rotationCenterX = a;
            rotationCenterY = b;
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------- touches and buttons

int BaseElement::addTouchHandler(L_BASE_EVENT event, TouchHandler handler) {
    auto& list = touchHandlers[event];
    // Ids per event start at 1 and follow the last one in the list. Example: with 1, 2 and 3,
    // removing 3 makes the next id 3 again.
    int id = list.empty() ? 1 : list.back().first + 1;
    list.emplace_back(id, std::move(handler));
    return id;
}

void BaseElement::removeTouchHandler(L_BASE_EVENT event, int handlerId) {
    auto it = touchHandlers.find(event);
    if (it == touchHandlers.end()) return;
    auto& list = it->second;
    // An unknown id changes nothing, and an emptied list stays in the map, so
    // touchHandlers.empty() stays false after it.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.first == handlerId; }),
               list.end());
}

void BaseElement::setButtonHandler(L_BASE_BUTTON_EVENT event, ButtonHandler handler) {
    // An empty handler stored here counts as none in processButtonDown.
    buttonHandlers[event] = std::move(handler);
}

bool BaseElement::invokeTouchHandlers(L_BASE_EVENT event, float px, float py, int index) {
    auto it = touchHandlers.find(event);
    if (it == touchHandlers.end()) return false;
    // A handler may register further handlers; run the ones present now.
    std::vector<std::pair<int, TouchHandler>> list = it->second;
    bool taken = false;
    // Every handler runs even after one has taken the touch; the result is true if any of them
    // took it.
    for (auto& h : list)
        if (h.second && h.second(px, py, index)) taken = true;
    return taken;
}

bool BaseElement::dispatchTouchToChildren(int event, float px, float py, int index) {
    bool taken = false;
    // Last child first, so the child drawn on top goes first; the first one to take the touch ends
    // the walk unless passTouchEventsToAllChildren is set. An untouchable child is skipped with
    // its subtree.
    for (int i = children ? children->lastIndex() : -1; i >= 0; --i) {
        BaseElement* c = children ? children->safeObjectAtIndex(i) : nullptr;
        if (!c || !(c->touchMode & TOUCHABLE)) continue;
        Retained keep(c);
        bool r = false;
        switch (event) {
            case BASE_EVENT_DOWN:
                r = c->processTouchDown(px, py, index);
                break;
            case BASE_EVENT_UP:
                r = c->processTouchUp(px, py, index);
                break;
            case BASE_EVENT_MOVE:
                r = c->processTouchMove(px, py, index);
                break;
            default:
                r = c->processTouchCancel(px, py, index);
                break;
        }
        if (r) {
            if (!passTouchEventsToAllChildren) return true;
            taken = true;
        }
    }
    return taken;
}

bool BaseElement::processTouchDown(float px, float py, int index) {
    if (!touchAllowed(index)) return false;
    Retained keepSelf(this);
    // Only the down event is checked against the touch zone; children receive it whatever the zone
    // says.
    if ((touchMode & TOUCH_ZONE) && isInTouchZone(Vector{px, py}) && !touchHandlers.empty()) {
        if (invokeTouchHandlers(BASE_EVENT_DOWN, px, py, index) && !passTouchEventsToAllChildren) return true;
    }
    return dispatchTouchToChildren(BASE_EVENT_DOWN, px, py, index);
}

bool BaseElement::processTouchEvent(L_BASE_EVENT event, float px, float py, int index) {
    if (!touchAllowed(index)) return false;
    Retained keepSelf(this);
    bool result = false;
    // Up, move and cancel reach the handlers wherever they land.
    if (!touchHandlers.empty() && invokeTouchHandlers(event, px, py, index)) {
        if (!passTouchEventsToAllChildren) return true;
        result = true;
    }
    if (dispatchTouchToChildren(event, px, py, index)) result = true;
    return result;
}

bool BaseElement::processTouchUp(float px, float py, int index) {
    return processTouchEvent(BASE_EVENT_UP, px, py, index);
}

bool BaseElement::processTouchMove(float px, float py, int index) {
    return processTouchEvent(BASE_EVENT_MOVE, px, py, index);
}

bool BaseElement::processTouchCancel(float px, float py, int index) {
    return processTouchEvent(BASE_EVENT_CANCEL, px, py, index);
}

bool BaseElement::isInTouchZone(Vector p) {
    if (touchMode & TOUCH_ZONE_EVERYWHERE) return true;
    const Matrix3x3& m = touchZoneMatrix;
    // The rectangle, grown by the touch margins, is mapped through the matrix from the last
    // preDraw.
    auto map = [&](float u, float v) { return Vector{u * m[0] + v * m[3] + m[6], u * m[1] + v * m[4] + m[7]}; };
    const float l = drawX - touchMarginX, t = drawY - touchMarginY;
    const float r = drawX + width + touchMarginX, b = drawY + height + touchMarginY;
    const Vector LT = map(l, t), LB = map(l, b), RT = map(r, t), RB = map(r, b);
    auto cross = [](Vector A, Vector B, Vector P) {
        return (B.x - A.x) * (P.y - B.y) - (P.x - B.x) * (B.y - A.y);
    };
    const bool cl = cross(LT, LB, p) > 0;
    const bool cr = cross(RT, RB, p) > 0;
    const bool ct = cross(LT, RT, p) > 0;
    const bool cb = cross(LB, RB, p) > 0;
    // p is inside when it lies on opposite sides of the left and right edges and of the top and
    // bottom edges, whatever the orientation. Example: rectangle 0 to 100, p (50, 50): left edge
    // gives -5000, right edge 5000. A point exactly on an edge gives 0 and counts as outside that
    // side.
    if (cl != cr && ct != cb) return true;
    if (touchMode & TOUCH_ZONE_INCLUDES_CHILDREN) {
        for (int i = children ? children->lastIndex() : -1; i >= 0; --i) {
            BaseElement* c = children->objectAtIndex(i);
            if (c && (c->touchMode & TOUCH_ZONE) && c->isInTouchZone(p)) return true;
        }
    }
    return false;
}

bool BaseElement::processButtonDown(L_BASE_BUTTON_EVENT event) {
    Retained keepSelf(this);
    // Children go first, last to first, each one depth-first; the element's own handler runs only
    // when none of them took the event.
    for (int i = children ? children->lastIndex() : -1; i >= 0; --i) {
        BaseElement* c = children ? children->safeObjectAtIndex(i) : nullptr;
        if (!c) continue;
        Retained keep(c);
        if (c->processButtonDown(event)) return true;
    }
    if (!buttonHandlers.empty()) {
        auto it = buttonHandlers.find(event);
        if (it != buttonHandlers.end() && it->second) {
            // A copy is called, so the handler stays alive even if it replaces itself.
            ButtonHandler h = it->second;
            return h();
        }
    }
    return false;
}

// ---------------------------------------------------------------- timed callbacks, pinning

void BaseElement::scheduleCommand(float delay, std::function<void()> callback, bool repeat) {
    // Calls made while commands run, from inside a callback included, are dropped. delay serves as
    // both the first wait and the repeat interval.
    if (runningScheduledCommands) return;
    scheduledCommands.push_back(ScheduledCommand{repeat, delay, delay, std::move(callback)});
}

// ScreenSizeMgr keeps the element until dealloc detaches it.
void BaseElement::attachToScreen(unsigned flags) { ScreenSizeMgr::attach(this, flags); }
