/*
 * Checks layout rules of the result card, the revive caption and the more-games list against the
 * element tree as last drawn. Each rule walks a subtree with forEachShown, which visits elements
 * drawn with all their ancestors and not faded, unites their screen rectangles from rectOnScreen
 * and compares the boxes, allowing kSlack. Faults come back as readable lines, with rectangles
 * printed by str. A missing piece gives a single line and ends that rule.
 */
#include "EndScreenRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "LayoutCheck.h"
#include "classes/game/views/EndScreenParts.h"
#include "classes/game/views/ResultScreen.h"
#include "classes/game/views/ReviveScreen.h"
#include "classes/helpers/banners/MoreGamesBanner.h"
#include "ios/LString.h"
#include "res_gen/Resources.h"
#include "visual/BaseElement.h"
#include "visual/images/Image.h"
#include "visual/text/RichText.h"
#include "visual/text/Text.h"
#include "visual/widgets/LButton.h"

namespace tour {
namespace {

// The tolerance, in logic units, for every comparison below.
constexpr float kSlack = 2.0f;

// Drawn: visible with every ancestor, and not faded out.
bool shown(BaseElement* e) {
    // An alpha below 0.05 on the element or any ancestor counts as hidden.
    for (BaseElement* a = e; a; a = a->parent)
        if (!a->visible || a->color.a < 0.05f) return false;
    return true;
}

bool isText(BaseElement* e) {
    // Texts of zero size are skipped so empty labels do not stretch the boxes.
    auto* t = dynamic_cast<Text*>(e);
    return t && t->width > 0 && t->height > 0;
}

void forEachShown(BaseElement* e, const std::function<void(BaseElement*)>& f) {
    // An invisible element cuts off its whole subtree; a faded one is still walked, but shown
    // rejects its descendants.
    if (!e || !e->visible) return;
    if (shown(e)) f(e);
    for (int i = 0; i < e->childrenCount(); ++i) forEachShown(e->getChild(i), f);
}

Rect unite(const Rect& a, const Rect& b) {
    // An empty rectangle is ignored, so a union can start from a default Rect.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return Rect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The pictures and texts drawn under the element.
Rect contentOf(BaseElement* e) {
    Rect r;
    forEachShown(e, [&](BaseElement* d) {
        if (isText(d) || dynamic_cast<Image*>(d)) r = unite(r, rectOnScreen(d));
    });
    return r;
}

std::string str(const Rect& r) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.0f, %.0f)-(%.0f, %.0f)", r.x0, r.y0, r.x1, r.y1);
    return b;
}

// Empty rectangles apart: the gap between them along either axis (0 when
// they overlap).
float gapBetween(const Rect& a, const Rect& b) {
    // Each axis gap is 0 where the ranges overlap; 3 across and 4 down give a distance of 5.
    const float dx = std::max({0.0f, b.x0 - a.x1, a.x0 - b.x1});
    const float dy = std::max({0.0f, b.y0 - a.y1, a.y0 - b.y1});
    return std::hypot(dx, dy);
}

}  // namespace

std::vector<std::string> resultCardFaults(ResultScreen* screen) {
    std::vector<std::string> faults;
    BaseElement* card = screen ? screen->getResultAnimation() : nullptr;
    if (!card) return {"no result card"};
    Rect board;
    forEachShown(card, [&](BaseElement* e) {
        auto* image = dynamic_cast<Image*>(e);
        // The board is the union of the card's top and bottom pictures only.
        if (image && (image->getQuadId() == IMG_RESULT_SCREEN_card_top ||
                      image->getQuadId() == IMG_RESULT_SCREEN_card_bottom))
            board = unite(board, rectOnScreen(e));
    });
    Rect rows;
    for (const char* name : {GameTrees::RESULT_SCORE_TEXT, GameTrees::RESULT_SCORE_BOX, GameTrees::RESULT_BEST_TEXT,
                             GameTrees::RESULT_BEST_BOX})
        if (BaseElement* place = card->getChildWithName(LString::createWithAscii(name)))
            rows = unite(rows, contentOf(place));
    if (board.empty() || rows.empty()) return {"no card or no rows drawn: card " + str(board) + ", rows " + str(rows)};
    // With 20 above, 43 below breaks the rule (more than 42) and 42 passes.
    const float above = rows.y0 - board.y0, below = board.y1 - rows.y1;
    if (below > 2 * above + kSlack)
        faults.push_back("the card " + str(board) + " leaves " + std::to_string(int(below)) +
                         " empty under its rows " + str(rows) + ", more than twice the " +
                         std::to_string(int(above)) + " above them");
    for (LButton* b : {screen->getHomeButton(), screen->getReplayButton()}) {
        if (!b || !shown(b)) {
            faults.push_back("a button of the card is not drawn");
            continue;
        }
        const Rect r = rectOnScreen(b);
        // The bottom edge must cross the button: a 40-high button centred 25 below the edge is
        // reported, one centred 15 below is not.
        if (std::fabs((r.y0 + r.y1) / 2 - board.y1) > r.height() / 2)
            faults.push_back("button at " + str(r) + " is off the card's bottom edge at " +
                             std::to_string(int(board.y1)));
    }
    return faults;
}

std::vector<std::string> reviveCaptionFaults(ReviveScreen* screen) {
    // All three parts are needed; one line covers any missing part.
    if (!screen || !screen->caption || !screen->scoreRow) return {"no score caption or row"};
    Rect text;
    forEachShown(screen->caption, [&](BaseElement* e) {
        if (isText(e)) text = unite(text, rectOnScreen(e));
    });
    const Rect row = contentOf(screen->scoreRow);
    if (text.empty() || row.empty()) return {"the caption " + str(text) + " or the row " + str(row) + " is not drawn"};
    const float gap = gapBetween(text, row);
    // A caption 18 high may be up to 20 away from its row.
    if (gap > text.height() + kSlack)
        return {"the score caption " + str(text) + " is " + std::to_string(int(gap)) + " away from its number " +
                str(row) + ", more than its own height"};
    return {};
}

std::vector<std::string> moreGamesNameFaults(MoreGamesBanner* list) {
    std::vector<std::string> faults;
    if (!list) return {"no more-games list"};
    const Vector place = getQuadSize(IMG_MENU_MAIN_entry_text);
    // The list's name size is kNameLine times the height of the entry's text place.
    const float size = MoreGamesBanner::kNameLine * place.y;
    // Entries are numbered until getEntry returns null.
    for (int n = 0; BaseElement* entry = list->getEntry(n); ++n) {
        Rect name;
        forEachShown(entry, [&](BaseElement* e) {
            // When several RichText elements are named "text", the last one visited wins.
            if (dynamic_cast<RichText*>(e) && e->name && e->name->asUtf8() == "text") name = rectOnScreen(e);
        });
        if (name.empty()) {
            faults.push_back("entry " + std::to_string(n) + " draws no name");
            continue;
        }
        // Its width at the list's size (names are one line there).
        const float widthAtSize = name.width() * size / name.height();
        const bool fits = widthAtSize <= place.x + kSlack;
        if (fits && std::fabs(name.height() - size) > kSlack)
            faults.push_back("the name of entry " + std::to_string(n) + " at " + str(name) + " fits its place at the " +
                             "list's size " + std::to_string(size) + " but is drawn " +
                             std::to_string(name.height()) + " high");
        // A name that does not fit may be shrunk below the list's size, but never drawn larger.
        if (!fits && name.height() > size + kSlack)
            faults.push_back("the name of entry " + std::to_string(n) + " at " + str(name) +
                             " is drawn larger than the list's size " + std::to_string(size));
    }
    return faults;
}

}  // namespace tour
