#include "classes/menu/ServiceViews.h"

#include <algorithm>
#include <cmath>

#include "classes/common/Factory.h"
#include "classes/common/LTPopup.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/LeaderboardManager.h"
#include "classes/helpers/WyvAchievements.h"
#include "classes/menu/BackdropFade.h"
#include "classes/menu/MenuStyle.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/achievements/Achievement.h"
#include "res_gen/Resources.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/text/Text.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ScrollableContainer.h"
#include "visual/images/Image.h"

namespace ServiceViews {

namespace {

constexpr float kRowHeight = 92.0f;
constexpr float kRowGap = 8.0f;
constexpr float kSide = 28.0f;
constexpr float kTitleScale = 0.9f;
// What a leaderboard row shows for a box without a score.
constexpr const char* kNoScore = "-";
// The most of the screen's height a list view takes.
constexpr float kMostOfScreen = 0.72f;
// The band under the list in which a row only partly in it dissolves into
// the panel (it lies on the panel's bottom piece).
constexpr float kFadeBelow = 40.0f;
// The band above the list, under the title, in which a row scrolling up
// dissolves into the panel (it lies on the panel's top piece).
constexpr float kFadeAbove = 20.0f;
const RGBAColor kDark{MenuStyle::kTitleR, MenuStyle::kTitleG, MenuStyle::kTitleB, 1.0f};

std::string text(int stringId) { return Factory::string(stringId)->asUtf8(); }

// A line of text in the font, scaled down to the width when wider.
Text* line(int font, const std::string& s, float maxWidth, float scale) {
    Text* t = Text::createWithFontandString(font, LString::createWithUtf8(s.c_str()));
    if (!t) return nullptr;
    t->setScale(scale);
    if (t->width * scale > maxWidth && t->width > 0) t->setScale(maxWidth / t->width);
    t->color = kDark;
    return t;
}

// Scaled texts shrink about their centres: they are placed by their
// centres at the corner given for their scaled box.
void placeScaled(Text* t, signed char parentAnchor, Vector corner, bool fromRight) {
    const float w = t->width * t->scaleX, h = t->height * t->scaleY;
    t->setAnchors(ANCHOR_CENTER, parentAnchor);
    t->setPos(Vector{fromRight ? corner.x - w / 2 : corner.x + w / 2, corner.y + h / 2});
}

BaseElement* makeRow(const Row& r, float width) {
    BaseElement* row = BaseElement::create();
    row->setSize(Vector{width, kRowHeight});
    RectangleElement* back = RectangleElement::create();
    back->setSize(row->getSize());
    back->rectColor = RGBAColor{MenuStyle::kTitleR, MenuStyle::kTitleG, MenuStyle::kTitleB, 0.10f};
    row->addChild(back);
    const float valueWidth = width * 0.25f;
    if (Text* t = line(RES_FNT_BIG_DARK_FONT, r.title, width - valueWidth - 2 * kSide, 0.5f)) {
        placeScaled(t, ANCHOR_LEFT_TOP, Vector{kSide / 2, 4}, false);
        row->addChild(t);
    }
    if (Text* t = line(RES_FNT_SMALL_DARK_FONT, r.detail, width - valueWidth - kSide, 0.38f)) {
        placeScaled(t, ANCHOR_LEFT_TOP, Vector{kSide / 2, kRowHeight * 0.56f}, false);
        row->addChild(t);
    }
    if (Text* t = line(RES_FNT_BIG_DARK_FONT, r.value, valueWidth, 0.5f)) {
        placeScaled(t, ANCHOR_RIGHT | ANCHOR_TOP, Vector{-kSide / 2, 8}, true);
        t->setName(LString::createWithAscii("value"));
        row->addChild(t);
    }
    if (r.progress >= 0) {
        const float barW = valueWidth - kSide / 2;
        RectangleElement* track = RectangleElement::create();
        track->setSize(Vector{barW, 10});
        track->rectColor = RGBAColor{MenuStyle::kTitleR, MenuStyle::kTitleG, MenuStyle::kTitleB, 0.25f};
        track->setAnchors(ANCHOR_RIGHT | ANCHOR_BOTTOM, ANCHOR_RIGHT | ANCHOR_BOTTOM);
        track->setPos(Vector{-kSide / 2, -16});
        row->addChild(track);
        RectangleElement* fill = RectangleElement::create();
        fill->setSize(Vector{barW * float(std::clamp(r.progress, 0.0, 1.0)), 10});
        fill->rectColor = RGBAColor{0.15f, 0.68f, 0.38f, 1.0f};
        fill->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        track->addChild(fill);
    }
    return row;
}

// The popup's picture of that quad (its top or bottom piece), or null.
Image* popupPiece(LTPopup* p, int quad) {
    LArray<BaseElement>* children = p->getChildren();
    for (int i = 0; children && i <= children->lastIndex(); ++i)
        if (auto* image = dynamic_cast<Image*>(children->safeObjectAtIndex(i)))
            if (image->getQuadId() == quad) return image;
    return nullptr;
}

// A band over the popup's piece that fades the list's rows into it.
void addFade(LTPopup* p, Image* piece, float width, float top, float height, bool opaqueAtBottom) {
    if (!piece || height <= 0) return;
    BackdropFade* fade = BackdropFade::create(width, height, opaqueAtBottom);
    fade->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
    fade->setPos(Vector{0, top});
    fade->addBackdrop(piece);
    p->addChild(fade);
}

// A popup as high as its title and rows need, at most about three
// quarters of the screen (a longer list scrolls in it): the title at the
// top of the frame's face, below its band, the rows under it in a
// scrolling list, and the close button. The rows are not cut along a
// line at either end of the list: scrolling up they dissolve into the
// panel in a band from the list's top up to the title's lower edge, above
// which they are not drawn (nothing of them passes under the title's
// letters), and a row only partly in the list dissolves into the panel
// below it.
LTPopup* makeListView(const char* name, int titleString, const std::vector<Row>& rows) {
    const float panelWidth = getQuadSize(IMG_COMMON_POPUP_middle).x;
    const float width = panelWidth - 2 * kSide - 16;
    // Where the top piece's face (inside the frame's band) begins, from the
    // panel's top: the panel and its top piece share their top edge.
    const float faceTop = getRelativeQuadOffset(IMG_COMMON_POPUP_top, IMG_COMMON_POPUP_face).y;
    Text* title = Text::createWithFontandString(RES_FNT_BIG_FONT, Factory::string(titleString));
    float titleHeight = 0;
    if (title) {
        // At most 0.8 of the list's width: well inside the face and clear
        // of the close button on the frame's corner.
        const float fit = width * 0.8f;
        title->setScale(std::min(kTitleScale, title->width > 0 ? fit / title->width : kTitleScale));
        titleHeight = title->height * title->scaleY;
    }
    // The title's lower edge, from the panel's top; the band above the
    // list runs from there, within the top piece.
    const float titleBottom = faceTop + kRowGap + titleHeight;
    const float fadeAbove = std::max(kRowGap, std::min(kFadeAbove, getQuadSize(IMG_COMMON_POPUP_top).y - titleBottom));
    const float top = titleBottom + fadeAbove;
    VBox* list = VBox::createWithOffsetAlignWidth(kRowGap, ANCHOR_HCENTER, width);
    for (const Row& r : rows) list->addChild(makeRow(r, width));
    const float rowsHeight = std::max(list->height, 1.0f);
    list->setSize(Vector{width, rowsHeight});
    // The rows end clear of the bottom piece's lower half (its band and lip).
    const float bottom = getQuadSize(IMG_COMMON_POPUP_bottom).y * 0.5f;
    const float minHeight = getQuadSize(IMG_COMMON_POPUP_top).y + getQuadSize(IMG_COMMON_POPUP_bottom).y;
    const float most = ScreenSizeMgr::SCREEN.y * kMostOfScreen;
    const float height = std::max(minHeight, std::min(top + rowsHeight + kFadeBelow + bottom, most));
    LTPopup* p = Factory::createPopup(height);
    if (!p) return nullptr;
    p->setName(LString::createWithAscii(name));
    const float titleMiddle = faceTop + kRowGap + titleHeight / 2;
    const float listHeight = height - top - kFadeBelow - bottom;
    if (ScrollableContainer* scroller = ScrollableContainer::create(width, listHeight, list)) {
        scroller->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
        scroller->setPos(Vector{0, top});
        scroller->setName(LString::createWithAscii("list"));
        scroller->overhangTop = fadeAbove;
        scroller->overhangBottom = kFadeBelow;
        p->addChild(scroller);
        addFade(p, popupPiece(p, IMG_COMMON_POPUP_top), width, titleBottom, fadeAbove, false);
        addFade(p, popupPiece(p, IMG_COMMON_POPUP_bottom), width, top + listHeight, kFadeBelow, true);
    }
    if (title) {
        title->setAnchors(ANCHOR_CENTER, ANCHOR_HCENTER | ANCHOR_TOP);
        title->setPos(Vector{0, titleMiddle});
        title->setName(LString::createWithAscii("title"));
        p->addChild(title);
    }
    if (LButton* close = Factory::createAndPlaceClosePopupButton(Popup::kCloseButtonID, p)) close->setDelegate(p);
    return p;
}

}  // namespace

std::vector<Row> achievementRows() {
    std::vector<Row> rows;
    LArray<Achievement>* all = Achievement::registry();
    for (int i = 0; all && i <= all->lastIndex(); ++i) {
        Achievement* a = all->safeObjectAtIndex(i);
        if (!a) continue;
        Row r;
        r.title = text(a->stringId());
        const int description = WyvAchievements::descriptionStringIdForTitle(a->stringId());
        r.detail = description ? LString::format(Factory::string(description), a->target())->asUtf8() : "";
        const double percent = std::clamp(a->storedPercent(), 0.0, 100.0);
        r.value = std::to_string(int(std::floor(percent))) + "%";
        r.progress = percent / 100.0;
        rows.push_back(r);
    }
    return rows;
}

std::vector<Row> leaderboardRows(BoxManager* boxes) {
    std::vector<Row> rows;
    const LeaderboardManager& boards = LeaderboardManager::instance();
    const int today = GameInfo::getCurrentDayOfYear();
    for (int id = 0; id < kBoxCount; ++id) {
        Box* box = boxes ? boxes->getBoxWithId(id) : nullptr;
        Row r;
        r.title = box && box->getBoxName() ? box->getBoxName()->asUtf8() : std::to_string(id + 1);
        // Every game that ends stores the box's daily record with its day,
        // a score of 0 too; the best is stored only when a game beats it,
        // so a best of 0 is never stored. A box without either (never
        // played, or still locked) has no score: a dash, not a 0.
        const int best = GameInfo::getLevelRecord(id);
        const int day = boards.getDailyRecordDayForPack(id);
        const bool played = best > 0 || day != 0;
        const std::string daily = day == today ? std::to_string(boards.getDailyRecordForPack(id)) : kNoScore;
        r.detail = text(STR_STRINGS_TODAY) + ": " + daily;
        r.value = text(STR_STRINGS_BEST) + ": " + (played ? std::to_string(best) : kNoScore);
        r.progress = -1;
        rows.push_back(r);
    }
    return rows;
}

LTPopup* createAchievementsView() {
    return makeListView("achievementsView", STR_STRINGS_ACHIEVEMENTS, achievementRows());
}

LTPopup* createLeaderboardsView(BoxManager* boxes) {
    return makeListView("leaderboardsView", STR_STRINGS_LEADERBOARDS, leaderboardRows(boxes));
}

}  // namespace ServiceViews

// ---------------------------------------------------------------- cloud popups

void CloudPopups::showCloudQuestion() {
    if (!host_) return;
    if (LTPopup* p = Factory::createCloudNotificationPopup()) {
        p->setName(LString::createWithAscii("cloudQuestion"));
        p->setDelegate(this);
        host_->addChild(p);
    }
}

void CloudPopups::showCloudLoaded(bool success) {
    if (!host_) return;
    if (LTPopup* p = Factory::createCloudLoadedPopupWithSuccess(success)) {
        p->setName(LString::createWithAscii("cloudLoaded"));
        p->setDelegate(this);
        host_->addChild(p);
    }
}

void CloudPopups::popupClosePressed(Popup*) { WYVCloudPopupListener::instance().popupClosePressed(); }

void CloudPopups::popupCustomButtonPressed(Popup* popup, int id) {
    if (popup) popup->hidePopup();
    WYVCloudPopupListener::instance().popupCustomButtonPressed(id);
}

void CloudPopups::popupClosed(Popup*) { WYVCloudPopupListener::instance().popupClosed(); }
