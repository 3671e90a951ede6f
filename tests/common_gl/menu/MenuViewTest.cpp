// The menu over the bundle's menu art: the box column, opening a game,
// holding a box while its press animation runs, the coin count, and the
// back button with its exit popup.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MenuWorld.h"
#include "classes/helpers/GameInfo.h"
#include "gfx/ScreenSizeMgr.h"
#include "prefs/linux/PreferencesFile.h"
#include "res_gen/Resources.h"
#include "visual/images/Image.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/widgets/ScrollableContainer.h"

namespace menutest {
namespace {

class MenuViewTest : public MenuWorldTest {};

TEST_F(MenuViewTest, ColumnHoldsTheThreeBoxesThenTheComingSoonCard) {
    ASSERT_NE(openMenu(), nullptr);
    VBox* column = menu->getBoxColumn();
    ASSERT_NE(column, nullptr);
    // Three cards, coming-soon card, top to bottom.
    ASSERT_EQ(column->childrenCount(), 4);
    float lastY = -1;
    for (int i = 0; i < 4; ++i) {
        BaseElement* c = column->getChild(i);
        ASSERT_NE(c, nullptr);
        EXPECT_GT(c->y, lastY) << i;
        lastY = c->y;
    }
    for (int id = 0; id < 3; ++id) {
        BoxViewElement* card = menu->getBoxElement(BoxId(id));
        ASSERT_NE(card, nullptr) << id;
        EXPECT_EQ(column->getChild(id), card);
        EXPECT_EQ(card->buttonID, id);
        // A fresh installation: only the first box is open, the others show
        // the padlock with the price of the first unlock.
        EXPECT_EQ(card->isShownUnlocked(), id == 0) << id;
        EXPECT_EQ(card->getPadlock() != nullptr, id != 0) << id;
        if (id != 0) {
            EXPECT_EQ(card->getShownTarget(), 100);
        }
    }
    EXPECT_EQ(column->getChild(3), findNamed(column, "coming_soon"));
    // One scroll point per child of the column.
    EXPECT_EQ(menu->getScroller()->getTotalScrollPoints(), 4);
    EXPECT_FALSE(menu->getSettings()->isShown());
    shot("menu_640x960");
}

// The top bar at every shape of the surface (2:3, 9:16, about 9:19.5,
// 3:4): the coins keep their distances to the surface's top left corner,
// the three buttons theirs to its top right corner, the top of the list
// its distance to the top edge (the list centred); the list reaches down
// to the surface's bottom edge.
TEST_F(MenuViewTest, TheTopBarAndTheListFollowTheSurfaceEdgesAtEveryShape) {
    struct Shape {
        const char* name;
        int width, height;
    };
    enum Pin { TOP_LEFT, TOP_RIGHT, TOP };
    struct Placed {
        const char* what;
        Pin pin;
        float x0, y0, x1, y1;
    };
    std::vector<Placed> first;
    for (const Shape& shape : {Shape{"2:3", 640, 960}, {"9:16", 720, 1280}, {"9:19.5", 600, 1300},
                               {"3:4", 1536, 2048}}) {
        SCOPED_TRACE(shape.name);
        // The menu laid out for a surface of that shape (drawn on the
        // fixture's 2:3 surface: its places are logic units either way).
        ScreenSizeMgr::PHYSICAL_SCREEN = Vector{float(shape.width), float(shape.height)};
        ScreenSizeMgr::updateAspectRatio(AspectModeFit);
        const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
        // A new root and menu for each shape, freed as the fixture frees
        // its own.
        LAutoReleasePool::instance()->performAutorelease();
        if (root) root->release();
        root = nullptr;
        menu = nullptr;
        LAutoReleasePool::instance()->performAutorelease();
        ASSERT_NE(openMenu(), nullptr);
        std::vector<Placed> placed;
        auto place = [&](const char* what, Pin pin, BaseElement* e) {
            ASSERT_NE(e, nullptr) << what;
            const float dx = pin == TOP_LEFT ? o.x : pin == TOP_RIGHT ? -o.x : 0;
            placed.push_back({what, pin, e->drawX + dx, e->drawY + o.y, e->drawX + e->width + dx,
                              e->drawY + e->height + o.y});
        };
        place("the coins", TOP_LEFT, menu->getCoinsGroup());
        place("the achievements button", TOP_RIGHT, findLButton(menu, MenuView::BUTTON_ACHIEVEMENTS));
        place("the leaderboards button", TOP_RIGHT, findLButton(menu, MenuView::BUTTON_LEADERBOARDS));
        place("the settings button", TOP_RIGHT, findLButton(menu, MenuView::BUTTON_SETTINGS));
        place("the list's top", TOP, menu->getScroller());
        ScrollableContainer* list = menu->getScroller();
        EXPECT_NEAR(list->drawY + list->height, ScreenSizeMgr::SCREEN.y + o.y, 0.01f)
            << "the list ends above the surface's bottom edge";
        // The cards are drawn from the title's lower edge down (nothing of
        // them beside the title), faded over the band from there to the
        // list's top edge.
        Image* title = nullptr;
        for (int i = 0; i <= menu->children->lastIndex() && !title; ++i)
            if (auto* image = dynamic_cast<Image*>(menu->getChild(i)); image && image->getQuadId() == IMG_MENU_MAIN_title)
                title = image;
        BaseElement* fade = findNamed(menu, "listFade");
        ASSERT_TRUE(title && fade);
        const float titleBottom = title->drawY + title->height;
        EXPECT_NEAR(list->drawY - list->overhangTop, titleBottom, 0.01f)
            << "the cards are drawn from " << list->drawY - list->overhangTop << ", the title ends at " << titleBottom;
        EXPECT_NEAR(fade->drawY, titleBottom, 0.01f) << "the fade starts elsewhere than at the title's lower edge";
        EXPECT_NEAR(fade->drawY + fade->height, list->drawY, 0.01f) << "the fade ends off the list's top edge";
        EXPECT_GE(list->overhangTop, 40) << "no room under the title for the cards to dissolve";
        placed.back().y1 = placed.back().y0;
        if (first.empty()) {
            first = placed;
            continue;
        }
        ASSERT_EQ(placed.size(), first.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            const Placed& a = first[i];
            const Placed& b = placed[i];
            EXPECT_TRUE(std::fabs(a.x0 - b.x0) < 0.01f && std::fabs(a.y0 - b.y0) < 0.01f &&
                        std::fabs(a.x1 - b.x1) < 0.01f && std::fabs(a.y1 - b.y1) < 0.01f)
                << b.what << " at (" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1
                << ") from its corner of the surface, at 2:3 at (" << a.x0 << ", " << a.y0 << ")-(" << a.x1 << ", "
                << a.y1 << ")";
        }
    }
}

TEST_F(MenuViewTest, TheListCanRestAtItsEndAndItsPointsFollowTheColumn) {
    ASSERT_NE(openMenu(), nullptr);
    ScrollableContainer* list = menu->getScroller();
    VBox* column = menu->getBoxColumn();
    // Every point the list may snap to lies in its range, and the end of
    // the range is one of them (the points of the last cards lie past it).
    auto expectPointsInRangeUpToTheEnd = [&](const char* when) {
        SCOPED_TRACE(when);
        const float end = list->getMaxScroll().y;
        ASSERT_GT(end, 0);
        bool endIsAPoint = false;
        for (int i = 0; i < list->getTotalScrollPoints(); ++i) {
            const float at = -list->getScrollPoint(i).y;
            EXPECT_GE(at, 0) << i;
            EXPECT_LE(at, end) << i;
            endIsAPoint = endIsAPoint || at == end;
        }
        EXPECT_TRUE(endIsAPoint);
    };
    expectPointsInRangeUpToTheEnd("as made");
    // The column grows (the promotion's list comes): the points follow.
    BaseElement* more = BaseElement::create();
    more->setSize(Vector{column->width, 400});
    column->addChild(more);
    run(0.1f);
    EXPECT_EQ(list->getTotalScrollPoints(), column->childrenCount());
    expectPointsInRangeUpToTheEnd("grown");
    // A child goes (removed during the column's update): the points follow.
    more->markedForRemoval = true;
    run(0.1f);
    EXPECT_EQ(list->getTotalScrollPoints(), column->childrenCount());
    expectPointsInRangeUpToTheEnd("a child gone");
}

TEST_F(MenuViewTest, UnlockedBoxOpensItsGameAfterThePressAnimationWithTheMenuMusicStopped) {
    ASSERT_NE(openMenu(), nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(count(sound->played, RES_SND_MENU_MUSIC), 1);
    BoxViewElement* card = menu->getBoxElement(BOX_ID_FIRST);
    press(card);
    // The animation runs first: the menu holds the box and asks for nothing.
    EXPECT_TRUE(menu->isBoxHeld());
    EXPECT_TRUE(card->isPressing());
    EXPECT_TRUE(root->loads.empty());
    // A second press while it runs is not a second request.
    press(card);
    run(2.0f);
    ASSERT_EQ(root->loads.size(), 1u);
    EXPECT_EQ(root->loads[0].view, 2);
    EXPECT_EQ(root->loads[0].pack, 0);
    EXPECT_EQ(root->loads[0].level, 0);
    EXPECT_EQ(GameInfo::getCurrentBox(), boxes->getBoxWithId(0));
    EXPECT_EQ(GameInfo::getStartGameReason(), START_GAME_REASON_START);
    EXPECT_EQ(count(sound->stopped, RES_SND_MENU_MUSIC), 1);
}

TEST_F(MenuViewTest, WhileABoxIsHeldTheTopButtonsAndOtherBoxesDoNotReact) {
    boxes->getBoxWithId(1)->changeBoxStatus(BOX_STATUS_UNLOCKED);
    ASSERT_NE(openMenu(), nullptr);
    press(menu->getBoxElement(BOX_ID_FIRST));
    const int tapsBefore = taps();
    menu->onButtonPressed(MenuView::BUTTON_SETTINGS);
    menu->onButtonPressed(MenuView::BUTTON_ACHIEVEMENTS);
    EXPECT_FALSE(menu->getSettings()->isShown());
    EXPECT_EQ(root->signIns, 0);
    EXPECT_EQ(taps(), tapsBefore);
    // The other box's animation may end, but its game is not opened.
    menu->onBoxButtonPressed(BOX_ID_SECOND);
    EXPECT_TRUE(root->loads.empty());
    run(2.0f);
    ASSERT_EQ(root->loads.size(), 1u);
    EXPECT_EQ(root->loads[0].pack, 0);
}

TEST_F(MenuViewTest, CoinCountFollowsTheGameStateOnRefresh) {
    GameInfo::addTotalCoins(40);
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(menu->getShownCoins(), 40);
    BaseElement* group = menu->getCoinsGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->width, 0);
    GameInfo::addTotalCoins(1234);
    menu->refreshData();
    EXPECT_EQ(menu->getShownCoins(), 1274);
    // The old group is replaced, not stacked.
    int groups = 0;
    for (int i = 0; i < menu->childrenCount(); ++i)
        if (BaseElement* c = menu->getChild(i); c && c->name && c->name->asUtf8() == "coins") ++groups;
    EXPECT_EQ(groups, 1);
}

TEST_F(MenuViewTest, BackButtonShowsOneExitPopupWhoseButtonsQuitOrStay) {
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_TRUE(root->processButtonDown(BASE_BUTTON_BACK));
    run(0.7f);
    BaseElement* popup = findNamed(menu, "exitPopup");
    ASSERT_NE(popup, nullptr);
    shot("menu_exit_popup_640x960");
    // Stay closes it.
    press(findLButton(popup, MenuView::BUTTON_STAY));
    run(0.7f);
    EXPECT_EQ(findNamed(menu, "exitPopup"), nullptr);
    EXPECT_EQ(root->quits, 0);
    // Back again, then quit: the preferences are on disk and the root is
    // asked to end the program.
    GameInfo::addTotalCoins(77);
    root->processButtonDown(BASE_BUTTON_BACK);
    run(0.7f);
    popup = findNamed(menu, "exitPopup");
    ASSERT_NE(popup, nullptr);
    press(findLButton(popup, MenuView::BUTTON_QUIT));
    EXPECT_EQ(root->quits, 1);
    prefs->release();
    LNative::PreferencesStore::instance().reset();
    prefs = LTPreferences::alloc();
    prefs->init();
    EXPECT_EQ(GameInfo::getTotalCoins(), 77);
}

TEST_F(MenuViewTest, BackButtonWithAPopupOpenClosesThePopupFirst) {
    ASSERT_NE(openMenu(), nullptr);
    root->processButtonDown(BASE_BUTTON_BACK);
    run(0.7f);
    ASSERT_NE(findNamed(menu, "exitPopup"), nullptr);
    root->processButtonDown(BASE_BUTTON_BACK);
    run(0.7f);
    EXPECT_EQ(findNamed(menu, "exitPopup"), nullptr);
    EXPECT_EQ(root->quits, 0);
}

}  // namespace
}  // namespace menutest
