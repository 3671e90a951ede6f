/*
 * Builds the main menu and answers for it as delegate of its cards, buttons, popups, the purchase
 * manager, the cloud accessor and the after-load interstitial. init lays out the backgrounds and a
 * scroller over a column of box cards, which the more-games list and the coming-soon card may
 * follow. Above the column go a fading band and the title, then the top-bar buttons, the coins
 * counter and the promotion curtain. A card press goes through onBoxButtonDown and
 * onBoxButtonPressed to loadPack for an unlocked box, or to the purchase dialog, whose coins or
 * store path ends in boxOpened and refreshData. File-scope state shared by all menus holds the
 * once-per-process interstitial flag and the newest menu that shows service views; dealloc unhooks
 * shared objects only while they still point here.
 */
#include "classes/menu/MenuView.h"

#include <algorithm>

#include "classes/base/LTResourceMgr.h"
#include "classes/common/Factory.h"
#include "classes/common/LTPopup.h"
#include "classes/common/WyvProcessing.h"
#include "classes/helpers/AnalyticsSupervisor.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/ad/AdAnalyticsHelper.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "classes/helpers/banners/MoreGamesBanner.h"
#include "classes/helpers/banners/PromoLinks.h"
#include "classes/menu/BackdropFade.h"
#include "classes/menu/ServiceViews.h"
#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "helpers/cloud/CloudStorage.h"
#include "helpers/gamecenter/GameCenter.h"
#include "helpers/gamecenter/SocialGamingNetwork.h"
#include "ios/LDictionary.h"
#include "ios/LNumber.h"
#include "media/SoundMgr.h"
#include "native/Device.h"
#include "res_gen/Resources.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/text/Text.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ScrollableContainer.h"
#include "visual/images/Image.h"

namespace {

// This is file scope, so the after-load interstitial is offered at most once across all menus
// until resetForTesting clears it.
bool isShowedCrossPromoInt = false;
// The menu that draws the game service's views (the newest one).
MenuView* servicePresenter = nullptr;

const LString* named(const char* s) { return LString::createWithAscii(s); }

// Vertical distance between two card places: the column's gap.
float columnGap() {
    // Example: if the next card's place is 420 below the first and a card is 400 tall, the gap is
    // 20.
    return getRelativeQuadOffset(IMG_MENU_MAIN_card, IMG_MENU_MAIN_next_card).y - getQuadSize(IMG_MENU_MAIN_card).y;
}

void putInt(LDictionary* d, const char* key, int value) {
    d->setObjectforKey(LNumber::numberWithInt(value), LString::createWithUtf8(key));
}

}  // namespace

// Returns null, releasing the view, when init fails, which happens when the scroller could not be
// made.
MenuView* MenuView::create(View* parentView, MenuViewRoot* r, const LDictionary* parameters) {
    MenuView* v = LAlloc<MenuView>();
    if (!v->init(parentView, r, parameters)) {
        v->release();
        return nullptr;
    }
    return LAutorelease(v);
}

MenuView* MenuView::init(View* parentView, MenuViewRoot* r, const LDictionary*) {
    View::initWithParent(parentView);
    root = r;
    heldBox = BOX_ID_FIRST;
    // A value of -1 means no count has been shown yet.
    shownCoins = -1;

    // The backgrounds are made before initBoxSelect and handed to it, so they are drawn before the
    // fade band that redraws them.
    BaseElement* sky = Factory::createAndPlaceBackground(IMG_MENU_MAIN_background, this);
    BaseElement* light = Factory::createAndPlaceBackground(IMG_MENU_MAIN_glow, this);
    if (light) light->blendMode = BLEND_SRC_ALPHA_ONE;

    initBoxSelect({dynamic_cast<Image*>(sky), dynamic_cast<Image*>(light)});
    if (!scroller) return nullptr;
    initTopView();

    // Back first closes an open curtain. Otherwise it opens the exit popup unless one is already
    // shown. It always returns true, so the press counts as handled.
    setButtonHandler(BASE_BUTTON_BACK, [this]() {
        Factory::playTapSound();
        if (curtainOpen()) {
            curtain->closeMainPromo();
            return true;
        }
        if (!getChildWithName(named("exitPopup"))) {
            if (LTPopup* p = createExitPopup()) addChild(p);
        }
        return true;
    });

    recreateCurtainBanner();

    cloudPopups = std::make_unique<CloudPopups>(this);
    // The presenter callback goes through this static pointer rather than capturing the view, so
    // once dealloc clears the pointer, a gone menu is never called.
    servicePresenter = this;
    GameCenter::setViewPresenter([](int state) {
        if (servicePresenter) servicePresenter->showServiceView(state);
    });

    // The settings screen is made when first opened: its pictures load
    // after the first menu, which does not show them.
    return this;
}

MenuView::~MenuView() = default;

// Created on first use, added hidden, and kept for later openings.
SettingsView* MenuView::getSettings() {
    if (!settings) {
        settings = SettingsView::create(root, this);
        if (settings) {
            addChild(settings);
            settings->hide();
        }
    }
    return settings;
}

// Each shared object is unhooked only if it still points to this menu, so a newer menu's
// registration survives this one's teardown.
void MenuView::dealloc() {
    if (root)
        if (BoxManager* bm = root->getBoxManager())
            if (bm->getDelegate() == this) bm->setDelegate(nullptr);
    if (auto* cloud = dynamic_cast<WYVCloudAccessor*>(CloudAccessor::sharedInstance())) {
        if (cloud->getDelegate() == this) cloud->setDelegate(nullptr);
        if (cloudPopups && cloud->getPopups() == cloudPopups.get()) cloud->setPopups(nullptr);
    }
    if (servicePresenter == this) {
        servicePresenter = nullptr;
        GameCenter::setViewPresenter(nullptr);
    }
    if (root)
        if (PurchaseManager* pm = root->getPurchaseManager())
            pm->forgetDelegate(this);
    // The shared coin picture and overlay are dropped before the children go.
    coinPicture = nullptr;
    storeOverlay = nullptr;
    // The cloud popups still on screen answer to cloudPopups until the
    // children go: it is freed with the members, after View::dealloc.
    View::dealloc();
}

// ---------------------------------------------------------------- resources

const int* MenuView::requiredPacks() { return PACK_MENU; }

void MenuView::enqueueRequiredResources() {
    if (ResourceMgr* res = ResourceMgr::current()) res->loadPack(requiredPacks());
}

// The list ends with -1.
const int* MenuView::laterResources() {
    static const int ids[] = {RES_IMG_SCREEN,          RES_IMG_COMMON_POPUP,      RES_IMG_COMMON_CANDIES,
                              RES_IMG_COMMON_BACK_ELEMENTS, RES_IMG_COMMON_NATIVE_AD, RES_IMG_COMMON_BANNER_BAR,
                              RES_IMG_COMMON_PARTICLES, RES_IMG_PROCESSING,        RES_IMG_MENU_SETTINGS,
                              RES_IMG_SETTINGS_BGRS,    RES_SND_MENU_BOX_OPENED,   RES_IMG_COMMON_PROMOBANNER,
                              RES_IMG_COMMON_BUTTONS,   -1};
    return ids;
}

const int* MenuView::soonestLaterResources() { return PromoBanner::viewAtlases(); }

// The later resources are deferred first, so the two loads that follow skip them.
void MenuView::enqueueLaunchResources() {
    ResourceMgr* res = ResourceMgr::current();
    if (!res) return;
    res->deferPack(laterResources());
    res->loadPackExceptDeferred(PACK_COMMON);
    res->loadPackExceptDeferred(requiredPacks());
    // The boxes' atlas, the launch's last large picture, decodes on a thread
    // of its own while the loader thread works through the rest: the two
    // largest decodes of the launch (it and the menu's own atlas) run side
    // by side instead of one after the other.
    if (auto* game = dynamic_cast<LTResourceMgr*>(res))
        if (!game->hasResource(RES_IMG_MENU_LEVELS)) game->decodeAhead(RES_IMG_MENU_LEVELS);
}

void MenuView::freeRequiredResources() {
    if (ResourceMgr* res = ResourceMgr::current()) res->freePack(requiredPacks());
}

// ---------------------------------------------------------------- building

void MenuView::initBoxSelect(std::initializer_list<Image*> backdrop) {
    // Art positions are in the base frame; subtracting the screen offset turns them into this
    // view's coordinates, as for the title below.
    const Vector offset = ScreenSizeMgr::SCREEN_OFFSET;
    Image* title = Image::createWithQuad(IMG_MENU_MAIN_title);
    const Vector titleAt = getRelativeQuadOffset(IMG_MENU_MAIN_base, IMG_MENU_MAIN_title);
    if (title) {
        title->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        title->setPos(Vector{titleAt.x, titleAt.y - offset.y});
    }

    const float screenW = ScreenSizeMgr::SCREEN.x;
    // The column is screen wide and centres each child, with one column gap between children.
    boxColumn = VBox::createWithOffsetAlignWidth(columnGap(), ANCHOR_HCENTER, screenW);

    BoxManager* bm = root ? root->getBoxManager() : nullptr;
    if (bm) {
        LArray<Box>* boxes = bm->getBoxes();
        int index = 0;
        // index counts only the non-null boxes, and it also advances when a card fails to build.
        // The card's BoxId is therefore its position, while the map is keyed by the box's own id.
        for (int i = 0; boxes && i < boxes->count(); ++i) {
            Box* box = boxes->safeObjectAtIndex(i);
            if (!box) continue;
            BoxViewElement* e = BoxViewElement::createWithBox(box, bm, static_cast<BoxId>(index), this);
            ++index;
            if (!e) continue;
            boxElements[box->getBoxId()] = e;
            boxColumn->addChild(e);
        }
    }
    // The more-games list comes before the coming-soon card, so that card stays last in the
    // column.
    createMoreGamesList();
    createComingSoon();

    // The list's top edge: where the first card rests, a column's gap under
    // the first card's place below the top bar. A card at rest at a scroll
    // point has its top there too.
    const Vector bar = getQuadOffset(IMG_MENU_MAIN_top_bar);
    // The bar's bottom edge, measured from the base frame's top.
    const float barBottom = bar.y + getQuadSize(IMG_MENU_MAIN_top_bar).y - getQuadOffset(IMG_MENU_MAIN_base).y;
    const float listTop = barBottom +
                          getRelativeQuadOffsetEx(IMG_MENU_MAIN_top_bar, ANCHOR_HCENTER | ANCHOR_BOTTOM,
                                                  IMG_MENU_LEVELS_box_1, ANCHOR_HCENTER | ANCHOR_TOP)
                              .y +
                          columnGap();
    // The list runs from its top edge down to the bottom of the full screen.
    const float height = ScreenSizeMgr::FULL_SCREEN.y - listTop;
    scroller = ScrollableContainer::create(boxColumn->width, height, boxColumn);
    if (!scroller) return;
    scroller->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
    scroller->setPos(Vector{0, listTop - offset.y});
    updateScrollPoints();
    addChild(scroller);
    // Above the list, from the title's lower edge down to the list's top,
    // the cards scrolling up dissolve into the backdrop instead of being cut
    // along the list's top edge; above the title's lower edge they are not
    // drawn, so that nothing of them shows beside the title, wherever the
    // list's end leaves them on a tall surface.
    const float fadeTop = titleAt.y + getQuadSize(IMG_MENU_MAIN_title).y;
    // The band exists only when the title ends above the list. overhangTop lets the scroller draw
    // its cards that far above its top, under the band.
    if (fadeTop < listTop) {
        scroller->overhangTop = listTop - fadeTop;
        BackdropFade* fade = BackdropFade::create(ScreenSizeMgr::FULL_SCREEN.x, listTop - fadeTop);
        fade->setName(named("listFade"));
        fade->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        // The x is shifted by minus the offset, so the band starts at the full screen's left edge.
        fade->setPos(Vector{-offset.x, fadeTop - offset.y});
        for (Image* picture : backdrop) fade->addBackdrop(picture);
        addChild(fade);
    }
    // The title is added after the band, so it draws over it.
    if (title) addChild(title);
}

// One scroll point per child of the column (its top at the top of the
// list), then the more-games list's (with a gap above it). The scroller
// never snaps to a point beyond its range, so a point past the end of the
// column stands for the end itself: without that, the list could not rest
// with its last cards in view and sprang back a card's height short of
// the end.
void MenuView::updateScrollPoints() {
    if (!scroller || !boxColumn) return;
    // Example: with a column 2000 tall in a scroller 800 tall, the end is 1200, so a card at y
    // 1500 gets a point at 1200. A column shorter than the scroller ends at 0.
    const float end = std::max(0.0f, boxColumn->height - scroller->height);
    LArray<BaseElement>* children = boxColumn->getChildren();
    const int last = children ? children->lastIndex() : -1;
    // The capacity leaves room for one point per child plus the more-games point.
    scroller->turnScrollPointsOnWithCapacity(last + 2);
    for (int i = 0; i <= last; ++i)
        if (BaseElement* c = children->safeObjectAtIndex(i)) scroller->addScrollPointAtXY(0, std::min(c->y, end));
    // This point is added last, so it is the final scroll point, which forceMoreGamesBanner
    // scrolls to.
    if (moreGames) scroller->addScrollPointAtXY(0, std::min(moreGames->y - columnGap(), end));
    // update compares these values to the column to know when the points must be rebuilt.
    pointsColumnHeight = boxColumn->height;
    pointsColumnChildren = boxColumn->childrenCount();
}

void MenuView::initTopView() {
    struct TopButton {
        int icon, id, place, iconPlace;
    };
    const Vector offset = ScreenSizeMgr::SCREEN_OFFSET;
    for (const TopButton& t : {TopButton{IMG_COMMON_MENU_BUTTONS_icon_settings, BUTTON_SETTINGS, IMG_MENU_MAIN_settings,
                                         IMG_MENU_MAIN_settings_icon},
                               TopButton{IMG_COMMON_MENU_BUTTONS_icon_leaderboards, BUTTON_LEADERBOARDS,
                                         IMG_MENU_MAIN_leaderboards, IMG_MENU_MAIN_leaderboards_icon},
                               TopButton{IMG_COMMON_MENU_BUTTONS_icon_achievements, BUTTON_ACHIEVEMENTS,
                                         IMG_MENU_MAIN_achievements, IMG_MENU_MAIN_achievements_icon}}) {
        LButton* b = Factory::createAndPlaceSmallIconButtonWithIconOffset(t.icon, t.id, IMG_MENU_MAIN_base, t.place,
                                                                          t.iconPlace, this);
        if (!b) continue;
        // The buttons sit at the right end of the top bar: pinned to the
        // surface's top right corner (the coins, at the left end, to its
        // top left one).
        b->setPos(Vector{b->x + offset.x, b->y - offset.y});
        b->setDelegate(this);
    }
    addUpdateCoinsCount();
}

// The group is rebuilt on each call. The coin picture is made once and reused.
void MenuView::addUpdateCoinsCount() {
    if (coinsGroup) {
        removeChild(coinsGroup);
        coinsGroup = nullptr;
    }
    if (!coinPicture) {
        coinPicture = Image::createWithQuad(IMG_COMMON_COIN_coin);
        if (!coinPicture) return;
        const Vector size = getQuadSize(IMG_MENU_MAIN_coin_size);
        if (coinPicture->width > 0 && coinPicture->height > 0)
            coinPicture->setScale(Vector{size.x / coinPicture->width, size.y / coinPicture->height});
        coinPicture->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT | ANCHOR_VCENTER);
    }
    // The coin is still a child of the previous group, which left the view but not the coin; it
    // must be detached before joining the new group.
    if (coinPicture->parent) coinPicture->parent->removeChild(coinPicture.get());

    const int coins = GameInfo::getTotalCoins();
    const Vector bar = getQuadSize(IMG_MENU_MAIN_coins);
    const float pad = getQuadSize(IMG_MENU_MAIN_coins_pad).x;
    const float coinW = getQuadSize(IMG_MENU_MAIN_coin_size).x;
    BaseElement* group = BaseElement::create();
    group->setName(named("coins"));
    coinPicture->setPos(Vector{coinW / 2, 0});
    group->addChild(coinPicture.get());
    float textW = 0;
    if (Text* text = Text::createWithFontandString(RES_FNT_BIG_FONT, LString::createFromInt(coins))) {
        float scale = 1.0f;
        if (text->width > 0) scale = (bar.x - pad - coinW) / text->width;
        // This is the same fit as the card's price. With a bar 200 by 36, pad 10, coin 40 and a
        // count 100 by 40, the scale is 1.5, then 1.125 after the height check.
        if (text->height > 0 && bar.y < 0.8f * text->height * scale) scale *= bar.y / (0.8f * text->height * scale);
        text->setScale(scale);
        text->height *= 0.8f;
        textW = text->width * scale;
        text->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT | ANCHOR_VCENTER);
        text->setPos(Vector{pad + coinW + textW / 2, 0});
        text->setName(named("count"));
        group->addChild(text);
    }
    // If the text could not be made, the group holds only the coin and its width is pad plus coin.
    group->setSize(Vector{textW + pad + coinW, bar.y});
    group->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
    const Vector c = getRelativeQuadCenter(IMG_MENU_MAIN_base, IMG_MENU_MAIN_coins);
    const Vector offset = ScreenSizeMgr::SCREEN_OFFSET;
    group->setPos(Vector{c.x - offset.x, c.y - offset.y});
    addChild(group);
    coinsGroup = group;
    shownCoins = coins;
}

void MenuView::createComingSoon() {
    BoxViewElement* soon = BoxViewElement::createComingSoon();
    if (!soon) return;
    soon->setName(named("coming_soon"));
    // The card closes the column: its place keeps a gap under it, so at the
    // end of the list it rests as far above the bottom of the screen as the
    // cards rest apart, not on the edge.
    soon->setSize(Vector{soon->width, soon->height + columnGap()});
    boxColumn->addChild(soon);
}

// ---------------------------------------------------------------- the promotion layer's places

// The curtain of the main menu, made again after every feed round; its
// closed tab hangs from the curtain mark under the top bar.
void MenuView::recreateCurtainBanner() {
    if (curtain) {
        // The old curtain's delegate is cleared before removal, so it no longer calls back into
        // the menu.
        curtain->delegate = nullptr;
        removeChild(curtain);
        curtain = nullptr;
    }
    // The curtain's top is the y of its place's bottom-left corner, measured from the base frame's
    // top-left.
    const int top = int(
        getRelativeQuadOffsetEx(IMG_MENU_MAIN_base, ANCHOR_LEFT_TOP, IMG_MENU_MAIN_curtain, ANCHOR_LEFT | ANCHOR_BOTTOM)
            .y);
    PromoBanner* c = PromoBanner::allocAndAutorelease()->initWithLocation(BANNER_LOCATION_MAIN_MENU, top, {});
    if (!c) return;
    c->y -= ScreenSizeMgr::SCREEN_OFFSET.y;
    c->showBanner();
    c->delegate = this;
    addChild(c);
    curtain = c;
}

// The more-games list of the promotion layer, appended to the column when
// the feed has showable banners for it.
void MenuView::createMoreGamesList() {
    // Only one list exists at a time. None is made when the feed has nothing to show.
    if (moreGames) return;
    auto* system = dynamic_cast<MoreGamesBannerSystem*>(
        BannerSystemManager::sharedInstance()->getBannerSystemWithTypeLocation(MoreGamesWrapper,
                                                                             BANNER_LOCATION_MAIN_MENU));
    if (!system || !system->hasBannersToShow()) return;
    moreGames = MoreGamesBanner::createWithParams(system, 3);
    if (moreGames) boxColumn->addChild(moreGames);
}

bool MenuView::curtainOpen() const { return curtain && !curtain->isHidden(); }

void MenuView::forceMoreGamesBanner() {
    // Nothing happens without a list, when no force is due, or while the curtain is open. The
    // force is marked as shown before scrolling.
    if (!moreGames || !MoreGamesBanner::shouldForce() || curtainOpen()) return;
    MoreGamesBanner::setForceShowed();
    if (runningScheduledCommands) return;
    // The closure checks again that the list and scroller still exist, since either may be gone by
    // the time it runs.
    scheduleCommand(0.1f, [this]() {
        if (moreGames && scroller) scroller->moveToScrollPointmoveMultiplier(scroller->getTotalScrollPoints() - 1, 1.0f);
    });
}

void MenuView::tryForceCrossPromo() { forceMoreGamesBanner(); }

void MenuView::recreateCrossPromo() {
    // An existing list refreshes in place, and the column lays out again for its new height.
    if (moreGames) {
        moreGames->refreshBanners();
        boxColumn->updateChildrenPosition();
    } else {
        if (BaseElement* soon = boxColumn->getChildWithName(named("coming_soon"))) {
            createMoreGamesList();
            if (moreGames) {
                // The card moves behind the new list.
                soon->markedForRemoval = true;
                createComingSoon();
            }
        }
    }
    if (Preferences* prefs = Preferences::myInstance)
        if (prefs->getCurrentAdSession() == 1) forceMoreGamesBanner();
    recreateCurtainBanner();
}

// ---------------------------------------------------------------- view hooks

void MenuView::playMusic() {
    if (SoundMgr* s = SoundMgr::current()) s->play(RES_SND_MENU_MUSIC, -1, 1.0f);
}

void MenuView::showCloudNoticeIfNeeded() {
    if (auto* cloud = dynamic_cast<WYVCloudAccessor*>(CloudAccessor::sharedInstance())) {
        cloud->setDelegate(this);
        cloud->setPopups(cloudPopups.get());
        cloud->showCloudNotificationPopupIfNessesary();
    }
}

void MenuView::onActivated() {
    playMusic();
    showCloudNoticeIfNeeded();
    forceMoreGamesBanner();
    if (!isShowedCrossPromoInt) {
        isShowedCrossPromoInt = true;
        AdSystemManager::instance()->placeCrossPromoInterstitial(AD_LOCATION_AFTER_LOAD, this, this, 0);
    }
}

void MenuView::onDeactivated() {
    // Leaving the menu stops its music and frees its packs.
    if (SoundMgr* s = SoundMgr::current()) s->stop(RES_SND_MENU_MUSIC, -1);
    freeRequiredResources();
    SocialGamingNetwork::setDelegate(nullptr);
}

void MenuView::onChildDeactivated(int id) {
    // The child view is deleted before the menu refreshes for its return.
    deleteView(id);
    onReturnFromChild();
}

void MenuView::onReturnFromChild() {
    refreshData();
    if (moreGames) {
        moreGames->refreshBanners();
        boxColumn->updateChildrenPosition();
    } else {
        createMoreGamesList();
    }
    forceMoreGamesBanner();
    showCloudNoticeIfNeeded();
}

void MenuView::update(float dt) {
    View::update(dt);
    // A list marked for removal is forgotten, so no later call touches it.
    if (moreGames && moreGames->markedForRemoval) moreGames = nullptr;
    // The column changes when the promotion's list comes, goes or gets new
    // entries (and its cards are removed during the update): the points
    // follow it, so the end of the list stays a place to rest.
    if (boxColumn && (boxColumn->height != pointsColumnHeight || boxColumn->childrenCount() != pointsColumnChildren))
        updateScrollPoints();
}

// ---------------------------------------------------------------- the after-load promotion

Button* MenuView::provideActionButton(BaseBanner* banner) { return InterstitialBanner::createActionButton(banner, 11); }

Button* MenuView::provideCloseButton(BaseBanner*) {
    Button* b = InterstitialBanner::createCloseButton(7);
    // Over the menu it sits below the top bar's buttons, not on the
    // settings button beside the picture.
    if (b)
        b->setPos(Vector{b->x, b->y + getRelativeQuadOffset(IMG_MENU_MAIN_base, IMG_MENU_MAIN_settings).y +
                                      getQuadSize(IMG_MENU_MAIN_settings).y});
    return b;
}

void MenuView::interstitialOpened(BaseBanner* banner) {
    // The shown interstitial is made touchable.
    if (BaseElement* shown = getChildWithName(named("interstitial"))) shown->setTouchMode(TOUCHABLE, true);
    if (banner)
        AdAnalyticsHelper::logShowEvent(LString::createWithAscii("FULLSCREEN"), LString::createWithAscii("AFTER_LOAD"),
                                        banner->id);
}

void MenuView::interstitialActionPressed(BaseBanner* banner) {
    Factory::playTapSound();
    if (!banner) return;
    AdAnalyticsHelper::logPressedEvent(LString::createWithAscii("FULLSCREEN"), LString::createWithAscii("AFTER_LOAD"),
                                       banner->id);
    PromoLinks::openLink(banner->url.get());
}

void MenuView::interstitialCancelPressed(BaseBanner*) { Factory::playTapSound(); }

void MenuView::interstitialClosed(BaseBanner*) {
    if (Preferences* prefs = Preferences::myInstance) {
        prefs->setBooleanForKey(false, PREFS_CLOUD_NOTIFICATION_SHOWED, true);
    }
}

bool MenuView::crossPromoInterstitialOffered() { return isShowedCrossPromoInt; }

void MenuView::resetForTesting() { isShowedCrossPromoInt = false; }

void MenuView::refreshData() {
    addUpdateCoinsCount();
    // Only the ids from BOX_ID_FIRST to BOX_ID_THIRD are refreshed.
    for (int id = BOX_ID_FIRST; id <= BOX_ID_THIRD; ++id)
        if (BoxViewElement* e = getBoxElement(static_cast<BoxId>(id))) e->refreshData();
}

BoxViewElement* MenuView::getBoxElement(BoxId id) const {
    auto it = boxElements.find(id);
    return it == boxElements.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- buttons

void MenuView::onButtonPressed(int id) {
    // While a card's press animation runs, top-bar presses are ignored, with no tap sound.
    if (boxHeld) return;
    Factory::playTapSound();
    switch (id) {
        case BUTTON_LEADERBOARDS:
            if (SocialGamingNetwork::isPlayerLoggedIn())
                SocialGamingNetwork::showLeaderboardsView();
            else if (root)
                root->setupManualSocial();
            break;
        case BUTTON_ACHIEVEMENTS:
            if (SocialGamingNetwork::isPlayerLoggedIn())
                SocialGamingNetwork::showAchievementsView();
            else if (root)
                root->setupManualSocial();
            break;
        case BUTTON_SETTINGS:
            if (SettingsView* view = getSettings()) view->show();
            break;
        default:
            break;
    }
}

void MenuView::showServiceView(int state) {
    // One view at a time.
    if (getChildWithName(named("achievementsView")) || getChildWithName(named("leaderboardsView"))) return;
    LTPopup* view = state == 1 ? ServiceViews::createAchievementsView()
                               : ServiceViews::createLeaderboardsView(root ? root->getBoxManager() : nullptr);
    if (view) {
        view->setDelegate(this);
        addChild(view);
    }
}

void MenuView::onSettingsViewButtonPressed(int) {
    if (settings) settings->hide();
    onReturnFromChild();
}

void MenuView::popupClosePressed(Popup*) { Factory::playTapSound(); }

// ---------------------------------------------------------------- boxes

bool MenuView::isTouchUnderway() const {
    // A touch counts as underway while a card is held or the scroller is dragging, waiting on a
    // touch-down, or holding pending touch-ups.
    if (boxHeld) return true;
    return scroller && (scroller->getDragState() != ScrollableContainer::DRAG_IDLE || scroller->isTouchDownPending() ||
                        !scroller->getPendingTouchUps().empty());
}

void MenuView::onBoxButtonDown(BoxId id) {
    boxHeld = true;
    heldBox = id;
}

void MenuView::onBoxButtonPressed(BoxId id) {
    // While a card is held, reports for other boxes are dropped.
    if (boxHeld && id != heldBox) return;
    BoxManager* bm = root ? root->getBoxManager() : nullptr;
    Box* box = bm ? bm->getBoxWithId(id) : nullptr;
    if (!box) return;
    if (box->getBoxStatus() == BOX_STATUS_UNLOCKED)
        loadPack(id);
    else
        showPurchasePackDialog(id);
}

void MenuView::loadPack(BoxId id) {
    BoxManager* bm = root ? root->getBoxManager() : nullptr;
    Box* box = bm ? bm->getBoxWithId(id) : nullptr;
    if (!box || !root) return;
    // One opening per menu: the menu goes once the game's loading starts,
    // and a card pressed again meanwhile (quick taps reach it while the
    // switch runs) must not start the game a second time.
    if (opening) return;
    // opening is never cleared here; the view goes once the game loads.
    opening = true;
    GameInfo::setCurrentBox(box);
    GameInfo::startGameWithReason(START_GAME_REASON_START);
    // The game's music can start only once the menu's has stopped.
    if (SoundMgr* s = SoundMgr::current()) s->stop(RES_SND_MENU_MUSIC, -1);
    LDictionary* params = LDictionary::dictionary();
    // The game view gets the pack id and level 0.
    putInt(params, "pack", id);
    putInt(params, "level", 0);
    root->loadView(2, params);
}

void MenuView::showPurchasePackDialog(BoxId id) {
    Factory::playTapSound();
    BoxManager* bm = root ? root->getBoxManager() : nullptr;
    PurchaseManager* pm = root ? root->getPurchaseManager() : nullptr;
    if (!bm) return;
    // One offer at a time.
    if (getChildWithName(named("purchasePopup"))) return;
    const bool network = Device::connectedToNetwork();
    const int target = bm->getTargetCoinsForUnlockBox(id);
    const int coins = GameInfo::getTotalCoins();
    const bool productsKnown = pm && !pm->isFallbackActive() && pm->productsCount() != 0;
    const bool purchasing = pm && pm->isPurchasingAvailable();
    // Enough coins opens the coin popup whatever the network state. Example: target 500 with 600
    // coins gives the coin popup. With 300 coins, it checks network, then purchasing, then
    // products, and shows the first matching error or else the store popup.
    if (coins >= target) {
        if (LTPopup* p = createPurchasePopup(id)) addChild(p);
        return;
    }
    if (!network)
        boxPurchaseFailed(IAP_ERROR_NETWORK_DOWN);
    else if (!purchasing)
        boxPurchaseFailed(IAP_ERROR_NOT_AVAILABLE);
    else if (!productsKnown)
        boxPurchaseFailed(IAP_ERROR_NO_PRODUCTS);
    else if (LTPopup* p = createPurchasePopup(id))
        addChild(p);
}

float MenuView::purchasePopupHeight() const { return Factory::cloudPopupHeight(); }

LTPopup* MenuView::createPurchasePopup(BoxId id) {
    BoxManager* bm = root ? root->getBoxManager() : nullptr;
    if (!bm) return nullptr;
    LTPopup* p = Factory::createPopup(purchasePopupHeight());
    if (!p) return nullptr;
    p->setName(named("purchasePopup"));
    p->setDelegate(this);
    const int target = bm->getTargetCoinsForUnlockBox(id);
    // The popup's mode is fixed when it is created. The coin path's OK button checks the coins
    // again.
    const bool buying = GameInfo::getTotalCoins() < target;
    // Places in the popup art are relative to its top picture, centred at
    // the top of the panel.
    const float left = (p->width - getQuadSize(IMG_COMMON_POPUP_top).x) / 2;
    auto place = [p, left](BaseElement* e, int quadId) {
        const Vector at = getRelativeQuadOffset(IMG_COMMON_POPUP_top, quadId);
        e->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
        e->setPos(Vector{left + at.x, at.y});
        p->addChild(e);
    };
    place(Factory::createTextInContainer(
              getQuadSize(IMG_COMMON_POPUP_text),
              Factory::string(buying ? STR_STRINGS_UNLOCK_NEED_COINS : STR_STRINGS_UNLOCK_WITH_COINS), RES_FNT_BIG_FONT,
              RES_FNT_SMALL_FONT, ANCHOR_CENTER),
          IMG_COMMON_POPUP_text);

    if (LButton* close = Factory::createAndPlaceClosePopupButton(BUTTON_CLOSE, p))
        close->addPressHandler([p](LButton*) {
            Factory::playTapSound();
            p->hidePopup();
        });
    LButton* ok = Factory::createAndPlaceOkPopupButton(BUTTON_OK, p);
    if (buying) {
        PurchaseManager* pm = root->getPurchaseManager();
        // Without a purchase manager, the price shows an empty string.
        LString* price = pm ? pm->getPriceForBox(id) : LString::createWithAscii("");
        BaseElement* priceBox = Factory::createTextInContainer(getQuadSize(IMG_COMMON_POPUP_price_text), price,
                                                               RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, ANCHOR_CENTER);
        priceBox->setName(named("price"));
        place(priceBox, IMG_COMMON_POPUP_price_text);
        if (ok)
            ok->addPressHandler([this, p, id](LButton*) {
                Factory::playTapSound();
                p->hidePopup();
                PurchaseManager* pm = root ? root->getPurchaseManager() : nullptr;
                if (!pm) return;
                // Any earlier overlay is hidden first, so only one processing overlay is shown
                // while the store works.
                hideStoreOverlay();
                storeOverlay = WyvProcessing::create(this);
                ProcessingSupervisor::show(storeOverlay.get(), this);
                pm->purchaseBoxWithDelegate(id, this);
            });
    } else {
        if (Image* coin = Image::createWithQuad(IMG_COMMON_COIN_coin)) place(coin, IMG_COMMON_POPUP_coin_place);
        BaseElement* coinsBox =
            Factory::createTextInContainer(getQuadSize(IMG_COMMON_POPUP_coin_text), LString::createFromInt(target),
                                           RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, ANCHOR_CENTER);
        coinsBox->setName(named("target"));
        place(coinsBox, IMG_COMMON_POPUP_coin_text);
        if (ok)
            ok->addPressHandler([this, p, id](LButton*) {
                Factory::playTapSound();
                p->hidePopup();
                BoxManager* bm = root ? root->getBoxManager() : nullptr;
                // The coins are checked again when spent: they may have
                // changed while the popup was open.
                if (bm && bm->unlockBoxForCoins(id) == BoxManager::UNLOCK_DONE) boxOpened(id, false);
            });
    }
    return p;
}

void MenuView::hideStoreOverlay() {
    if (!storeOverlay) return;
    ProcessingSupervisor::hide(storeOverlay.get());
    storeOverlay = nullptr;
}

void MenuView::showErrorPopup(int stringId) {
    // The last error string id is kept, even when the popup could not be made.
    lastErrorText = stringId;
    if (LTPopup* p = Factory::createErrorPopup(purchasePopupHeight(), Factory::string(stringId))) {
        p->setName(named("errorPopup"));
        addChild(p);
    }
}

void MenuView::boxPurchased(BoxId box) {
    hideStoreOverlay();
    boxOpened(box, true);
}

void MenuView::boxPurchaseFailed(IapErrorCode code) {
    hideStoreOverlay();
    // Codes not listed hide the overlay and show nothing.
    switch (code) {
        case IAP_ERROR_NETWORK_DOWN:
            showErrorPopup(STR_STRINGS_NO_NETWORK);
            break;
        case IAP_ERROR_NOT_AVAILABLE:
            showErrorPopup(STR_STRINGS_PURCHASES_OFF);
            break;
        case IAP_ERROR_NO_PRODUCTS:
            showErrorPopup(STR_STRINGS_STORE_NO_PRODUCTS);
            break;
        case IAP_ERROR_FAILED:
            showErrorPopup(STR_STRINGS_PURCHASE_FAILED);
            break;
        default:
            break;
    }
}

void MenuView::boxOpened(BoxId id, bool purchased) {
    if (BoxViewElement* e = getBoxElement(id)) e->unlockBox();
    refreshData();
    if (SoundMgr* s = SoundMgr::current()) s->play(RES_SND_MENU_BOX_OPENED, 0, 1.0f);
    BoxManager* bm = root ? root->getBoxManager() : nullptr;
    PurchaseManager* pm = root ? root->getPurchaseManager() : nullptr;
    int tariff = -1;
    if (purchased && pm) {
        const int tier = pm->getPriceTier();
        // Example: at tier 2 with no locked boxes left, the tariff is 3; with some still locked it
        // is 2; for a coin unlock it stays -1.
        tariff = (bm && bm->getLockedBoxesCount() == 0) ? tier + 1 : tier;
    }
    LDictionary* params = LDictionary::dictionary();
    // Analytics logs box ids counted from 1.
    putInt(params, "box_id", id + 1);
    params->setObjectforKey(LString::createWithAscii(purchased ? "realmoney" : "candies"),
                            LString::createWithAscii("method"));
    putInt(params, "tariff", tariff);
    AnalyticsSupervisor::instance()->log(&BOX_NEW_UNLOCKED, params);
}

// ---------------------------------------------------------------- exit

LTPopup* MenuView::createExitPopup() {
    const float buttonH = getQuadSize(IMG_COMMON_BUTTONS_medium_up).y;
    const Vector textSize = getQuadSize(IMG_COMMON_POPUP_text);
    const float gap = getRelativeQuadOffset(IMG_COMMON_POPUP_top, IMG_COMMON_POPUP_text).y;
    // The height fits two buttons, the text and four gaps: buttons 80, text 120 and gap 20 give
    // 360.
    LTPopup* p = Factory::createPopup(2 * buttonH + textSize.y + 4 * gap);
    if (!p) return nullptr;
    p->setName(named("exitPopup"));
    p->setDelegate(this);
    VBox* column = VBox::createWithOffsetAlignWidth(gap, ANCHOR_HCENTER, textSize.x);
    column->addChild(Factory::createTextInContainer(textSize, Factory::string(STR_STRINGS_QUIT_QUESTION),
                                                    RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, ANCHOR_CENTER));
    LButton* quit = Factory::createCaptionButton(Factory::string(STR_STRINGS_QUIT), BUTTON_QUIT);
    LButton* stay = Factory::createCaptionButton(Factory::string(STR_STRINGS_STAY), BUTTON_STAY);
    if (quit) {
        quit->addPressHandler([this](LButton*) {
            Factory::playTapSound();
            if (Preferences* prefs = Preferences::myInstance) prefs->savePreferencesSync();
            if (root) root->quitApplication();
        });
        column->addChild(quit);
    }
    if (stay) {
        stay->addPressHandler([p](LButton*) {
            Factory::playTapSound();
            p->hidePopup();
        });
        column->addChild(stay);
    }
    // The column's height is the VBox's running position after its last child.
    column->setSize(Vector{textSize.x, column->getRunningPosition()});
    column->setAnchors(ANCHOR_HCENTER | ANCHOR_TOP, ANCHOR_HCENTER | ANCHOR_TOP);
    column->setPos(Vector{0, gap});
    p->addChild(column);
    return p;
}
