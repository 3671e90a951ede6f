// What the program's own start-up wires up, seen through the real shell:
// the game service's achievements and leaderboards, the store asked again
// when the program becomes active after a failed product request, and the
// alert for a promotion link of a refused scheme.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ProgramSupport.h"
#include "classes/helpers/Box.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/LeaderboardManager.h"
#include "classes/helpers/PurchaseManager.h"
#include "classes/helpers/WyvAchievements.h"
#include "classes/helpers/banners/PromoLinks.h"
#include "classes/menu/MenuView.h"
#include "classes/menu/ServiceViews.h"
#include "common/support/ButtonSearch.h"
#include "core/ApplicationFacade.h"
#include "prefs/Preferences.h"
#include "resources/ResourceMgr.h"
#include "helpers/Banners/BaseBanner.h"
#include "ios/LDictionary.h"
#include "ios/XMLNode.h"
#include "native/AlertPresenter.h"
#include "native/linux/UrlLauncher.h"
#include "net/linux/LocalStore.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"
#include "visual/widgets/LButton.h"

using programtest::ProgramTest;

namespace {

// Logic 640 x 960 on the fixture's 320 x 480 window.
constexpr float kPixelsPerUnit = 0.5f;

void click(BaseElement* e) {
    const float x = (e->drawX + e->width / 2) * kPixelsPerUnit;
    const float y = (e->drawY + e->height / 2) * kPixelsPerUnit;
    LF::ApplicationFacade::activeFacade_->onTouchBegan(0, x, y);
    LF::ApplicationFacade::activeFacade_->onTouchEnded(0, x, y);
}

std::string gameString(int index) {
    LString* s = ResourceMgr::current()->getString(RES_STR_STRINGS * 65536 + index);
    return s ? s->asUtf8() : "";
}

int productRequests() {
    int n = 0;
    for (const std::string& line : LStore::LocalStore::journal()) n += line.rfind("requestProducts", 0) == 0;
    return n;
}

}  // namespace

TEST_F(ProgramTest, TheProgramCreatesTheAchievementsAndLeaderboardsAsItStarts) {
    // Launching is enough: nothing in this test creates them.
    const char* const names[] = {"acFloater1", "acFloater2", "acFloater3", "acBubble1",  "acBubble2",  "acBubble3",
                                 "acSpider1",  "acSpider2",  "acSpider3",  "acMatcher1", "acMatcher2", "acMatcher3",
                                 "acScorer1",  "acScorer2",  "acScorer3",  "acCandies1", "acCandies2", "acCandies3"};
    LArray<Achievement>* all = Achievement::registry();
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->count(), 18);
    for (int i = 0; i < 18; ++i) {
        Achievement* a = all->objectAtIndex(i);
        EXPECT_EQ(a->name()->asUtf8(), names[i]);
        LString* id = Preferences::_makeid(a->name(), Preferences::ID_GAME_SERVICE);
        EXPECT_EQ(a->identifier()->asUtf8(), id->asUtf8());
        id->release();
        EXPECT_EQ(a->stringId(), STR_STRINGS_ACHIEV_TITLE_NOVICE_FLOATER + i) << names[i];
    }
    for (int box = 0; box < 3; ++box) {
        LString* name = LString::createWithUtf8(("lb_box" + std::to_string(box + 1)).c_str());
        LString* id = Preferences::_makeid(name, Preferences::ID_GAME_SERVICE);
        LString* board = LeaderboardManager::instance().leaderboardIdForPack(box);
        ASSERT_NE(board, nullptr) << box;
        EXPECT_EQ(board->asUtf8(), id->asUtf8());
        id->release();
    }

    // The menu's achievements view lists all eighteen, titled.
    ASSERT_TRUE(runUntilMenu());
    MenuView* menu = root()->getMenuView();
    menu->showServiceView(1);
    EXPECT_NE(menu->getChildWithName(LString::createWithAscii("achievementsView")), nullptr);
    std::vector<ServiceViews::Row> rows = ServiceViews::achievementRows();
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[0].title, gameString(20));
    EXPECT_EQ(rows[17].title, gameString(37));
}

TEST_F(ProgramTest, TheStoreIsAskedAgainWhenTheProgramBecomesActiveAfterAFailedRequest) {
    // The start-up request finds no products file: it fails.
    const std::string dir = lftest::makeTempDir("store-flow");
    const std::string products = dir + "/products.json";
    setenv("LF_STORE_PRODUCTS", products.c_str(), 1);
    setenv("LF_NETWORK", "up", 1);
    LStore::LocalStore::resetForTesting();
    ASSERT_TRUE(runUntilMenu());
    PurchaseManager* pm = root()->getPurchaseManager();
    ASSERT_NE(pm, nullptr);
    ASSERT_TRUE(runUntil([&] { return productRequests() == 1; }, 10));
    frame();
    EXPECT_TRUE(pm->isFallbackActive());

    std::string ids;
    for (int i = 0; i < pm->getProductIds()->count(); ++i)
        ids += std::string(i ? "," : "") + "{\"id\":\"" + pm->getProductIds()->objectAtIndex(i)->asUtf8() +
               "\",\"price\":1.99,\"locale\":\"en_US\",\"currency_symbol\":\"$\",\"currency_code\":\"USD\"}";
    const std::string real = "{\"products\":[" + ids + "]}";
    std::string hardcoded = real;
    for (size_t at; (at = hardcoded.find("\"USD\"")) != std::string::npos;) hardcoded.replace(at, 5, "\"hardcoded\"");

    // What the store answers to the request before the program resigns
    // (the first row's is the start-up request above), and after it
    // becomes active again; whether that asks the store again, and whether
    // the locked box 2 can then be bought.
    const struct {
        const char* name;
        const char* before;  // null: the products file cannot be read
        const char* after;
        bool askedAgain;
        bool buyable;
    } cases[] = {
        {"failed, then the store answers", nullptr, real.c_str(), true, true},
        {"failed, and the store still fails", nullptr, nullptr, true, false},
        {"placeholder prices only, then real ones", hardcoded.c_str(), real.c_str(), true, true},
        {"real prices known", real.c_str(), real.c_str(), false, true},
    };
    auto serve = [&](const char* text) {
        std::remove(products.c_str());
        if (text) lftest::writeFile(products, text);
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            serve(c.before);
            pm->requestProducts();
            const int asked = productRequests();
            frame();
            frame();
            ASSERT_EQ(productRequests(), asked);
        }
        first = false;
        serve(c.after);
        const int before = productRequests();
        app()->notifyWillResignActive();
        app()->notifyDidBecomeActive();
        frame();
        frame();
        EXPECT_EQ(productRequests(), before + (c.askedAgain ? 1 : 0));

        MenuView* menu = root()->getMenuView();
        Box* box = root()->getBoxManager()->getBoxWithId(BOX_ID_SECOND);
        ASSERT_EQ(box->getBoxStatus(), BOX_STATUS_LOCKED);
        menu->onBoxButtonPressed(BOX_ID_SECOND);
        BaseElement* popup = menu->getChildWithName(LString::createWithAscii("purchasePopup"));
        EXPECT_EQ(popup != nullptr, c.buyable);
        if (popup) {
            // A second for it to slide in and take touches where it is drawn.
            for (int i = 0; i < 60; ++i) frame();
            LButton* ok = gametest::findButtonWithId<LButton>(popup, MenuView::BUTTON_OK);
            ASSERT_NE(ok, nullptr);
            click(ok);
            EXPECT_TRUE(runUntil([&] { return box->getBoxStatus() == BOX_STATUS_UNLOCKED; }, 120));
            box->changeBoxStatus(BOX_STATUS_LOCKED);
        }
        // Whatever popup the press opened goes with the next screen.
        root()->loadView(RootView::VIEW_MENU, LDictionary::create());
        ASSERT_TRUE(runUntilMenu());
    }
    unsetenv("LF_STORE_PRODUCTS");
    setenv("LF_NETWORK", "down", 1);
}

TEST_F(ProgramTest, APromotionLinkOfARefusedSchemeShowsTheBrowserAlertOnceAndStartsNothing) {
    std::vector<std::string> started;
    LNative::linux_impl::setSpawnFunction([&](const char* file, char* const argv[]) {
        started.push_back(std::string(file) + " " + (argv[1] ? argv[1] : ""));
        return pid_t(4242);
    });
    ASSERT_TRUE(runUntilMenu());
    AlertPresenter::hideAllAlerts();
    const std::string title = gameString(70);
    ASSERT_FALSE(title.empty());

    // The promotion picture's action on the menu and on the game screen,
    // and a link of the curtain or the more-games list, which open their
    // links the same way.
    struct Route {
        const char* name;
        std::function<void(BaseBanner*)> press;
    };
    GameView* game = nullptr;
    const Route routes[] = {
        {"menu interstitial", [&](BaseBanner* b) { root()->getMenuView()->interstitialActionPressed(b); }},
        {"curtain and more-games", [&](BaseBanner* b) { PromoLinks::openLink(b->url.get()); }},
        {"game interstitial", [&](BaseBanner* b) { game->interstitialActionPressed(b); }},
    };
    const struct {
        const char* link;
        int alerts;
        int started;
    } cases[] = {
        {"ftp://example.org/game", 1, 0},    {"javascript:alert(1)", 1, 0}, {"file:///etc/passwd", 1, 0},
        {"market://details?id=game", 1, 0},  {"https://example.org/game", 0, 1},
        {"lk:app:1234567", 0, 1},            {"lk:menu", 0, 0},
    };
    for (const Route& route : routes) {
        if (std::string(route.name) == "game interstitial") {
            root()->loadView(RootView::VIEW_GAME, LDictionary::create());
            ASSERT_TRUE(runUntil([&] { return root()->activeViewId() == RootView::VIEW_GAME; }));
            game = root()->getGameView();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(route.name) + ": " + c.link);
            const std::string xml = std::string("<banner id=\"9\" image_id=\"90\"><url>") + c.link + "</url></banner>";
            XMLDocument* doc = XMLDocument::create();
            ASSERT_TRUE(doc->parseBytes(xml.data(), xml.size()));
            XMLNode* node = doc->root();
            BaseBanner* banner = BaseBanner::createWithNode(node);
            ASSERT_NE(banner, nullptr);
            started.clear();
            route.press(banner);
            frame();
            EXPECT_EQ(int(started.size()), c.started);
            ASSERT_EQ(AlertPresenter::shownCount(), c.alerts);
            if (c.alerts) {
                EXPECT_EQ(AlertPresenter::shownAlertAt(0)->title()->asUtf8(), title);
            }
            AlertPresenter::hideAllAlerts();
        }
    }
    LNative::linux_impl::setSpawnFunction({});
}

// The game state's current box belongs to the application's box manager:
// when the application ends it is let go, and a second application in the
// same process starts, reaches its menu and preloads the game's packs
// there without reading the first one's boxes.
TEST_F(ProgramTest, ASecondApplicationStartsAfterAGameOfTheFirst) {
    ASSERT_TRUE(runUntilMenu());
    root()->getMenuView()->onBoxButtonPressed(BOX_ID_FIRST);
    ASSERT_TRUE(runUntil(
        [&] { return root()->activeViewId() == RootView::VIEW_GAME && !root()->transitionInProgress(); }));
    ASSERT_NE(GameInfo::getCurrentBox(), nullptr);
    shell->finish();
    shell.reset();
    EXPECT_EQ(GameInfo::getCurrentBox(), nullptr);

    ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
    ASSERT_TRUE(runUntilMenu());
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(root()->activeViewId(), RootView::VIEW_MENU);
}
