// The game service's views drawn by the menu (achievements with their
// progress, each box's records) and the two cloud-progress popups.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "MenuWorld.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/LeaderboardManager.h"
#include "classes/helpers/WYVCloudAccessor.h"
#include "classes/helpers/WyvAchievements.h"
#include "classes/menu/ServiceViews.h"
#include "helpers/achievements/Achievement.h"
#include "helpers/cloud/CloudStorage.h"
#include "helpers/gamecenter/GameCenter.h"
#include "helpers/gamecenter/SocialGamingNetwork.h"
#include "helpers/gamecenter/linux/LocalGameService.h"
#include "gfx/ScreenSizeMgr.h"
#include "native/MainQueue.h"
#include "res_gen/Resources.h"
#include "visual/images/Image.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/widgets/ScrollableContainer.h"

namespace menutest {
namespace {

class ServiceViewsTest : public MenuWorldTest {
protected:
    void SetUp() override {
        MenuWorldTest::SetUp();
        unsetenv("LF_GAME_SERVICE_PLAYER");
        GameCenter::resetForTesting(nullptr);
        WyvAchievements::createAll();
    }
    void TearDown() override {
        GameCenter::resetForTesting(nullptr);
        unsetenv("LF_GAME_SERVICE_PLAYER");
        MenuWorldTest::TearDown();
    }
    LServices::LocalGameService* signIn() {
        setenv("LF_GAME_SERVICE_PLAYER", "alice", 1);
        auto client = std::make_unique<LServices::LocalGameService>();
        LServices::LocalGameService* raw = client.get();
        GameCenter::resetForTesting(std::move(client));
        GameCenter::instance();
        for (int i = 0; i < 100 && LNative::MainQueue::pending() > 0; ++i) LNative::MainQueue::drain();
        return raw;
    }
    // The rows of a shown list view.
    static int rowCount(BaseElement* view) {
        auto* list = dynamic_cast<ScrollableContainer*>(findNamed(view, "list"));
        if (!list) return -1;
        auto* column = dynamic_cast<VBox*>(list->getContainer());
        return column ? column->childrenCount() : -1;
    }
};

TEST_F(ServiceViewsTest, TopButtonsShowTheServiceViewsWhenSignedInElseAskForSignIn) {
    struct Case {
        bool signedIn;
        int button;
        const char* view;
        int rows;
    };
    const Case cases[] = {
        {true, MenuView::BUTTON_ACHIEVEMENTS, "achievementsView", 18},
        {true, MenuView::BUTTON_LEADERBOARDS, "leaderboardsView", 3},
        {false, MenuView::BUTTON_ACHIEVEMENTS, nullptr, 0},
        {false, MenuView::BUTTON_LEADERBOARDS, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signedIn) + " " + std::to_string(c.button));
        TearDown();
        SetUp();
        LServices::LocalGameService* service = c.signedIn ? signIn() : nullptr;
        ASSERT_NE(openMenu(), nullptr);
        press(findLButton(menu, c.button));
        run(0.8f);
        BaseElement* achievements = findNamed(menu, "achievementsView");
        BaseElement* boards = findNamed(menu, "leaderboardsView");
        if (c.view) {
            BaseElement* view = findNamed(menu, c.view);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(rowCount(view), c.rows);
            EXPECT_EQ(root->signIns, 0);
            // The service heard the request too.
            EXPECT_EQ(service->calls().back(), std::string("present ") + (c.button == MenuView::BUTTON_ACHIEVEMENTS ? "1" : "0"));
            shot(std::string(c.view) + "_640x960");
            // The close button takes the view away.
            press(findLButton(view, Popup::kCloseButtonID));
            run(0.8f);
            EXPECT_EQ(findNamed(menu, c.view), nullptr);
        } else {
            EXPECT_EQ(achievements, nullptr);
            EXPECT_EQ(boards, nullptr);
            EXPECT_EQ(root->signIns, 1);
        }
    }
}

TEST_F(ServiceViewsTest, AchievementRowsShowTitlesTargetsAndStoredProgress) {
    acBubble2->increment(2500);
    acScorer1->achieve();
    const std::vector<ServiceViews::Row> rows = ServiceViews::achievementRows();
    ASSERT_EQ(rows.size(), 18u);
    struct Case {
        size_t row;
        const char* title;
        const char* detail;
        const char* value;
    };
    const Case cases[] = {
        {0, "Novice Floater", "Play 20 games.", "0%"},
        {4, "Bubble Crasher", "Pop 5000 bubbles.", "50%"},
        {12, "Low Scorer", "Score 100 points in one game.", "100%"},
        {17, "Mountain of Candies", "Collect 10000 candies.", "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(rows[c.row].title, c.title);
        if (c.detail) {
            EXPECT_EQ(rows[c.row].detail, c.detail);
        }
        EXPECT_EQ(rows[c.row].value, c.value);
    }
    EXPECT_DOUBLE_EQ(rows[4].progress, 0.5);
}

TEST_F(ServiceViewsTest, LeaderboardRowsShowEachBoxsBestAndTodaysRecordOrADashWithoutAScore) {
    // What box 1 has stored; boxes 2 and 3 stay unplayed in every case.
    enum When { NEVER, TODAY, YESTERDAY };
    struct Case {
        const char* name;
        int best;   // the stored best, 0 for none
        int daily;  // the daily record stored...
        When day;   // ...with this day
        const char* detail;
        const char* value;
    };
    const Case cases[] = {
        {"never played", 0, 0, NEVER, "Today: -", "Best: -"},
        {"played today", 420, 120, TODAY, "Today: 120", "Best: 420"},
        {"played yesterday", 300, 300, YESTERDAY, "Today: -", "Best: 300"},
        // A game that scores nothing stores no best but is a score.
        {"0 points today", 0, 0, TODAY, "Today: 0", "Best: 0"},
        {"0 points yesterday", 0, 0, YESTERDAY, "Today: -", "Best: 0"},
        // A best without a daily record (from a copy of the progress).
        {"a best only", 75, 0, NEVER, "Today: -", "Best: 75"},
    };
    const char* names[] = {"Sugar Meadow", "Frosty Lagoon", "Berry Castle"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.best) GameInfo::setLevelRecord(0, c.best);
        if (c.day == TODAY) {
            // As the result screen reports an ended game.
            LeaderboardManager::instance().reportScoreForPack(c.daily, 0);
        } else if (c.day == YESTERDAY) {
            prefs->setIntForKey(c.daily, LString::createWithAscii("PREFS_PACK_0_DAILY_RECORD"), false);
            prefs->setIntForKey(GameInfo::getCurrentDayOfYear() - 1,
                                LString::createWithAscii("PREFS_PACK_0_DAILY_RECORD_DAY"), false);
        }
        const std::vector<ServiceViews::Row> rows = ServiceViews::leaderboardRows(boxes);
        ASSERT_EQ(rows.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].title, names[i]);
            EXPECT_EQ(rows[i].detail, i == 0 ? c.detail : "Today: -");
            EXPECT_EQ(rows[i].value, i == 0 ? c.value : "Best: -");
        }
    }
}

TEST_F(ServiceViewsTest, AListViewIsAsHighAsItsRowsUpToMostOfTheScreenAndScrollsTheRest) {
    signIn();
    ASSERT_NE(openMenu(), nullptr);
    struct Case {
        int state;  // the menu's service view: 0 leaderboards, 1 achievements
        const char* view;
        bool scrolls;
    };
    float heights[2] = {0, 0};
    for (const Case& c : {Case{0, "leaderboardsView", false}, Case{1, "achievementsView", true}}) {
        SCOPED_TRACE(c.view);
        menu->showServiceView(c.state);
        run(0.8f);
        frame();
        auto* view = dynamic_cast<Popup*>(findNamed(menu, c.view));
        ASSERT_NE(view, nullptr);
        auto* list = dynamic_cast<ScrollableContainer*>(findNamed(view, "list"));
        ASSERT_NE(list, nullptr);
        BaseElement* column = list->getContainer();
        ASSERT_NE(column, nullptr);
        const float rowHeight = column->getChild(0)->height;
        EXPECT_EQ(column->height > list->height + 1, c.scrolls);
        if (!c.scrolls) {
            EXPECT_NEAR(list->height, column->height, 1.0f);
        }
        // Under the list: the frame's bottom piece, less than a row.
        EXPECT_LT(view->height - (list->drawY - view->drawY + list->height), rowHeight);
        // The title above the list, below the frame's band (the top of the
        // top piece's face).
        BaseElement* title = findNamed(view, "title");
        ASSERT_NE(title, nullptr);
        const float band = getRelativeQuadOffset(IMG_COMMON_POPUP_top, IMG_COMMON_POPUP_face).y;
        ASSERT_GT(band, 0);
        EXPECT_GE(title->drawY + title->height * (1 - title->scaleY) / 2, view->drawY + band);
        EXPECT_LE(title->drawY + title->height * (1 + title->scaleY) / 2, list->drawY);
        EXPECT_LE(view->height, ScreenSizeMgr::SCREEN.y * 0.75f);
        heights[c.state] = view->height;
        press(findLButton(view, Popup::kCloseButtonID));
        run(0.8f);
    }
    // Three rows take less than the eighteen achievements.
    EXPECT_LT(heights[0], heights[1]);
}

TEST_F(ServiceViewsTest, RowsDissolveIntoThePanelUnderTheTitleAndBelowTheListInsteadOfBeingCut) {
    signIn();
    ASSERT_NE(openMenu(), nullptr);
    menu->showServiceView(1);
    run(0.8f);
    auto* view = dynamic_cast<Popup*>(findNamed(menu, "achievementsView"));
    ASSERT_NE(view, nullptr);
    auto* list = dynamic_cast<ScrollableContainer*>(findNamed(view, "list"));
    BaseElement* title = findNamed(view, "title");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(title, nullptr);
    BaseElement* column = list->getContainer();
    ASSERT_NE(column, nullptr);
    ASSERT_GT(column->height, list->height) << "the list does not scroll";
    const float rowHeight = column->getChild(0)->height;
    // Each row's progress track: a bar at its right, 16 above its bottom.
    const float x = list->drawX + list->width - 24;
    const float trackInRow = rowHeight - 21;
    // Scrolls the list so that the track of row i lies at the height y.
    auto trackAt = [&](int i, float y) {
        const float scroll = column->getChild(i)->y + trackInRow - (y - list->drawY);
        ASSERT_GE(scroll, 0);
        ASSERT_LE(scroll, column->height - list->height);
        list->setScroll(Vector{0, scroll});
        frame();
    };
    auto near = [](lftest::Rgba a, lftest::Rgba b, int tolerance) {
        return std::abs(int(a.r) - int(b.r)) <= tolerance && std::abs(int(a.g) - int(b.g)) <= tolerance &&
               std::abs(int(a.b) - int(b.b)) <= tolerance;
    };
    frame();
    // The panel's face there, between two rows' tracks; a track inside
    // the list.
    const lftest::Rgba face = pixelAtLogic(x, list->drawY + rowHeight - 2);
    ASSERT_NO_FATAL_FAILURE(trackAt(3, list->drawY + list->height / 2));
    const lftest::Rgba track = pixelAtLogic(x, list->drawY + list->height / 2);
    ASSERT_FALSE(near(face, track, 12)) << "a track cannot be told from the panel";

    // Under the title (the band from its lower edge down to the list's
    // top): full panel at the title's lower edge, the track at full
    // strength at the list's top edge, something between in the band.
    // Above the title's lower edge, beside and under its letters, nothing
    // of the rows is drawn.
    const float titleBottom = title->drawY + title->height / 2 + title->height * title->scaleY / 2;
    const float overhang = list->drawY - titleBottom;
    ASSERT_GT(overhang, 8) << "no room under the title for the rows to dissolve";
    for (float above : {2.0f, 12.0f}) {
        ASSERT_NO_FATAL_FAILURE(trackAt(0, titleBottom - above));
        EXPECT_TRUE(near(pixelAtLogic(x, titleBottom - above), face, 2))
            << "a row shows " << above << " units above the title's lower edge";
    }
    ASSERT_NO_FATAL_FAILURE(trackAt(0, titleBottom + 1));
    EXPECT_TRUE(near(pixelAtLogic(x, titleBottom + 1), face, 4)) << "a row is drawn at full strength under the title";
    ASSERT_NO_FATAL_FAILURE(trackAt(0, list->drawY + 1));
    EXPECT_TRUE(near(pixelAtLogic(x, list->drawY + 1), track, 4)) << "the list's top edge is faded";
    ASSERT_NO_FATAL_FAILURE(trackAt(0, titleBottom + overhang / 2));
    const lftest::Rgba between = pixelAtLogic(x, titleBottom + overhang / 2);
    EXPECT_FALSE(near(between, face, 2) || near(between, track, 2)) << "the row is cut, not faded, under the title";

    // Below the list, in the band over the panel's bottom piece: the track
    // at full strength at the list's bottom edge, the panel at the band's
    // bottom.
    const float listBottom = list->drawY + list->height;
    const float bandBottom = view->drawY + view->height - getQuadSize(IMG_COMMON_POPUP_bottom).y * 0.5f;
    ASSERT_GT(bandBottom - listBottom, 8) << "no room under the list for the rows to dissolve";
    const int last = column->childrenCount() - 1;
    ASSERT_NO_FATAL_FAILURE(trackAt(last - 1, listBottom - 1));
    EXPECT_TRUE(near(pixelAtLogic(x, listBottom - 1), track, 4)) << "the list's bottom edge is faded";
    ASSERT_NO_FATAL_FAILURE(trackAt(last - 1, bandBottom - 1));
    EXPECT_TRUE(near(pixelAtLogic(x, bandBottom - 1), face, 4)) << "a row is cut at the bottom of the list";
}

TEST_F(ServiceViewsTest, CloudQuestionOnTheMenuAndItsAnswers) {
    struct Case {
        int button;  // 0 close, 1 OK
        bool cloudOn;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.button);
        TearDown();
        SetUp();
        // A cloud copy with more coins than here.
        WYVCloudAccessor* accessor = WYVCloudAccessor::create();
        accessor->setBoxManagerSource([this] { return boxes; });
        CloudAccessor::setup(accessor, true);
        LDictionary* cloud = LDictionary::dictionary();
        cloud->setObjectforKey(LNumber::numberWithInt(500), LString::createWithAscii("PREFS_TOTAL_COINS"));
        CloudStorage::saveProgressInCloud(cloud);
        prefs->setBooleanForKey(true, PREFS_CLOUD_NOTIFICATION, true);
        ASSERT_NE(openMenu(), nullptr);
        run(0.8f);
        BaseElement* question = findNamed(menu, "cloudQuestion");
        ASSERT_NE(question, nullptr);
        shot("cloud_question_640x960");
        press(findLButton(question, c.button));
        run(0.8f);
        EXPECT_EQ(findNamed(menu, "cloudQuestion"), nullptr);
        EXPECT_EQ(prefs->getBooleanForKey(PREFS_CLOUD_STORAGE_ON), c.cloudOn);
        // Taken up, the cloud copy's coins arrive and the menu shows them.
        EXPECT_EQ(GameInfo::getTotalCoins(), c.cloudOn ? 500 : 0);
        EXPECT_EQ(menu->getShownCoins(), c.cloudOn ? 500 : 0);
    }
}

}  // namespace
}  // namespace menutest
