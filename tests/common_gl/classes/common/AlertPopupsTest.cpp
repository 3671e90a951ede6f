// System alerts drawn with the game's popup: a popup per alert with one
// button per alert button; a pressed button answers the alert, and an
// alert answered from the keyboard closes its popup.

#include <gtest/gtest.h>

#include "ScreenWorld.h"
#include "classes/common/AlertPopups.h"
#include "classes/common/LTPopup.h"
#include "native/AlertPresenter.h"
#include "visual/widgets/LButton.h"

namespace {

struct Answers : SystemPopupDelegate {
    std::vector<bool> got;
    void onPopupAnswered(bool ok) override { got.push_back(ok); }
};

class AlertPopupsTest : public screentest::ScreenWorldTest {
protected:
    void TearDown() override {
        AlertPresenter::hideAllAlerts();
        AlertPopups::instance().update(nullptr);
        AlertPopups::instance().reset();
        AlertPresenter::deliverPendingAnswers();
        ScreenWorldTest::TearDown();
    }
    std::vector<LButton*> buttonsOf(LTPopup* p) {
        std::vector<LButton*> out;
        for (int i = 0; i < p->childrenCount(); ++i)
            if (auto* b = dynamic_cast<LButton*>(p->getChild(i))) out.push_back(b);
        return out;
    }
    AlertPresenter* alert() {
        AlertPresenter* a = new AlertPresenter;
        a->autorelease();
        return a;
    }
};

TEST_F(AlertPopupsTest, ButtonsOfThePopupAnswerTheAlert) {
    struct Case {
        const char* name;
        bool twoButtons;
        int press;
        bool ok;
    };
    for (const Case& c : {Case{"message: OK", false, 0, false}, Case{"question: cancel", true, 0, false},
                          Case{"question: OK", true, 1, true}}) {
        SCOPED_TRACE(c.name);
        Answers answers;
        AlertPresenter* a = alert();
        if (c.twoButtons)
            a->showOKCancelWithTitle(LString::createWithAscii("Sure"), LString::createWithAscii("Really"),
                                     LString::createWithAscii("Yes"), LString::createWithAscii("No"), &answers);
        else
            a->showPopupWithTitle(LString::createWithAscii("Note"), LString::createWithAscii("Done"), &answers);
        AlertPopups::instance().update(root());
        LTPopup* p = AlertPopups::instance().popupFor(a);
        ASSERT_NE(p, nullptr);
        // Held here so that its parent can still be read once it has closed.
        p->retain();
        EXPECT_EQ(p->parent, root());
        std::vector<LButton*> buttons = buttonsOf(p);
        ASSERT_EQ(buttons.size(), c.twoButtons ? 2u : 1u);
        root()->update(0.7f);
        frame(root());
        LButton* b = buttons[size_t(c.press)];
        // Scaling keeps the centre in place.
        const Vector centre{b->drawX + b->width / 2, b->drawY + b->height / 2};
        ASSERT_TRUE(tap(root(), centre.x, centre.y));
        EXPECT_EQ(AlertPresenter::shownCount(), 0);
        EXPECT_EQ(AlertPresenter::deliverPendingAnswers(), 1);
        EXPECT_EQ(answers.got, std::vector<bool>{c.ok});
        AlertPopups::instance().update(root());
        EXPECT_EQ(AlertPopups::instance().popupFor(a), nullptr);
        root()->update(0.4f);
        root()->update(0.0f);
        EXPECT_EQ(p->parent, nullptr) << "the popup closed";
        p->release();
    }
}

TEST_F(AlertPopupsTest, AlertAnsweredFromTheKeyboardClosesItsPopup) {
    Answers answers;
    AlertPresenter* a = alert();
    a->showPopupWithTitle(LString::createWithAscii("Note"), LString::createWithAscii("Done"), &answers);
    AlertPopups::instance().update(root());
    LTPopup* p = AlertPopups::instance().popupFor(a);
    ASSERT_NE(p, nullptr);
    p->retain();  // read again after it has closed
    ASSERT_TRUE(a->pressButton(0));  // what the shell does for Return or Escape
    AlertPresenter::deliverPendingAnswers();
    AlertPopups::instance().update(root());
    root()->update(0.4f);
    root()->update(0.0f);
    EXPECT_EQ(p->parent, nullptr);
    p->release();
    // A second alert gets its own popup.
    AlertPresenter* b = alert();
    b->showPopupWithTitle(LString::createWithAscii("Again"), nullptr, &answers);
    AlertPopups::instance().update(root());
    EXPECT_NE(AlertPopups::instance().popupFor(b), nullptr);
}

}  // namespace
