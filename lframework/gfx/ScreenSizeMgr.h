#pragma once
// Relates the logic screen the game is laid out for to the drawing surface
// in pixels: fit or fill scaling, the extra logic space at the sides, and the
// elements pinned to the surface's edges instead of the logic screen's.
//
// A logic point (x, y) is drawn at pixel
//   ((x + SCREEN_OFFSET.x) * ASPECT_RATIO.x, (y + SCREEN_OFFSET.y) * ASPECT_RATIO.y)
// and a pixel (px, py) is the logic point
//   (px / ASPECT_RATIO.x - SCREEN_OFFSET.x, py / ASPECT_RATIO.y - SCREEN_OFFSET.y).
//
// Everything is static. The pinned-element lists are guarded by
// screenSizeManagerMutex (attach and detach may run on the loader thread,
// where elements are freed); the screen arithmetic runs on the main thread.
// The manager never dereferences an element itself: it reads and moves
// pinned elements through the ElementAccess installed by the element tree.

#include <mutex>

#include "math/Geometry.h"

class BaseElement;

enum AspectMode : int {
    // The whole logic screen is visible; bars of extra space on one axis.
    AspectModeFit = 0,
    // The logic screen covers the whole surface; one axis is cut.
    AspectModeFill = 1,
    // Any other value scales each axis separately.
};

class ScreenSizeMgr {
public:
    // Attach flags. The low six bits match the element anchors.
    enum : unsigned {
        LEFT = 1,
        HCENTER = 2,
        RIGHT = 4,
        TOP = 8,
        VCENTER = 16,
        BOTTOM = 32,
        FULL_WIDTH = 0x100,
        FULL_HEIGHT = 0x200,
        SCALE_TO_FULL_WIDTH = 0x400,
        SCALE_TO_FULL_HEIGHT = 0x800,
        FIT_WIDTH = 0x1000,
        FIT_HEIGHT = 0x2000,
    };
    static constexpr int kListCount = 10;

    // How the manager reads and changes an element's geometry. The element
    // tree installs one implementation; without it attach only records.
    class ElementAccess {
    public:
        virtual ~ElementAccess() = default;
        virtual Vector position(BaseElement* e) = 0;
        virtual void setX(BaseElement* e, float x) = 0;
        virtual void setY(BaseElement* e, float y) = 0;
        virtual float width(BaseElement* e) = 0;
        virtual float height(BaseElement* e) = 0;
        virtual void setWidth(BaseElement* e, float w) = 0;
        virtual void setHeight(BaseElement* e, float h) = 0;
        virtual void setScaleX(BaseElement* e, float s) = 0;
        virtual void setScaleY(BaseElement* e, float s) = 0;
    };

    // Told on every surface change and when its element is detached. Called
    // with the manager's mutex held: a listener must not attach or detach.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void screenSizeChanged(BaseElement* e) = 0;
        virtual void elementDetached(BaseElement* e) = 0;
    };

    static AspectMode CURRENT_ASPECT_MODE;
    static Vector SCREEN;
    static Vector PORTRAIT_SCREEN;
    static Vector ORIGINAL_PHYSICAL_SCREEN;
    static Vector COLLAPSE;
    static Vector PHYSICAL_SCREEN;
    static Vector ASPECT_RATIO;
    static Vector REVERSE_ASPECT_RATIO;
    static Vector SCREEN_OFFSET;
    static Vector FULL_SCREEN;

    static std::mutex screenSizeManagerMutex;

    // SCREEN = PORTRAIT_SCREEN = (w, h); nothing is recomputed.
    static void updateLogicResolution(int w, int h);
    // Sets the mode, takes PHYSICAL_SCREEN as the original size and
    // recomputes; pinned elements are not re-applied.
    static void updateAspectRatio(AspectMode mode);
    static void calculateScreenVariables();
    // The drawing surface was (re)built with this size in pixels: recompute
    // and re-apply every pinned element.
    static void surfaceChanged(int w, int h);
    // Re-applies every pinned element and tells the listeners.
    static void control();

    // Pins e by the flags (see the attach flags). Flags holding HCENTER or
    // VCENTER are not supported and change nothing. e is not retained.
    static void attach(BaseElement* e, unsigned flags);
    // Forgets e everywhere; harmless for an element never attached.
    static void detach(BaseElement* e);

    static void setElementAccess(ElementAccess* access);
    static ElementAccess* elementAccess();
    static void setListener(BaseElement* e, Listener* listener);

    // Inspection (tests, diagnostics): how many times e is in list i
    // (0 left, 1 right, 2 top, 3 bottom, 4 full width, 5 full height,
    // 6 scale to full width, 7 scale to full height, 8 fit width,
    // 9 fit height), and whether a home position is kept for e.
    static int countInList(int list, BaseElement* e);
    static bool hasHomePosition(BaseElement* e);

    // Back to the state before launch: zero sizes, mode fit, no pinned
    // elements or listeners. The element access stays installed.
    static void reset();
};
