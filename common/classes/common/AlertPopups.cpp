/*
 * Mirrors the platform alert list as game popups. Each update closes popups whose alerts have left
 * the list, then builds a popup for the newest alert if it has none. Older alerts get theirs once
 * the newer ones leave. A popup's body joins the title, the message and, for text input, the typed
 * text or hint. Its buttons answer the alert by index. The map keeps shared references to both
 * alert and popup, which keeps the alert pointer captured by the button handlers valid.
 */
#include "classes/common/AlertPopups.h"

#include <algorithm>
#include <string>
#include <vector>

#include "classes/common/Factory.h"
#include "classes/common/LTPopup.h"
#include "native/AlertPresenter.h"
#include "res_gen/Resources.h"
#include "visual/widgets/LButton.h"
#include "visual/images/Image.h"

namespace {

LString* bodyOf(AlertPresenter* a) {
    std::string text;
    if (a->title()) text += a->title()->asUtf8();
    if (a->message() && a->message()->length() > 0) {
        // The newline separates title and message only when both are present.
        if (!text.empty()) text += '\n';
        text += a->message()->asUtf8();
    }
    if (a->kind() == AlertPresenter::KIND_TEXT_INPUT) {
        // A text-input alert always gets its own line, even when both text and hint are empty.
        text += '\n';
        if (a->text() && a->text()->length() > 0)
            text += a->text()->asUtf8();
        else if (a->hint())
            text += a->hint()->asUtf8();
    }
    return LString::createWithUtf8(text.c_str());
}

LTPopup* makePopup(AlertPresenter* a) {
    LTPopup* p = LAlloc<LTPopup>();
    if (!p->initWithTopMiddleBottomHeight(IMG_COMMON_POPUP_top, IMG_COMMON_POPUP_middle, IMG_COMMON_POPUP_bottom,
                                          Factory::cloudPopupHeight())) {
        // makePopup's reference is dropped on init failure, and null makes update skip the alert.
        p->release();
        return nullptr;
    }
    BaseElement* box = Factory::createTextInContainer(getQuadSize(IMG_COMMON_POPUP_error_text), bodyOf(a),
                                                      RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, ANCHOR_CENTER);
    // The top picture is centred horizontally in the panel, so its offsets are shifted by half the
    // extra width.
    const float left = (p->width - getQuadSize(IMG_COMMON_POPUP_top).x) / 2;
    const Vector at = getRelativeQuadOffset(IMG_COMMON_POPUP_top, IMG_COMMON_POPUP_error_text);
    box->setPos(Vector{left + at.x, at.y});
    p->addChild(box);
    // The buttons side by side above the panel's bottom edge, the last
    // (the confirming one) on the right.
    LArray<LString>* captions = a->buttons();
    const int n = captions ? captions->count() : 0;
    // The buttons sit this far above the panel's bottom edge: the bottom picture's height plus the
    // OK place's offset within it.
    const float lift = getQuadSize(IMG_COMMON_POPUP_bottom).y +
                       getRelativeQuadOffset(IMG_COMMON_POPUP_bottom, IMG_COMMON_POPUP_ok_place).y;
    for (int i = 0; i < n; ++i) {
        LButton* b = Factory::createCaptionButton(captions->objectAtIndex(i), i);
        if (!b) continue;
        b->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_BOTTOM);
        // The width is split into n equal slots. With width 600 and two buttons, the slots are 300
        // wide and the centres fall at -150 and 150 from the middle.
        const float slot = p->width / float(n);
        b->setPos(Vector{slot * (float(i) + 0.5f) - p->width / 2, float(int(-lift))});
        // With several buttons, each is shrunk to fit its slot less 10, but never enlarged; a
        // single button keeps its size.
        if (n > 1) b->setScale(std::min(1.0f, (slot - 10) / b->width));
        // AlertPopups keeps the alert while its popup lives.
        b->addPressHandler([a, i](LButton*) {
            Factory::playTapSound();
            a->pressButton(i);
        });
        p->addChild(b);
    }
    p->backButtonMode = Popup::BACK_SWALLOWED;
    return p;
}

}  // namespace

AlertPopups& AlertPopups::instance() {
    // Never destroyed: popups left at exit would otherwise be released
    // after the renderer and the object system have gone.
    static AlertPopups& popups = *new AlertPopups;
    return popups;
}

LTPopup* AlertPopups::popupFor(AlertPresenter* alert) const {
    auto it = popups_.find(alert);
    return it == popups_.end() ? nullptr : it->second.popup.get();
}

void AlertPopups::update(BaseElement* host) {
    // Alerts that left the list close their popups.
    for (auto it = popups_.begin(); it != popups_.end();) {
        bool shown = false;
        // Linear scan of the presenter's list for each kept popup.
        for (int i = 0; i < AlertPresenter::shownCount(); ++i) shown = shown || AlertPresenter::shownAlertAt(i) == it->first;
        if (shown) {
            ++it;
            continue;
        }
        // The popup is hidden before its entry is erased, which drops both references.
        it->second.popup->hidePopup();
        it = popups_.erase(it);
    }
    const int count = AlertPresenter::shownCount();
    // Closing still runs without a host; only creating a new popup needs one.
    if (count == 0 || !host) return;
    AlertPresenter* newest = AlertPresenter::shownAlertAt(count - 1);
    if (!newest || popups_.count(newest)) return;
    utility::shared<LTPopup> p;
    // adopt takes over makePopup's allocation reference instead of adding one.
    p.adopt(makePopup(newest));
    if (!p) return;
    popups_[newest] = Shown{newest, p};
    host->addChild(p.get());
    p->showPopup();
}

// References are dropped without hiding the popups.
void AlertPopups::reset() { popups_.clear(); }
