#pragma once
// Checks a screen as a player meets it, from the element tree's rectangles
// (as last drawn), not from pixels:
//  - every button the screen offers (a visible, enabled, touchable button
//    above the last full-screen touch barrier: a hit area, a popup's veil,
//    a busy overlay) lies on the screen and no picture or text drawn after
//    it covers part of it;
//  - every text lies inside its box (the element holding it: a text box, a
//    button, a plate) and on the screen.
//  - a popup's title (a text drawn straight on the panel) lies inside the
//    panel's frame, clear of the frame's band, and a popup's scrolling
//    list leaves no room for another row empty under its last row.
//  - a caption on a pill button lies on the pill's face (clear of its
//    outline and its lip), and the captions of the buttons of one panel (a
//    view or a popup) are drawn at one size.
// Rectangles are axis-aligned bounds in logic units through every
// transform in force at the element's draw; parts clipped away by a
// scrolling container count as not drawn.

#include <string>
#include <vector>

class BaseElement;

namespace tour {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Rect intersect(const Rect& o) const;
};

struct LayoutFault {
    std::string what;  // one line: the fault, the elements and their rectangles
};

// Faults of the tree under root on a screen of the given rectangle.
std::vector<LayoutFault> checkLayout(BaseElement* root, const Rect& screen);

// The buttons the screen offers (as checkLayout judges them), each with
// what it shows on the screen.
struct OfferedButton {
    std::string name;
    Rect rect;
};
std::vector<OfferedButton> offeredButtons(BaseElement* root, const Rect& screen);

// The element's rectangle on the screen as last drawn, through the
// transforms of its ancestors and its own.
Rect rectOnScreen(BaseElement* e);

// The rectangles of the pictures and texts drawn after the element and
// everything under it (not faint), clipped as drawn: what may cover it.
std::vector<Rect> drawnOver(BaseElement* root, BaseElement* e);

// What the check sees, for reading a fault: one line per drawn element.
std::string describeTree(BaseElement* root);

}  // namespace tour
