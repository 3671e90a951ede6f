// The menu's leaderboards view in the program: a box without a score shows
// a dash for its best and today's record, never a 0; a game of box 1
// played through the game screen to its result gives box 1 its best and
// today's record while the other boxes keep their dashes.
#include <string>
#include <vector>

#include "ProgramSupport.h"
#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameScene.h"
#include "classes/game/views/GameView.h"
#include "classes/game/views/PauseScreen.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/LeaderboardManager.h"
#include "classes/menu/MenuView.h"
#include "common/support/ButtonSearch.h"
#include "core/ApplicationFacade.h"
#include "gfx/ScreenSizeMgr.h"
#include "math/Matrix3x3.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/text/Text.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/Popup.h"
#include "visual/widgets/ScrollableContainer.h"

using programtest::ProgramTest;

namespace {

struct ShownRow {
    std::vector<std::string> texts;  // in drawing order: name, today's record, best
};

class LeaderboardsViewTest : public ProgramTest {
protected:
    // Touches the middle of the element as drawn, through the transforms
    // of its ancestors, as a finger on the window does.
    void tap(BaseElement* e) {
        ASSERT_NE(e, nullptr);
        Matrix3x3 m = Matrix3x3::identity();
        std::vector<BaseElement*> chain;
        for (BaseElement* a = e->parent; a; a = a->parent) chain.insert(chain.begin(), a);
        for (BaseElement* a : chain)
            if (a->hasTransform() && a->passTransformationsToChildren) m = a->localMatrix() * m;
        if (e->hasTransform()) m = e->localMatrix() * m;
        const Vector c = m.transformPoint(Vector{e->drawX + e->width / 2, e->drawY + e->height / 2});
        const float scale = float(shell->surfaceWidth()) / ScreenSizeMgr::SCREEN.x;
        const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
        auto& facade = *LF::ApplicationFacade::activeFacade_;
        facade.onTouchBegan(0, (c.x + o.x) * scale, (c.y + o.y) * scale);
        frame();
        facade.onTouchEnded(0, (c.x + o.x) * scale, (c.y + o.y) * scale);
        frame();
    }

    MenuView* menu() const { return root()->getMenuView(); }
    GameView* game() const { return root()->getGameView(); }

    // The rows of the leaderboards view as the menu shows it, the view
    // closed again by its close button.
    std::vector<ShownRow> leaderboards() {
        std::vector<ShownRow> rows;
        menu()->showServiceView(0);
        BaseElement* view = nullptr;
        EXPECT_TRUE(runUntil(
            [&] {
                view = menu()->getChildWithName(LString::createWithAscii("leaderboardsView"));
                return view && !static_cast<Popup*>(view)->isBlocked();
            },
            300));
        if (!view) return rows;
        auto* list = dynamic_cast<ScrollableContainer*>(view->getChildWithName(LString::createWithAscii("list")));
        BaseElement* column = list ? list->getContainer() : nullptr;
        for (int i = 0; column && i <= column->children->lastIndex(); ++i) {
            BaseElement* row = column->getChild(i);
            ShownRow shown;
            for (int j = 0; row && j <= row->children->lastIndex(); ++j)
                if (auto* t = dynamic_cast<Text*>(row->getChild(j)); t && t->string)
                    shown.texts.push_back(t->string->asUtf8());
            rows.push_back(shown);
        }
        tap(gametest::findButtonWithId<LButton>(view, Popup::kCloseButtonID));
        EXPECT_TRUE(runUntil(
            [&] { return !menu()->getChildWithName(LString::createWithAscii("leaderboardsView")); }, 300));
        return rows;
    }

    // A bubble on the field that holds the character, or one that does not.
    Bubble* bubble(bool withCharacter) {
        GameScene* scene = game()->getScene();
        WYVBaseElement* layer = scene ? scene->getBubbleLayer() : nullptr;
        for (int i = 0; layer && layer->children && i <= layer->children->lastIndex(); ++i) {
            auto* b = dynamic_cast<Bubble*>(layer->getChild(i));
            if (!b) continue;
            const float y = b->drawY + b->height / 2;
            if ((b->getContent() == scene->getCharacter()) == withCharacter && y > 200 && y < 850) return b;
        }
        return nullptr;
    }

    // Plays box 1 from the menu: pops other bubbles for some seconds (what
    // they carry falls onto the character), then the character's bubble
    // until the run is lost; back to the menu from the result screen.
    void playBoxOne() {
        tap(menu()->getBoxElement(BOX_ID_FIRST));
        ASSERT_TRUE(
            runUntil([&] { return root()->activeViewId() == RootView::VIEW_GAME && !root()->transitionInProgress(); }))
            << "box 1 did not start";
        int frames = 0;
        for (int i = 0; i < 60 * 150 && !game()->getActiveView(); ++i) {
            if (game()->getPauseScreen()->isShown()) {
                LF::ApplicationFacade::activeFacade_->onHardwareBackButtonPressed();
                frame();
                continue;
            }
            const bool late = frames > 10 * 60;
            Bubble* target = bubble(late);
            if (target && (late || i % 25 == 0)) {
                tap(target);
                frames += 2;
            } else {
                frame();
                ++frames;
            }
        }
        ASSERT_TRUE(runUntil([&] { return game()->getActiveView() == game()->getResultScreen(); }, 60 * 40))
            << "the run did not end in the result screen";
        // The back button leaves the result screen for the menu (pressed
        // again while the screen is still coming in).
        int waited = 0;
        ASSERT_TRUE(runUntil(
            [&] {
                if (root()->activeViewId() == RootView::VIEW_MENU && !root()->transitionInProgress()) return true;
                // (The game screen is let go on the way.)
                if (game() && game()->getActiveView() == game()->getResultScreen() && ++waited % 30 == 0)
                    LF::ApplicationFacade::activeFacade_->onHardwareBackButtonPressed();
                return false;
            },
            60 * 40))
            << "the result screen did not lead back to the menu";
    }
};

TEST_F(LeaderboardsViewTest, BoxesWithoutAScoreShowADashAndAGameOfBoxOneGivesItsBest) {
    ASSERT_TRUE(runUntilMenu());
    // A new player: no box has a score.
    std::vector<ShownRow> rows = leaderboards();
    ASSERT_EQ(rows.size(), 3u);
    for (const ShownRow& row : rows) {
        ASSERT_EQ(row.texts.size(), 3u);
        EXPECT_EQ(row.texts[1], "Today: -") << row.texts[0];
        EXPECT_EQ(row.texts[2], "Best: -") << row.texts[0];
    }

    ASSERT_NO_FATAL_FAILURE(playBoxOne());
    const int best = GameInfo::getLevelRecord(0);
    ASSERT_EQ(LeaderboardManager::instance().getDailyRecordDayForPack(0), GameInfo::getCurrentDayOfYear());
    const int today = LeaderboardManager::instance().getDailyRecordForPack(0);
    rows = leaderboards();
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].texts.size(), 3u);
    EXPECT_EQ(rows[0].texts[1], "Today: " + std::to_string(today));
    EXPECT_EQ(rows[0].texts[2], "Best: " + std::to_string(best));
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].texts.size(), 3u);
        EXPECT_EQ(rows[i].texts[1], "Today: -") << rows[i].texts[0];
        EXPECT_EQ(rows[i].texts[2], "Best: -") << rows[i].texts[0];
    }
}

}  // namespace
