#pragma once
// BaseElement: the node of the scene tree. An element has a position
// relative to an anchor of its parent, a size, a rotation, scale and skew
// about its centre plus an offset, a translation, a colour multiplied down
// the tree and a blend mode; it holds children and timelines under integer
// ids that keep their holes, timed callbacks, and touch and hardware-button
// handlers. Everything drawn derives from it.
//
// Coordinates are logic screen units with y growing downwards; angles are
// degrees (a positive angle turns +x towards +y, clockwise on the screen).

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "math/Geometry.h"
#include "math/Matrix3x3.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "visual/ElementTypes.h"
// Complete, because the element holds its timeline arrays through handles
// whose destructor needs the element type of the array.
#include "visual/Timeline.h"

class ActionData;
class XMLNode;

// The two per-frame operations of anything the tree updates and draws.
class BaseElementInterface {
public:
    virtual void update(float dt) = 0;
    virtual void draw() = 0;
    virtual ~BaseElementInterface() = default;
};

class BaseElement : public LObject, public BaseElementInterface {
public:
    // Own touch handler: (x, y, touch index) -> taken.
    using TouchHandler = std::function<bool(float, float, int)>;
    using ButtonHandler = std::function<bool()>;

    struct ScheduledCommand {
        bool repeat;
        float interval;
        float remaining;
        std::function<void()> callback;
    };

    // ---- creation ----
    static BaseElement* create();
    // The same as create; the loader sets the attributes.
    static BaseElement* createFromXML(XMLNode* node);
    const char* className() const override { return "BaseElement"; }
    LObject* init() override;
    void dealloc() override;

    // ---- recursive timeline operations ----
    virtual void playTimelineRecursively(int id);
    virtual void pauseTimelineRecursively(int id);
    virtual void stopTimelineRecursively(int id);
    virtual void setTimelineLoopTypeRecursively(int id, TimeLineLoopType loopType);

    // ---- frame ----
    virtual void preDraw();
    void draw() override;
    virtual void postDraw();
    // Draws the visible children, first added first (postDraw's middle).
    virtual void drawChildren();
    void update(float dt) override;

    virtual BaseElement* getChildWithName(const LString* name);
    virtual void onViewShown();
    virtual void onViewHidden();
    // Performs the action on this element; true when the code was handled.
    virtual bool handleAction(ActionData* data);

    // ---- children (ids index an array with holes) ----
    virtual void addChildwithID(BaseElement* child, int id);
    virtual int addChild(BaseElement* child);
    virtual void removeChildWithID(int id);
    virtual void removeChild(BaseElement* child);
    virtual void removeAllChildren();
    // Null for an empty or out-of-range id.
    virtual BaseElement* getChild(int id);
    virtual int childrenCount();
    virtual LArray<BaseElement>* getChildren();

    // ---- timelines (ids index an array with holes) ----
    virtual int addTimeline(Timeline* t);
    virtual int addAndPlayTimeline(Timeline* t);
    virtual void addTimelinewithID(Timeline* t, int id);
    virtual void playTimeline(int id);
    virtual void removeTimeline(int id);
    virtual void removeTimeline(Timeline* t);
    virtual void removeAllTimelines(bool recursive);
    // Null for an empty or out-of-range id.
    virtual Timeline* getTimeline(int id);
    virtual void pauseTimeline(int id);
    virtual void stopTimeline(int id);
    virtual void stopTimeline(Timeline* t);
    virtual void playAllTimelines();
    virtual void unpauseAllTimelines();
    virtual void pauseAllTimelines();
    virtual void stopAllTimelines();
    virtual bool isTimelineAtIndexPlaying(int id);
    virtual int getTimelineIndex(Timeline* t);
    virtual int getTimelinesCount();
    virtual LArray<Timeline>* getTimelines();
    virtual int getCurrentTimelinesCount();
    virtual LArray<Timeline>* getCurrentTimelines();

    // ---- input ----
    virtual bool processButtonDown(L_BASE_BUTTON_EVENT event);
    virtual bool processTouchDown(float x, float y, int index);
    virtual bool processTouchUp(float x, float y, int index);
    virtual bool processTouchMove(float x, float y, int index);
    virtual bool processTouchCancel(float x, float y, int index);

    // ---- simple state ----
    virtual void setEnabled(bool e);
    virtual bool isEnabled();
    virtual void setName(const LString* n);
    virtual void setSizeToChildrenBounds();
    virtual void setAnchors(signed char bits);
    virtual void setAnchors(signed char anchorBits, signed char parentAnchorBits);
    virtual void setSize(Vector s);
    virtual void setPos(Vector p);
    virtual void setTranslate(Vector t);
    virtual void setScale(Vector s);
    virtual void setScale(float s);
    virtual void setRotationCenter(Vector c);
    virtual void setRotationCenter(signed char bits);
    virtual Vector getPos();
    virtual Vector getScale();
    virtual void scaleToFitSize(Vector size, bool resize, bool keepAspect);
    virtual int getPivotQuadId();
    virtual void setPivotQuadId(int id);
    // A copy of the same class (autoreleased).
    virtual BaseElement* clone(bool withChildren, bool withTimelines, bool shareActionData);
    virtual Rectangle getBounds();

    // ---- non-virtual ----
    static signed char parseAlignmentString(LString* s);
    void cloneIvarsFor(BaseElement* target, bool withChildren, bool withTimelines, bool shareActionData);
    Vector getSize() { return Vector{width, height}; }
    bool isInTouchZone(Vector p);
    bool isInTouchZone(float px, float py) { return isInTouchZone(Vector{px, py}); }
    bool getTouchModeValue(unsigned bits) const { return (touchMode & bits) != 0; }
    void setTouchMode(unsigned bits, bool on) {
        if (on)
            touchMode |= bits;
        else
            touchMode &= ~bits;
    }

    // Own handlers. Registering appends to the event's list and returns the
    // handler's id (the last id of the list plus 1, or 1).
    int addTouchHandler(L_BASE_EVENT event, TouchHandler handler);
    void removeTouchHandler(L_BASE_EVENT event, int handlerId);
    void setButtonHandler(L_BASE_BUTTON_EVENT event, ButtonHandler handler);
    // Runs every own handler of the event in order; true when any took it.
    bool invokeTouchHandlers(L_BASE_EVENT event, float x, float y, int index);

    // Adds a timed callback run from update after delay seconds (and every
    // delay seconds with repeat). Ignored while the callbacks are running.
    void scheduleCommand(float delay, std::function<void()> callback, bool repeat = false);

    // Pins the element to surface edges (ScreenSizeMgr attach flags).
    void attachToScreen(unsigned flags);

    // ---- fields, in layout order ----
    bool visible;
    bool updateable;
    float touchMarginX, touchMarginY;
    utility::shared<LString> name;
    float x, y;
    float drawX, drawY;
    float width, height;
    float rotation;
    float rotationCenterX, rotationCenterY;
    float scaleX, scaleY;
    float skewX, skewY;
    RGBAColor color;
    float translateX, translateY;
    float anchorX, anchorY;
    float parentAnchorX, parentAnchorY;
    signed char anchor;
    signed char parentAnchor;
    bool passTransformationsToChildren;
    bool passColorToChildren;
    bool passTouchEventsToAllChildren;
    bool noRecursiveTimelines;
    bool markedForRemoval;
    signed char blendMode;
    signed char savedBlendMode;
    bool premultiplyColor;
    BaseElement* parent;  // not retained
    utility::shared<LArray<BaseElement>> children;
    utility::shared<LArray<Timeline>> timelines;
    utility::shared<LArray<Timeline>> currentTimelines;
    Matrix3x3 touchZoneMatrix;
    std::map<L_BASE_EVENT, std::vector<std::pair<int, TouchHandler>>> touchHandlers;
    std::map<L_BASE_BUTTON_EVENT, ButtonHandler> buttonHandlers;
    unsigned touchMode;
    int pivotQuadId;
    std::vector<ScheduledCommand> scheduledCommands;
    bool runningScheduledCommands;

    // Whether the element's transform differs from the identity (preDraw
    // pushes a matrix only then).
    bool hasTransform() const;
    // The element's local transform (row-vector layout) about its centre,
    // from the placement of the last calculateTopLeft.
    Matrix3x3 localMatrix() const;

private:
    bool touchAllowed(int index) const { return index <= 0 || (touchMode & TOUCH_MULTITOUCH) != 0; }
    bool dispatchTouchToChildren(int event, float x, float y, int index);
    bool processTouchEvent(L_BASE_EVENT event, float x, float y, int index);
    void runScheduledCommands(float dt);
};

// Computes drawX, drawY of the element from its parent's placement, its
// position and its anchors; with refreshParents the parents are placed
// first.
void calculateTopLeft(BaseElement* element, bool refreshParents);
// Pops the element's matrix when preDraw pushed one.
void restoreTransformations(BaseElement* element);
