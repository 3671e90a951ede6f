/*
 * Builds the more-games list from a more-games banner system and reacts to taps on its entries.
 * refreshBanners lays out a tiled board, places one entry per valid banner below it, and saves
 * where the next build should start in the preferences. The entries' touch areas hand a banner id
 * to onButtonPressed, which looks the banner up again in the system and opens its link.
 * shouldForce and setForceShowed work as a pair over two preference keys to schedule the
 * once-a-day scroll to the list.
 */
#include "classes/helpers/banners/MoreGamesBanner.h"

#include <cmath>

#include "classes/common/Factory.h"
#include "classes/helpers/AnalyticsSupervisor.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdAnalyticsHelper.h"
#include "classes/helpers/banners/PromoBanner.h"
#include "classes/helpers/banners/PromoLinks.h"
#include "prefs/Preferences.h"
#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BannerPicture.h"
#include "native/DateTime.h"
#include "res_gen/Resources.h"
#include "visual/fonts/FontGeneric.h"
#include "visual/primitives/TiledImage.h"
#include "visual/text/Text.h"
#include "visual/images/Image.h"

namespace {

LString* str(const char* text) { return LString::createWithUtf8(text); }

// One day in seconds, compared with the difference of two DateTime::getAsDouble readings.
constexpr double kDay = 86400.0;

}  // namespace

// A null system gives null before anything is allocated; otherwise the list is filled at once, so
// its size is known on return.
MoreGamesBanner* MoreGamesBanner::createWithParams(MoreGamesBannerSystem* s, int max) {
    if (!s) return nullptr;
    MoreGamesBanner* list = LAlloc<MoreGamesBanner>();
    list->init();
    list->system = s;
    list->maxCount = max;
    list->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    list->refreshBanners();
    return LAutorelease(list);
}

BaseElement* MoreGamesBanner::getEntry(int n) {
    // Out-of-range indices, negative included, give null rather than failing.
    return n >= 0 && n < int(entries.size()) ? entries[size_t(n)] : nullptr;
}

void MoreGamesBanner::refreshBanners() {
    // A rebuild starts from nothing: children, entries and ids are all dropped, so nothing stays
    // from the last build.
    removeAllChildren();
    entries.clear();
    shownIds.clear();

    // O: from the list's top (the header) down to the board; T: from the
    // board's top down to the first entry (where the third badge sits).
    const float boardTop = getQuadOffset(IMG_MENU_MAIN_more_top).y;
    const float O = boardTop - getQuadOffset(IMG_MENU_MAIN_more_header).y;
    const float T = getQuadOffset(IMG_MENU_MAIN_badge_3).y - boardTop;

    VerticallyTiledImage* board = VerticallyTiledImage::createWithQuads(
        IMG_MENU_MAIN_more_top, IMG_MENU_MAIN_more_middle, IMG_MENU_MAIN_more_bottom, true);
    if (board) {
        board->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        board->y = O;
        addChild(board);
        if (Image* header = Image::createWithQuad(IMG_MENU_MAIN_more_header)) {
            header->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
            header->setPos(getRelativeQuadOffset(IMG_MENU_MAIN_more_top, IMG_MENU_MAIN_more_header));
            board->addChild(header);
            BaseElement* title = Factory::createTextInContainer(
                getQuadSize(IMG_MENU_MAIN_more_header_text), Factory::string(STR_STRINGS_MORE_GAMES),
                RES_FNT_BIG_DARK_FONT, RES_FNT_SMALL_DARK_FONT, ANCHOR_CENTER);
            title->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
            title->setPos(getRelativeQuadCenter(IMG_MENU_MAIN_more_header, IMG_MENU_MAIN_more_header_text));
            title->color = RGBAColor{255 / 255.0f, 242 / 255.0f, 132 / 255.0f, 1};
            header->addChild(title);
        }
    }

    LArray<BaseBanner>* banners = system ? system->getBanners() : nullptr;
    const int count = banners ? banners->count() : 0;
    Preferences* prefs = Preferences::myInstance;
    int start = prefs ? prefs->getIntForKey(props[PROPS_MORE_GAMES_START_BANNER_ID]) : 0;
    // A saved start beyond the current banner count, for example after the feed shrank, falls back
    // to the first banner.
    if (start < 0 || start >= count) start = 0;
    if (count == 0) {
        // The board and header are already added here; the owner is expected to drop the whole
        // list.
        markedForRemoval = true;
        return;
    }

    // The third badge's place is also where an entry's box starts.
    const Vector entryAt = getQuadOffset(IMG_MENU_MAIN_badge_3);
    const Vector frameAt = getQuadOffset(IMG_MENU_MAIN_entry);
    const Vector frameSize = getQuadSize(IMG_MENU_MAIN_entry);
    // The entry box runs from the third badge's corner to the frame's far corner, so it covers
    // both the badge and the frame.
    const Vector entrySize{frameAt.x + frameSize.x - entryAt.x, frameAt.y + frameSize.y - entryAt.y};
    const float entryX = entryAt.x - getQuadOffset(IMG_MENU_MAIN_more_top).x;
    // First entry top, e.g. O=10, T=20 gives y=30.
    float y = std::trunc(T + O);

    int visited = 0;
    // Each banner is visited at most once per build, even when fewer than maxCount are valid.
    // Skipped banners still count in visited, so the saved start moves past them.
    while (visited < count && int(entries.size()) < maxCount) {
        BaseBanner* banner = banners->objectAtIndex((start + visited) % count);
        ++visited;
        if (!banner || !banner->checkValid()) {
            PromoLinks::pictureMissing(banner);
            continue;
        }
        // Decoded on a worker and shown when ready.
        BannerPicture* picture = banner->getPicture(false);
        if (!picture) {
            PromoLinks::pictureMissing(banner);
            continue;
        }
        utility::shared<BaseBanner> missing(banner);
        // The callback holds its own reference, so a decode failure reported after the list is
        // gone still reaches a live banner.
        picture->onFailure = [missing] { PromoLinks::pictureMissing(missing.get()); };
        const int n = int(entries.size());

        BaseElement* entry = BaseElement::create();
        entry->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        entry->setSize(entrySize);
        entry->setPos(Vector{entryX, y});

        Image* frame = Image::createWithQuad(IMG_MENU_MAIN_entry);
        // Children go on the frame when it loaded, so they share its right-bottom anchoring;
        // otherwise they go on the bare box.
        BaseElement* base = frame ? static_cast<BaseElement*>(frame) : entry;
        if (frame) {
            frame->setAnchors(ANCHOR_RIGHT | ANCHOR_BOTTOM, ANCHOR_RIGHT | ANCHOR_BOTTOM);
            entry->addChild(frame);
        }

        picture->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
        // The picture is stretched on each axis to the picture place; a zero size leaves it at
        // scale 1 instead of dividing by zero.
        if (picture->width > 0 && picture->height > 0) {
            const Vector place = getQuadSize(IMG_MENU_MAIN_entry_picture);
            picture->setScale(Vector{place.x / picture->width, place.y / picture->height});
        }
        picture->setPos(getRelativeQuadCenter(IMG_MENU_MAIN_entry, IMG_MENU_MAIN_entry_picture));
        base->addChild(picture);

        // Entries 0 and 1 get the first and second badges; the third and every later entry share
        // the third.
        const int badgeQuad = IMG_MENU_MAIN_badge_1 + std::min(n, 2);
        if (Image* badge = Image::createWithQuad(badgeQuad)) {
            badge->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
            badge->setPos(getRelativeQuadCenter(IMG_MENU_MAIN_entry, badgeQuad));
            // The touch area reports the banner id, not the entry index, so onButtonPressed finds
            // the banner even after the order changes.
            HookButton* area = HookButton::create(banner->id, this);
            area->setSize(badge->getSize());
            area->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
            badge->addChild(area);
            base->addChild(badge);
        }

        LString* text = banner->getString();
        BaseElement* caption = createName(text ? text : Factory::string(STR_STRINGS_PLAY_NOW),
                                          getQuadSize(IMG_MENU_MAIN_entry_text), RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT);
        caption->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
        caption->setPos(getRelativeQuadCenter(IMG_MENU_MAIN_entry, IMG_MENU_MAIN_entry_text));
        HookButton* textArea = HookButton::create(banner->id, this);
        textArea->setSize(getQuadSize(IMG_MENU_MAIN_entry_text));
        textArea->setAnchors(ANCHOR_CENTER, ANCHOR_CENTER);
        caption->addChild(textArea);
        base->addChild(caption);

        addChild(entry);
        entries.push_back(entry);
        shownIds.push_back(banner->id);
        // A show event is logged for every entry placed, on every rebuild.
        AdAnalyticsHelper::logShowEvent(str("BANNER"), str("MAIN_MENU"), banner->id);
        // With entrySize.y=100 and T=20, y goes from 30 to 140; truncation keeps each entry on
        // whole units.
        y = std::trunc(y + entrySize.y + T / 2);
    }

    const float total = y + T / 2;
    if (board) board->setSize(Vector{board->width, total - O});
    setSize(Vector{board ? board->width : entrySize.x, total});
    // Example: count=5, start=3, maxCount=3 with all banners valid visits 3, 4 and 0, so 1 is
    // saved. If banner 4 is invalid, 3, 4, 0 and 1 are visited and 2 is saved.
    if (prefs) prefs->setIntForKey((start + visited) % count, props[PROPS_MORE_GAMES_START_BANNER_ID], false);
}

BaseElement* MoreGamesBanner::createName(LString* name, Vector place, int font, int font2) {
    // The fitting takes the largest scale up to the list's at which the
    // name fits the place: the list's own for every name that fits at it.
    FontGeneric* f = Text::fontOfResource(font);
    // A line of text at scale 1: the font's height and its space between lines.
    const float lineAtOne = f ? f->fontHeight() + f->getLineOffset() : 0.0f;
    // Example: place.y=40 and a 40-unit line at scale 1 gives scale 0.75, a 30-unit line. Without
    // the font the scale is 1.
    const float listScale = lineAtOne > 0 ? kNameLine * place.y / lineAtOne : 1.0f;
    return Factory::createTextInContainer(place, name, font, font2, ANCHOR_CENTER, listScale);
}

void MoreGamesBanner::onButtonPressed(int bannerId) {
    BaseBanner* banner = system ? system->getBannerWithId(bannerId) : nullptr;
    // An id the system no longer has does nothing, and no tap sound plays.
    if (!banner) return;
    // The list and the banner are held for the rest of the call, across the link opening and the
    // logging.
    LRetainScope keep(this);
    LRetainScope keepBanner(banner);
    LDictionary* params = LDictionary::create();
    LString* text = banner->getString();
    params->setObjectforKey(text ? text : str("unknown"), str("game"));
    AnalyticsSupervisor::instance()->log(&ADS_MOREGAMES_PRESSED, params);
    PromoLinks::openLink(banner->url.get());
    Factory::playTapSound();
}

bool MoreGamesBanner::shouldForce() {
    Preferences* prefs = Preferences::myInstance;
    if (!prefs) return false;
    const int session = prefs->getCurrentAdSession();
    const int next = prefs->getIntForKey(props[PROPS_MORE_GAMES_NEXT_SHOW_SESSION_ID]);
    // Once a session is scheduled, only the session count decides. Example: next=8 is false in
    // session 7 and true from session 8 on.
    if (next != 0) return session >= next;
    const double last = prefs->getDoubleForKey(props[PROPS_MORE_GAMES_LAST_SHOW_TIME]);
    // With no session scheduled, this call only schedules one and returns false. More than a day
    // since the last forced show, or Banners::kBuildTarget being 0, makes the next session the
    // one.
    if (LNative::DateTime::getAsDouble() - last > kDay || Banners::kBuildTarget == 0)
        prefs->setIntForKey(session + 1, props[PROPS_MORE_GAMES_NEXT_SHOW_SESSION_ID], true);
    return false;
}

void MoreGamesBanner::setForceShowed() {
    Preferences* prefs = Preferences::myInstance;
    if (!prefs) return;
    prefs->setDoubleForKey(LNative::DateTime::getAsDouble(), props[PROPS_MORE_GAMES_LAST_SHOW_TIME], false);
    // Clearing the scheduled session makes shouldForce wait for a full day again, counted from the
    // time saved above.
    prefs->setIntForKey(0, props[PROPS_MORE_GAMES_NEXT_SHOW_SESSION_ID], false);
}
