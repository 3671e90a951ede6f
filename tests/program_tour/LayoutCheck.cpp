#include "LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "classes/common/WyvView.h"
#include "classes/helpers/banners/InterstitialBanner.h"
#include "classes/helpers/banners/PromoBanner.h"
#include "core/View.h"
#include "math/Matrix3x3.h"
#include "res_gen/Resources.h"
#include "ios/LString.h"
#include "visual/BaseElement.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/text/RichText.h"
#include "visual/text/Text.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/Popup.h"
#include "visual/widgets/Processing.h"
#include "visual/widgets/ScrollableContainer.h"
#include "visual/images/Image.h"

namespace tour {

Rect Rect::intersect(const Rect& o) const {
    return Rect{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

namespace {

// Slack for rounding and anti-aliased edges, in logic units; texts lay out
// on whole units and are scaled about their centres.
constexpr float kSlack = 1.0f;
constexpr float kTextSlack = 3.0f;
// Pictures and texts fainter than this cover nothing.
constexpr float kFaint = 0.05f;

enum class Kind { Other, Button, Drawer, Text, Barrier };

struct Drawn {
    BaseElement* e = nullptr;
    int index = 0;          // draw order
    Rect rect;              // through the transforms, before clipping
    Rect clip;              // what the scrolling containers above leave visible
    float alpha = 1;        // product of the colours' alpha above and at it
    Kind kind = Kind::Other;
    std::vector<BaseElement*> chain;  // ancestors, the root first
};

Rect boundsOf(const Matrix3x3& m, float x, float y, float w, float h) {
    const Vector c[4] = {m.transformPoint(Vector{x, y}), m.transformPoint(Vector{x + w, y}),
                         m.transformPoint(Vector{x, y + h}), m.transformPoint(Vector{x + w, y + h})};
    Rect r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vector& p : c) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

bool hasText(BaseElement* e) {
    if (auto* t = dynamic_cast<Text*>(e)) return t->width > 0 && t->height > 0;
    if (auto* t = dynamic_cast<RichText*>(e)) return t->width > 0 && t->height > 0;
    return false;
}

Kind kindOf(BaseElement* e) {
    if (dynamic_cast<HitArea*>(e) || dynamic_cast<Popup*>(e) || dynamic_cast<Processing*>(e) ||
        dynamic_cast<InterstitialBanner*>(e))
        return e->getTouchModeValue(TOUCHABLE) ? Kind::Barrier : Kind::Other;
    if (dynamic_cast<Button*>(e) || dynamic_cast<LButton*>(e) || dynamic_cast<HookButton*>(e)) return Kind::Button;
    if (hasText(e)) return Kind::Text;
    if (dynamic_cast<Image*>(e)) return Kind::Drawer;
    if (auto* r = dynamic_cast<RectangleElement*>(e)) return r->color.a > 0 ? Kind::Drawer : Kind::Other;
    return Kind::Other;
}

struct Walker {
    Rect screen;
    std::vector<Drawn> drawn;

    void walk(BaseElement* e, const Matrix3x3& above, const Rect& clip, float alpha, std::vector<BaseElement*>& chain) {
        if (!e || !e->visible) return;
        // The element's own transform applies to itself and, when it passes
        // it on, to its children (as preDraw and postDraw do).
        Matrix3x3 own = e->hasTransform() ? e->localMatrix() * above : above;
        Drawn d;
        d.e = e;
        d.index = int(drawn.size());
        d.rect = boundsOf(own, e->drawX, e->drawY, e->width, e->height);
        d.clip = clip;
        d.alpha = alpha * e->color.a;
        d.kind = kindOf(e);
        d.chain = chain;
        drawn.push_back(d);
        Rect childClip = clip;
        if (dynamic_cast<ScrollableContainer*>(e)) childClip = clip.intersect(d.rect);
        const Matrix3x3 forChildren = e->passTransformationsToChildren ? own : above;
        const float childAlpha = e->passColorToChildren ? d.alpha : alpha;
        chain.push_back(e);
        // A view showing a child view draws that view only.
        if (auto* v = dynamic_cast<View*>(e); v && v->getActiveView()) {
            walk(v->getActiveView(), forChildren, childClip, childAlpha, chain);
        } else if (e->children)
            for (int i = 0; i <= e->children->lastIndex(); ++i)
                walk(e->children->objectAtIndex(i), forChildren, childClip, childAlpha, chain);
        chain.pop_back();
    }
};

bool isUnder(const Drawn& d, BaseElement* ancestor) {
    return std::find(d.chain.begin(), d.chain.end(), ancestor) != d.chain.end();
}

bool enabledChain(const Drawn& d) {
    if (!d.e->isEnabled()) return false;
    for (BaseElement* a : d.chain)
        if (!a->isEnabled()) return false;
    return true;
}

std::string nameOf(BaseElement* e) {
    std::string s = typeid(*e).name();
    // The type's bare name: drop the length prefix of the mangled form.
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    s = s.substr(i);
    if (e->name) s += " \"" + e->name->asUtf8() + "\"";
    if (auto* b = dynamic_cast<Button*>(e)) s += " id " + std::to_string(b->buttonID);
    if (auto* b = dynamic_cast<LButton*>(e)) s += " id " + std::to_string(b->buttonID);
    if (auto* t = dynamic_cast<Text*>(e))
        if (t->string) s += " \"" + t->string->asUtf8() + "\"";
    return s;
}

std::string str(const Rect& r) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.0f, %.0f)-(%.0f, %.0f)", r.x0, r.y0, r.x1, r.y1);
    return b;
}

// The element a text has to stay inside: the nearest holder with a size.
const Drawn* boxOf(const std::vector<Drawn>& drawn, const Drawn& text) {
    for (auto it = text.chain.rbegin(); it != text.chain.rend(); ++it) {
        BaseElement* a = *it;
        if (a->width <= 0 || a->height <= 0) continue;
        for (const Drawn& d : drawn)
            if (d.e == a) return &d;
        return nullptr;
    }
    return nullptr;
}

bool inside(const Rect& inner, const Rect& outer, float slack = kSlack) {
    return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack && inner.x1 <= outer.x1 + slack &&
           inner.y1 <= outer.y1 + slack;
}

// What a button shows: the union of the pictures and texts drawn under it
// (its touch area may be larger than its picture); its own rectangle when
// it draws nothing of its own.
Rect shownRect(const std::vector<Drawn>& drawn, const Drawn& b) {
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Drawn& d : drawn) {
        if (d.index <= b.index || !isUnder(d, b.e) || d.alpha < kFaint) continue;
        if (d.kind != Kind::Drawer && d.kind != Kind::Text) continue;
        r = Rect{std::min(r.x0, d.rect.x0), std::min(r.y0, d.rect.y0), std::max(r.x1, d.rect.x1),
                 std::max(r.y1, d.rect.y1)};
    }
    return r.empty() ? b.rect : r;
}

int lastBarrier(const std::vector<Drawn>& drawn) {
    int barrier = -1;
    for (const Drawn& d : drawn)
        if (d.kind == Kind::Barrier) barrier = d.index;
    return barrier;
}

// The buttons the screen offers, with what each shows (clipped by its
// scrolling containers): visible, enabled and touchable, above the last
// touch barrier, not scrolled out nor moved off the screen on purpose.
std::vector<std::pair<const Drawn*, Rect>> offered(const std::vector<Drawn>& drawn, const Rect& screen) {
    const int barrier = lastBarrier(drawn);
    std::vector<std::pair<const Drawn*, Rect>> out;
    for (const Drawn& b : drawn) {
        if (b.kind != Kind::Button || b.index < barrier) continue;
        if (!b.e->getTouchModeValue(TOUCHABLE) || !enabledChain(b) || b.alpha < 0.3f) continue;
        const Rect r = shownRect(drawn, b).intersect(b.clip);
        // Scrolled out of its container or moved off the screen on purpose
        // (a closed curtain's buttons): not offered now.
        if (r.width() < 4 || r.height() < 4 || r.intersect(screen).empty()) continue;
        out.emplace_back(&b, r);
    }
    return out;
}

Walker walkTree(BaseElement* root, const Rect& screen) {
    Walker w;
    w.screen = screen;
    std::vector<BaseElement*> chain;
    // Nothing is visible outside the screen.
    w.walk(root, Matrix3x3::identity(), Rect{-1e6f, -1e6f, 1e6f, 1e6f}, 1.0f, chain);
    return w;
}

// ---- popup panels: a title inside the frame, no empty space under the rows

// The inside of a popup's frame on the screen: the panel less the frame's
// band (the art marks the face of the frame's top piece) on every side;
// the panel itself when its top piece is not the one the art describes.
Rect frameInside(const std::vector<Drawn>& drawn, const Drawn& popup) {
    for (const Drawn& d : drawn) {
        if (d.chain.empty() || d.chain.back() != popup.e) continue;
        auto* image = dynamic_cast<Image*>(d.e);
        if (!image || image->getQuadId() != IMG_COMMON_POPUP_top) continue;
        const Vector size = getQuadSize(IMG_COMMON_POPUP_top);
        if (size.x <= 0) break;
        // Art units to the screen's logic units, through the popup's scale.
        const float s = d.rect.width() / size.x;
        const Vector face = getRelativeQuadOffset(IMG_COMMON_POPUP_top, IMG_COMMON_POPUP_face);
        const float side = face.x * s, band = face.y * s;
        return Rect{d.rect.x0 + side, d.rect.y0 + band, d.rect.x1 - side, popup.rect.y1 - band};
    }
    return popup.rect;
}

// A popup's title (a text drawn straight on the panel) lies inside the
// frame, clear of its band; a popup's scrolling list leaves no room for
// another row empty under its last row shown.
void appendPopupPanelFaults(const std::vector<Drawn>& drawn, std::vector<LayoutFault>& faults) {
    for (const Drawn& popup : drawn) {
        if (!dynamic_cast<Popup*>(popup.e) || popup.alpha < kFaint) continue;
        const Rect inner = frameInside(drawn, popup);
        for (const Drawn& t : drawn) {
            if (t.kind != Kind::Text || t.alpha < kFaint || !isUnder(t, popup.e)) continue;
            const Drawn* box = boxOf(drawn, t);
            if (!box || box->e != popup.e) continue;
            if (!inside(t.rect, inner))
                faults.push_back({"title " + nameOf(t.e) + " at " + str(t.rect) + " is not inside the frame of " +
                                  nameOf(popup.e) + ", inside its band " + str(inner)});
        }
        for (const Drawn& list : drawn) {
            auto* scroller = dynamic_cast<ScrollableContainer*>(list.e);
            if (!scroller || !isUnder(list, popup.e) || !scroller->getContainer()) continue;
            // The rows: the children of the scrolled container, as far as
            // the list shows them.
            float lastBottom = -1e9f, rowHeight = 0;
            for (const Drawn& row : drawn) {
                if (row.chain.empty() || row.chain.back() != scroller->getContainer()) continue;
                const Rect shown = row.rect.intersect(row.clip);
                if (shown.empty()) continue;
                lastBottom = std::max(lastBottom, shown.y1);
                rowHeight = std::max(rowHeight, row.rect.height());
            }
            if (rowHeight <= 0) continue;
            if (inner.y1 - lastBottom > rowHeight)
                faults.push_back({"popup " + nameOf(popup.e) + " is empty under its last row: the rows of " +
                                  nameOf(list.e) + " end at " + std::to_string(int(lastBottom)) +
                                  ", the inside of its frame at " + std::to_string(int(inner.y1)) + ", a row is " +
                                  std::to_string(int(rowHeight)) + " high"});
        }
    }
}

// ---- captions on pill buttons: inside the face, one size per panel

bool isPill(int quad) {
    for (int q : {IMG_COMMON_BUTTONS_caption_up, IMG_COMMON_BUTTONS_caption_down, IMG_COMMON_BUTTONS_promo_up,
                  IMG_COMMON_BUTTONS_promo_down, IMG_MENU_SETTINGS_button_up, IMG_MENU_SETTINGS_button_down})
        if (quad == q) return true;
    return false;
}

// The pill pictures' face (their template, btn_pill: the face from 4 to 82
// of its 100 units high, the lip below): a caption's line stays on it.
constexpr float kFaceTop = 0.04f, kFaceBottom = 0.82f;
// Captions of one panel drawn at sizes further apart than this.
constexpr float kCaptionSizes = 0.08f;

// A caption on a pill button (a text drawn under it on a pill picture)
// lies on the pill's face, clear of its outline above and its lip below;
// the captions of the buttons of one panel (a view or a popup) are drawn
// at one size.
void appendCaptionFaults(const std::vector<Drawn>& drawn, const Rect& screen, std::vector<LayoutFault>& faults) {
    struct Caption {
        const Drawn* text;
        BaseElement* panel;
    };
    std::vector<Caption> captions;
    // Every button shown above the last touch barrier, a disabled one too.
    const int barrier = lastBarrier(drawn);
    for (const Drawn& b : drawn) {
        if (b.kind != Kind::Button || b.index < barrier || b.alpha < kFaint) continue;
        if (b.rect.intersect(b.clip).intersect(screen).empty()) continue;
        const Drawn* button = &b;
        for (const Drawn& pill : drawn) {
            auto* image = dynamic_cast<Image*>(pill.e);
            if (!image || !isUnder(pill, button->e) || pill.alpha < kFaint || !isPill(image->getQuadId())) continue;
            BaseElement* look = pill.chain.back();
            for (const Drawn& t : drawn) {
                if (t.kind != Kind::Text || t.alpha < kFaint || !isUnder(t, look)) continue;
                // A rich text's words are judged as the whole.
                if (std::any_of(t.chain.begin(), t.chain.end(),
                                [](BaseElement* a) { return dynamic_cast<RichText*>(a) != nullptr; }))
                    continue;
                const float h = pill.rect.height();
                const Rect face{pill.rect.x0, pill.rect.y0 + h * kFaceTop, pill.rect.x1, pill.rect.y0 + h * kFaceBottom};
                if (!inside(t.rect, face, kTextSlack))
                    faults.push_back({"caption " + nameOf(t.e) + " at " + str(t.rect) + " runs off the face " +
                                      str(face) + " of its button " + nameOf(button->e)});
                BaseElement* panel = nullptr;
                for (BaseElement* a : button->chain)
                    if (dynamic_cast<View*>(a) || dynamic_cast<Popup*>(a)) panel = a;
                captions.push_back({&t, panel});
            }
        }
    }
    for (size_t i = 0; i < captions.size(); ++i)
        for (size_t j = i + 1; j < captions.size(); ++j) {
            if (captions[i].panel != captions[j].panel) continue;
            const float a = captions[i].text->rect.height(), b = captions[j].text->rect.height();
            if (std::fabs(a - b) > kCaptionSizes * std::max(a, b))
                faults.push_back({"captions " + nameOf(captions[i].text->e) + " at " + str(captions[i].text->rect) +
                                  " and " + nameOf(captions[j].text->e) + " at " + str(captions[j].text->rect) +
                                  " of one panel are drawn at different sizes"});
        }
}

}  // namespace

std::vector<OfferedButton> offeredButtons(BaseElement* root, const Rect& screen) {
    const Walker w = walkTree(root, screen);
    std::vector<OfferedButton> out;
    for (const auto& [b, r] : offered(w.drawn, screen)) out.push_back({nameOf(b->e), r.intersect(screen)});
    return out;
}

std::vector<LayoutFault> checkLayout(BaseElement* root, const Rect& screen) {
    const Walker w = walkTree(root, screen);
    const std::vector<Drawn>& drawn = w.drawn;
    const int barrier = lastBarrier(drawn);

    std::vector<LayoutFault> faults;
    for (const auto& [button, r] : offered(drawn, screen)) {
        const Drawn& b = *button;
        if (!inside(r, screen)) {
            faults.push_back({"button " + nameOf(b.e) + " at " + str(r) + " lies outside the screen " + str(screen)});
            continue;
        }
        for (const Drawn& d : drawn) {
            if (d.index <= b.index || isUnder(d, b.e)) continue;
            if ((d.kind != Kind::Drawer && d.kind != Kind::Text && d.kind != Kind::Button) || d.alpha < kFaint)
                continue;
            // A button's own pictures are its children; another button's
            // pictures are judged as that button.
            if (d.kind == Kind::Button) continue;
            const Rect over = r.intersect(d.rect.intersect(d.clip));
            if (over.width() > 2 * kSlack && over.height() > 2 * kSlack) {
                faults.push_back({"button " + nameOf(b.e) + " at " + str(r) + " is covered by " + nameOf(d.e) +
                                  " at " + str(d.rect) + " (overlap " + str(over) + ")"});
                break;
            }
        }
    }

    for (const Drawn& t : drawn) {
        if (t.kind != Kind::Text || t.alpha < kFaint || t.index < barrier) continue;
        const Rect r = t.rect;
        if (t.rect.intersect(t.clip).empty()) continue;
        if (r.intersect(screen).empty()) continue;
        if (!inside(r, screen, kTextSlack)) {
            faults.push_back({"text " + nameOf(t.e) + " at " + str(r) + " runs outside the screen " + str(screen)});
            continue;
        }
        if (const Drawn* box = boxOf(drawn, t))
            if (!inside(r, box->rect, kTextSlack))
                faults.push_back({"text " + nameOf(t.e) + " at " + str(r) + " runs outside its box " + nameOf(box->e) +
                                  " at " + str(box->rect)});
    }
    appendPopupPanelFaults(drawn, faults);
    appendCaptionFaults(drawn, screen, faults);
    return faults;
}

Rect rectOnScreen(BaseElement* e) {
    std::vector<BaseElement*> chain;
    for (BaseElement* a = e ? e->parent : nullptr; a; a = a->parent) chain.insert(chain.begin(), a);
    Matrix3x3 m = Matrix3x3::identity();
    for (BaseElement* a : chain)
        if (a->hasTransform() && a->passTransformationsToChildren) m = a->localMatrix() * m;
    if (!e) return Rect{};
    if (e->hasTransform()) m = e->localMatrix() * m;
    return boundsOf(m, e->drawX, e->drawY, e->width, e->height);
}

std::vector<Rect> drawnOver(BaseElement* root, BaseElement* e) {
    const Walker w = walkTree(root, Rect{-1e6f, -1e6f, 1e6f, 1e6f});
    std::vector<Rect> out;
    int after = -1;
    for (const Drawn& d : w.drawn) {
        if (d.e == e) after = d.index;
        if (after < 0 || d.index <= after || isUnder(d, e)) continue;
        if ((d.kind == Kind::Drawer || d.kind == Kind::Text) && d.alpha >= kFaint) {
            const Rect r = d.rect.intersect(d.clip);
            if (!r.empty()) out.push_back(r);
        }
    }
    return out;
}

std::string describeTree(BaseElement* root) {
    Walker w;
    std::vector<BaseElement*> chain;
    w.walk(root, Matrix3x3::identity(), Rect{-1e6f, -1e6f, 1e6f, 1e6f}, 1.0f, chain);
    std::string out;
    for (const Drawn& d : w.drawn) {
        char head[64];
        std::snprintf(head, sizeof head, "%4d %*s", d.index, int(d.chain.size()) * 2, "");
        char tail[48];
        std::snprintf(tail, sizeof tail, " alpha %.2f", d.alpha);
        out += head + nameOf(d.e) + " " + str(d.rect) + tail + "\n";
    }
    return out;
}

}  // namespace tour
