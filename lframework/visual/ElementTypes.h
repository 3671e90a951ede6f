#pragma once
// Small enumerations shared by elements, timelines and actions.

#include <cstdint>

// Anchor bits of an element (its own anchor and the anchor in its parent).
// Among the horizontal bits the first set one of LEFT, HCENTER, RIGHT counts;
// among the vertical ones the first of TOP, VCENTER, BOTTOM.
enum ElementAnchor : signed char {
    ANCHOR_NONE = 0,
    ANCHOR_LEFT = 1,
    ANCHOR_HCENTER = 2,
    ANCHOR_RIGHT = 4,
    ANCHOR_TOP = 8,
    ANCHOR_VCENTER = 16,
    ANCHOR_BOTTOM = 32,
    ANCHOR_CUSTOM = 64,
    ANCHOR_CENTER = 18,
    ANCHOR_LEFT_TOP = 9,
};

// A parent anchor of -1 places the element at its absolute position.
inline constexpr signed char ANCHOR_ABSOLUTE = -1;

// Blend modes of an element: source and destination factors.
enum ElementBlendMode : signed char {
    BLEND_SRC_ALPHA_ONE_MINUS_SRC_ALPHA = 0,
    BLEND_ONE_ONE_MINUS_SRC_ALPHA = 1,
    BLEND_SRC_ALPHA_ONE = 2,
    BLEND_ONE_ONE = 3,
    BLEND_ONE_MINUS_DST_COLOR_ONE = 4,
    BLEND_DST_COLOR_ONE_MINUS_SRC_ALPHA = 5,
    BLEND_OFF = 6,
    BLEND_KEEP = 7,
};

// Touch events.
enum L_BASE_EVENT : int {
    BASE_EVENT_DOWN = 0,
    BASE_EVENT_UP = 1,
    BASE_EVENT_MOVE = 2,
    BASE_EVENT_CANCEL = 3,
};

// Hardware buttons.
enum L_BASE_BUTTON_EVENT : int {
    BASE_BUTTON_BACK = 0,
    BASE_BUTTON_MENU = 1,
};

// Bits of an element's touch mode.
enum LTOUCH_SETTING : unsigned {
    // The parent offers touches to this element.
    TOUCHABLE = 1,
    // Own touch-down handlers run only inside the touch zone; the drawing
    // matrix is kept for the zone test.
    TOUCH_ZONE = 4,
    // The zone also counts the zones of children that have TOUCH_ZONE.
    TOUCH_ZONE_INCLUDES_CHILDREN = 8,
    // Every point is inside the zone.
    TOUCH_ZONE_EVERYWHERE = 16,
    // Touches with an index above 0 are accepted.
    TOUCH_MULTITOUCH = 32,
};

// Element actions fired by action key frames.
enum BaseAction : uint8_t {
    AC_NONE = 0,
    AC_SE = 1,    // setEnabled(b != 0)
    AC_SV = 2,    // visible = (b != 0)
    AC_ST = 3,    // TOUCHABLE bit = (b != 0)
    AC_SU = 4,    // updateable = (b != 0)
    AC_PLT = 5,   // playTimeline(int(b))
    AC_PAT = 6,   // pauseTimeline(int(b))
    AC_STT = 7,   // pauseTimeline(int(b)) as well
    AC_JTF = 8,   // timeline int(a) jumps to key frame int(c) of track int(b)
    AC_D = 9,     // does nothing, handled
    AC_SAP = 10,  // custom anchor point (a, b)
    AC_SRC = 11,  // rotation centre offset (a, b)
    AC_SDQ = 12,  // draw quad int(a) (pictures only)
};

// Loop types of a timeline.
enum TimeLineLoopType : uint8_t {
    TIMELINE_NO_LOOP = 0,
    TIMELINE_REPLAY = 1,
    TIMELINE_PING_PONG = 2,
};

// Index of a track in its timeline: the property it animates.
enum TrackType : uint8_t {
    TRACK_POSITION = 0,
    TRACK_SCALE = 1,
    TRACK_ROTATION = 2,
    TRACK_COLOR = 3,
    TRACK_SKEW = 4,
    TRACK_TARGETS = 5,
    TRACK_ACTION = 6,
    TRACK_CALLBACK = 7,
    TRACKS_COUNT = 8,
};

// Easing of the step that arrives at a key frame. Values above 6 are linear.
enum KeyFrameTransition : uint8_t {
    FRAME_TRANSITION_LINEAR = 0,
    FRAME_TRANSITION_JUMP = 1,
    FRAME_TRANSITION_EASE_IN = 2,
    FRAME_TRANSITION_EASE_OUT = 3,
    FRAME_TRANSITION_EASE_IN_OUT = 4,
    FRAME_TRANSITION_EASE_OUT_IN = 5,
    FRAME_TRANSITION_HOLD = 6,
};
