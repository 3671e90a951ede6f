/*
 * Keeps the logic screen size and the physical surface size, and derives from them the scale,
 * offset and full extent that map logic units to pixels, plus the letterboxed drawn area of a
 * surface resized after layout. Elements are pinned to edges or full-screen sizes by putting them
 * in rule lists; control reapplies each list's rule through an ElementAccess, then tells
 * listeners. Pin state lives in one PinState that is never freed, guarded by
 * screenSizeManagerMutex because elements are attached and detached on the loader thread too.
 * surfaceChanged falls back to layOut until a layout exists.
 */
#include "gfx/ScreenSizeMgr.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

AspectMode ScreenSizeMgr::CURRENT_ASPECT_MODE = AspectModeFit;
Vector ScreenSizeMgr::SCREEN{0, 0};
Vector ScreenSizeMgr::PORTRAIT_SCREEN{0, 0};
Vector ScreenSizeMgr::ORIGINAL_PHYSICAL_SCREEN{0, 0};
Vector ScreenSizeMgr::COLLAPSE{0, 0};
Vector ScreenSizeMgr::PHYSICAL_SCREEN{0, 0};
Vector ScreenSizeMgr::ASPECT_RATIO{0, 0};
Vector ScreenSizeMgr::REVERSE_ASPECT_RATIO{0, 0};
Vector ScreenSizeMgr::SCREEN_OFFSET{0, 0};
Vector ScreenSizeMgr::FULL_SCREEN{0, 0};
Vector ScreenSizeMgr::SURFACE{0, 0};
Vector ScreenSizeMgr::DRAWN_SCALE{1, 1};
Vector ScreenSizeMgr::DRAWN_ORIGIN{0, 0};
std::mutex ScreenSizeMgr::screenSizeManagerMutex;

namespace {

// Indices of PinState::lists; control applies the rules in this order.
enum List { kLeft, kRight, kTop, kBottom, kFullWidth, kFullHeight, kScaleFullWidth, kScaleFullHeight, kFitWidth, kFitHeight };

struct PinState {
    std::vector<BaseElement*> lists[ScreenSizeMgr::kListCount];
    // Position at the first edge pin, so edge offsets start from it instead of adding up over
    // repeated control calls.
    std::map<BaseElement*, Vector> home;
    std::map<BaseElement*, ScreenSizeMgr::Listener*> listeners;
    ScreenSizeMgr::ElementAccess* access = nullptr;
};

// Built on first use so that elements freed during static initialisation or
// at exit find it alive.
PinState& pins() {
    // Never deleted, so detach from destructors run at exit still finds it.
    static PinState* state = new PinState;
    return *state;
}

// Applies the rule of one list to e. Needs the mutex (home positions).
void applyRule(PinState& s, int list, BaseElement* e) {
    ScreenSizeMgr::ElementAccess* a = s.access;
    if (!a) return;
    const Vector off = ScreenSizeMgr::SCREEN_OFFSET;
    const Vector full = ScreenSizeMgr::FULL_SCREEN;
    const Vector screen = ScreenSizeMgr::SCREEN;
    auto homeOf = [&](BaseElement* el) {
        auto it = s.home.find(el);
        // Without a home (no access at attach time) the current position serves, so the edge
        // offset adds up again on each call.
        return it != s.home.end() ? it->second : a->position(el);
    };
    switch (list) {
        case kLeft: a->setX(e, homeOf(e).x - off.x); break;
        case kRight: a->setX(e, homeOf(e).x + off.x); break;
        case kTop: a->setY(e, homeOf(e).y - off.y); break;
        case kBottom: a->setY(e, homeOf(e).y + off.y); break;
        case kFullWidth: a->setWidth(e, full.x); break;
        case kFullHeight: a->setHeight(e, full.y); break;
        // FULL_SCREEN.x 1365.33 over SCREEN.x 1024 gives a scale of 1.333.
        case kScaleFullWidth: a->setScaleX(e, full.x / screen.x); break;
        case kScaleFullHeight: a->setScaleY(e, full.y / screen.y); break;
        // Scales by the element's own width, e.g. width 683 on a full width of 1365.33 gives 2.
        case kFitWidth: a->setScaleX(e, full.x / a->width(e)); break;
        case kFitHeight: a->setScaleY(e, full.y / a->height(e)); break;
        default: break;
    }
}

}  // namespace

void ScreenSizeMgr::updateLogicResolution(int w, int h) {
    // The sizes that pinning reads are written under the mutex: elements are
    // attached on the loader thread too.
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    SCREEN = Vector{float(w), float(h)};
    // PORTRAIT_SCREEN is set to the same size; nothing else is recomputed until
    // calculateScreenVariables runs.
    PORTRAIT_SCREEN = SCREEN;
}

void ScreenSizeMgr::updateAspectRatio(AspectMode mode) {
    CURRENT_ASPECT_MODE = mode;
    ORIGINAL_PHYSICAL_SCREEN = PHYSICAL_SCREEN;
    calculateScreenVariables();
}

// Fit, logic 1024x768 on 1920x1080: ratios 1.875 and 1.40625, min 1.40625; offset x (1365.33 -
// 1024) / 2 = 170.67, y 0; FULL_SCREEN 1365.33x768. Fill takes 1.875: offset y (576 - 768) / 2 =
// -96, cropping instead. Other modes keep per-axis ratios and a zero offset.
void ScreenSizeMgr::calculateScreenVariables() {
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    const Vector s = SCREEN;
    const Vector p = PHYSICAL_SCREEN;
    Vector ratio{p.x / s.x, p.y / s.y};
    Vector reverse{s.x / p.x, s.y / p.y};
    if (CURRENT_ASPECT_MODE == AspectModeFill) {
        const float r = std::max(ratio.x, ratio.y);
        ratio = Vector{r, r};
        const float rr = std::min(reverse.x, reverse.y);
        reverse = Vector{rr, rr};
    } else if (CURRENT_ASPECT_MODE == AspectModeFit) {
        const float r = std::min(ratio.x, ratio.y);
        ratio = Vector{r, r};
        const float rr = std::max(reverse.x, reverse.y);
        reverse = Vector{rr, rr};
    }
    const Vector offset{(p.x / ratio.x - s.x) / 2, (p.y / ratio.y - s.y) / 2};
    ASPECT_RATIO = ratio;
    REVERSE_ASPECT_RATIO = reverse;
    SCREEN_OFFSET = offset;
    FULL_SCREEN = Vector{s.x + 2 * offset.x, s.y + 2 * offset.y};
    SURFACE = p;
    // Any layout drops the letterbox of an earlier surfaceChanged.
    DRAWN_SCALE = Vector{1, 1};
    DRAWN_ORIGIN = Vector{0, 0};
}

void ScreenSizeMgr::layOut(int w, int h) {
    ORIGINAL_PHYSICAL_SCREEN = Vector{float(w), float(h)};
    // COLLAPSE is taken off both sides of the surface before the ratios are worked out.
    PHYSICAL_SCREEN = Vector{float(w) - COLLAPSE.x, float(h) - COLLAPSE.y};
    calculateScreenVariables();
    control();
}

void ScreenSizeMgr::surfaceChanged(int w, int h) {
    ORIGINAL_PHYSICAL_SCREEN = Vector{float(w), float(h)};
    const Vector usable{float(w) - COLLAPSE.x, float(h) - COLLAPSE.y};
    const Vector launch = PHYSICAL_SCREEN;
    // Without a logic size or a laid-out surface there is nothing to scale, so a full layout is
    // done.
    if (!(SCREEN.x > 0 && SCREEN.y > 0 && launch.x > 0 && launch.y > 0)) {
        layOut(w, h);
        return;
    }
    // A surface with no usable area leaves the drawn area as it was.
    if (!(usable.x > 0 && usable.y > 0)) return;
    // Whole pixels for the drawn area, so that the viewport, the scissor
    // boxes and the touches agree on its edges. On the launch size the
    // scale is exactly 1.
    const float k = std::min(usable.x / launch.x, usable.y / launch.y);
    const Vector drawn{std::min(usable.x, std::max(1.0f, std::round(launch.x * k))),
                       std::min(usable.y, std::max(1.0f, std::round(launch.y * k)))};
    SURFACE = usable;
    DRAWN_SCALE = Vector{drawn.x / launch.x, drawn.y / launch.y};
    DRAWN_ORIGIN = Vector{std::floor((usable.x - drawn.x) / 2), std::floor((usable.y - drawn.y) / 2)};
}

Vector ScreenSizeMgr::drawnRatio() { return Vector{ASPECT_RATIO.x * DRAWN_SCALE.x, ASPECT_RATIO.y * DRAWN_SCALE.y}; }

Vector ScreenSizeMgr::drawnSize() {
    return Vector{PHYSICAL_SCREEN.x * DRAWN_SCALE.x, PHYSICAL_SCREEN.y * DRAWN_SCALE.y};
}

// Fit example above: logic x 0 gives (0 + 170.67) * 1.40625 = 240 with no letterbox; pixelToLogic
// reverses it.
Vector ScreenSizeMgr::logicToPixel(Vector logic) {
    const Vector r = drawnRatio();
    return Vector{DRAWN_ORIGIN.x + (logic.x + SCREEN_OFFSET.x) * r.x,
                  DRAWN_ORIGIN.y + (logic.y + SCREEN_OFFSET.y) * r.y};
}

Vector ScreenSizeMgr::pixelToLogic(Vector pixel) {
    const Vector r = drawnRatio();
    return Vector{(pixel.x - DRAWN_ORIGIN.x) / r.x - SCREEN_OFFSET.x,
                  (pixel.y - DRAWN_ORIGIN.y) / r.y - SCREEN_OFFSET.y};
}

bool ScreenSizeMgr::isOnBar(Vector pixel) {
    const Vector size = drawnSize();
    // end is rounded as the drawn size was in surfaceChanged; a side counts as bar only where the
    // drawn area leaves a gap, e.g. origin y 152 makes pixel y 100 a bar.
    const Vector end{DRAWN_ORIGIN.x + std::round(size.x), DRAWN_ORIGIN.y + std::round(size.y)};
    return (DRAWN_ORIGIN.x > 0 && pixel.x < DRAWN_ORIGIN.x) || (DRAWN_ORIGIN.y > 0 && pixel.y < DRAWN_ORIGIN.y) ||
           (end.x < SURFACE.x && pixel.x >= end.x) || (end.y < SURFACE.y && pixel.y >= end.y);
}

void ScreenSizeMgr::control() {
    // Takes the mutex too: elements are detached wherever they are freed,
    // including the loader thread, and must not vanish mid-walk.
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    PinState& s = pins();
    for (int list = 0; list < kListCount; ++list) {
        for (BaseElement* e : s.lists[list]) applyRule(s, list, e);
    }
    // Listeners run with the mutex held; std::mutex is not recursive, so a listener must not call
    // the locking members.
    for (auto& [element, listener] : s.listeners) listener->screenSizeChanged(element);
}

void ScreenSizeMgr::attach(BaseElement* e, unsigned flags) {
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    // Centred flags make the whole call do nothing, even with other flags set.
    if (flags & (HCENTER | VCENTER)) return;
    PinState& s = pins();
    // The home is taken once, before the first pin moves the element, and only when an access is
    // set.
    if ((flags & (LEFT | RIGHT | TOP | BOTTOM)) && s.access && !s.home.count(e)) {
        s.home.emplace(e, s.access->position(e));
    }
    auto pin = [&](int list) {
        s.lists[list].push_back(e);
        applyRule(s, list, e);
    };
    // LEFT wins over RIGHT and TOP over BOTTOM; attaching twice lists an element twice, which edge
    // rules tolerate since they start from the home.
    if (flags & LEFT)
        pin(kLeft);
    else if (flags & RIGHT)
        pin(kRight);
    if (flags & TOP)
        pin(kTop);
    else if (flags & BOTTOM)
        pin(kBottom);
    if (flags & FULL_WIDTH) pin(kFullWidth);
    if (flags & FULL_HEIGHT) pin(kFullHeight);
    if (flags & SCALE_TO_FULL_WIDTH) pin(kScaleFullWidth);
    if (flags & SCALE_TO_FULL_HEIGHT) pin(kScaleFullHeight);
    if (flags & FIT_WIDTH) pin(kFitWidth);
    if (flags & FIT_HEIGHT) pin(kFitHeight);
}

void ScreenSizeMgr::detach(BaseElement* e) {
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    PinState& s = pins();
    s.home.erase(e);
    auto it = s.listeners.find(e);
    if (it != s.listeners.end()) {
        Listener* l = it->second;
        // Erased before elementDetached runs, which happens with the mutex held.
        s.listeners.erase(it);
        l->elementDetached(e);
    }
    // Removes every occurrence, duplicates included.
    for (auto& list : s.lists) list.erase(std::remove(list.begin(), list.end(), e), list.end());
}

void ScreenSizeMgr::setElementAccess(ElementAccess* access) {
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    pins().access = access;
}

ScreenSizeMgr::ElementAccess* ScreenSizeMgr::elementAccess() {
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    return pins().access;
}

void ScreenSizeMgr::setListener(BaseElement* e, Listener* listener) {
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    // One listener per element: a new one replaces the old, null removes it.
    if (listener)
        pins().listeners[e] = listener;
    else
        pins().listeners.erase(e);
}

int ScreenSizeMgr::countInList(int list, BaseElement* e) {
    // A list out of range gives 0 without taking the lock.
    if (list < 0 || list >= kListCount) return 0;
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    const auto& l = pins().lists[list];
    return int(std::count(l.begin(), l.end(), e));
}

bool ScreenSizeMgr::hasHomePosition(BaseElement* e) {
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    return pins().home.count(e) != 0;
}

// The element access survives; sizes return to their initial values, DRAWN_SCALE to 1.
void ScreenSizeMgr::reset() {
    std::lock_guard<std::mutex> lock(screenSizeManagerMutex);
    PinState& s = pins();
    for (auto& list : s.lists) list.clear();
    s.home.clear();
    s.listeners.clear();
    CURRENT_ASPECT_MODE = AspectModeFit;
    SCREEN = PORTRAIT_SCREEN = ORIGINAL_PHYSICAL_SCREEN = COLLAPSE = PHYSICAL_SCREEN = Vector{0, 0};
    ASPECT_RATIO = REVERSE_ASPECT_RATIO = SCREEN_OFFSET = FULL_SCREEN = SURFACE = DRAWN_ORIGIN = Vector{0, 0};
    DRAWN_SCALE = Vector{1, 1};
}
