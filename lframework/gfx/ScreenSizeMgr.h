#pragma once
// Relates the logic screen the game is laid out for to the drawing surface
// in pixels: fit or fill scaling, the extra logic space at the sides, and the
// elements pinned to the surface's edges instead of the logic screen's.
//
// The layout is made once, for the surface the program launched on
// (updateAspectRatio): SCREEN, SCREEN_OFFSET, FULL_SCREEN, PHYSICAL_SCREEN
// and ASPECT_RATIO keep those values for the whole run, so the places the
// screens computed from them stay right. When the drawable changes size
// later (a window resized, maximised, moved to a screen of another scale),
// surfaceChanged keeps that layout and shows the launch surface scaled
// uniformly to fit the new drawable, centred, with bars outside it: the
// drawn area (DRAWN_ORIGIN, DRAWN_SCALE). A portrait layout in a landscape
// window gets side bars; nothing is cut or stretched.
//
// A logic point (x, y) is drawn at the drawable pixel (y downwards)
//   DRAWN_ORIGIN + (x + SCREEN_OFFSET.x, y + SCREEN_OFFSET.y) * ASPECT_RATIO * DRAWN_SCALE
// and a pixel is turned back into a logic point the other way round
// (logicToPixel, pixelToLogic). On the launch surface DRAWN_ORIGIN is (0, 0)
// and DRAWN_SCALE (1, 1).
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
    // The usable drawable in pixels as last reported (reported size minus
    // COLLAPSE); PHYSICAL_SCREEN until the surface changes after launch.
    static Vector SURFACE;
    // Drawable pixels per pixel of the launch surface ((1, 1) at launch).
    static Vector DRAWN_SCALE;
    // Where the launch surface's top-left corner is drawn, in pixels from
    // the usable drawable's top-left corner, y downwards ((0, 0) at launch).
    static Vector DRAWN_ORIGIN;

    static std::mutex screenSizeManagerMutex;

    // SCREEN = PORTRAIT_SCREEN = (w, h); nothing is recomputed.
    static void updateLogicResolution(int w, int h);
    // Sets the mode, takes PHYSICAL_SCREEN as the original size and
    // recomputes; pinned elements are not re-applied.
    static void updateAspectRatio(AspectMode mode);
    // Lays the logic screen out on PHYSICAL_SCREEN; the drawn area becomes
    // the whole surface.
    static void calculateScreenVariables();
    // Lays the logic screen out on a surface of w x h pixels (minus
    // COLLAPSE), which becomes the launch surface, and re-applies every
    // pinned element.
    static void layOut(int w, int h);
    // The drawable was (re)built with this size in pixels. Before a layout
    // exists (no logic resolution or no launch surface) it is layOut.
    // Afterwards the layout and the pinned elements stay; only the drawn
    // area follows: the launch surface scaled uniformly to fit, centred.
    // A size without area changes nothing.
    static void surfaceChanged(int w, int h);
    // Re-applies every pinned element and tells the listeners.
    static void control();

    // Drawable pixels per logic unit as drawn now (ASPECT_RATIO x DRAWN_SCALE).
    static Vector drawnRatio();
    // The drawn area's size in pixels.
    static Vector drawnSize();
    // A logic point's drawable pixel (y downwards), and back.
    static Vector logicToPixel(Vector logic);
    static Vector pixelToLogic(Vector pixel);
    // Whether a drawable pixel lies on a bar beside the drawn area. Where a
    // side has no bar, positions beyond it (at or past the drawable's edge)
    // count as drawn: a touch at the window's very edge is the picture's.
    static bool isOnBar(Vector pixel);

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
