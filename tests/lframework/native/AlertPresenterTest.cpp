/*
 * Tests AlertPresenter, whose static methods keep a list of shown alerts, together with the popup
 * entry point of ApplicationFunctionality. Showing an alert adds the presenter to that list with a
 * retain of its own. Pressing a button or Return takes it off the list and queues the answer. Only
 * deliverPendingAnswers hands queued answers to the SystemPopupDelegate, on the calling thread and
 * in press order. RecordingDelegate logs each callback with the thread it ran on, so tests can
 * check both order and thread. TearDown hides what is still shown and drains the queue before
 * running the autorelease pool, so no alert or answer reaches the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "native/AlertPresenter.h"
#include "native/ApplicationFunctionality.h"

namespace {

LString* S(const char* s) { return LString::createWithUtf8(s); }

// Records every callback in events and its calling thread in threads, at matching indexes; a text
// answer is logged as "text:" plus its UTF-8, or "<null>" when the text is null.
struct RecordingDelegate : SystemPopupDelegate {
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    // Value onPopupTextCheck returns; the custom-check test flips it to refuse and then accept a
    // change.
    bool customAnswer = true;
    // Counts onPopupTextCheck calls, so a test can tell that the custom check really ran.
    int checks = 0;
    void onPopupTextEntered(LString* text) override {
        events.push_back("text:" + (text ? text->asUtf8() : std::string("<null>")));
        threads.push_back(std::this_thread::get_id());
    }
    void onPopupAnswered(bool ok) override {
        events.push_back(ok ? "ok" : "cancel");
        threads.push_back(std::this_thread::get_id());
    }
    bool onPopupTextCheck(LString*, LString*, int, int) override {
        ++checks;
        return customAnswer;
    }
};

class AlertTest : public ::testing::Test {
protected:
    // Order matters: hiding empties the shown list, draining drops answers a test queued but never
    // delivered, and the autorelease pool runs last, after the list has let go of its presenters.
    void TearDown() override {
        AlertPresenter::hideAllAlerts();
        AlertPresenter::deliverPendingAnswers();
        LAutoReleasePool::instance()->performAutorelease();
    }
    // Presenters are autoreleased here, so while one is on the screen the shown list's retain is
    // what keeps it alive.
    AlertPresenter* make() { return LAutorelease(new AlertPresenter); }
};

// Collects the button captions in the index order that pressButton uses.
std::vector<std::string> captions(AlertPresenter* p) {
    std::vector<std::string> out;
    for (LString* b : *p->buttons()) out.push_back(b->asUtf8());
    return out;
}

TEST_F(AlertTest, PopupIsQueuedForTheWindowAndAnsweredWithoutADelegate) {
    LNative::ApplicationFunctionality::showPopup(S("No browser"), S("Could not open the page"));
    LAutoReleasePool::instance()->performAutorelease();  // the list keeps it alive
    ASSERT_EQ(AlertPresenter::shownCount(), 1);
    AlertPresenter* p = AlertPresenter::shownAlertAt(0);
    EXPECT_EQ(p->kind(), AlertPresenter::KIND_MESSAGE);
    EXPECT_EQ(p->title()->asUtf8(), "No browser");
    EXPECT_EQ(p->message()->asUtf8(), "Could not open the page");
    EXPECT_EQ(captions(p), (std::vector<std::string>{"OK"}));
    EXPECT_FALSE(p->pressButton(1));  // no such button
    EXPECT_TRUE(p->pressButton(0));
    EXPECT_EQ(AlertPresenter::shownCount(), 0);
    // The press queued one answer; the drain counts it even with no delegate, and the list stays
    // empty, so shownAlertAt past its end gives nullptr.
    EXPECT_EQ(AlertPresenter::deliverPendingAnswers(), 1);
    EXPECT_EQ(AlertPresenter::shownAlertAt(0), nullptr);
}

TEST_F(AlertTest, AnswersReachTheDelegateOnlyFromTheMainThreadDrainInPressOrder) {
    RecordingDelegate d;
    AlertPresenter* a = make();
    AlertPresenter* b = make();
    a->showOKCancelWithTitle(S("Buy?"), S("One box"), S("Yes"), S("No"), &d);
    b->showOKCancelWithTitle(S("Sure?"), S(""), S("Yes"), S("No"), &d);
    // The cancel caption comes first, so index 0 answers cancel and index 1 answers ok, as the
    // presses below rely on.
    EXPECT_EQ(captions(a), (std::vector<std::string>{"No", "Yes"}));
    ASSERT_EQ(AlertPresenter::shownCount(), 2);

    // Pressed from another thread (as a window toolkit might): nobody is
    // told until the main thread drains.
    std::thread presser([&] {
        // b is pressed before a, so the queue holds b's ok, then a's cancel.
        EXPECT_TRUE(b->pressButton(1));
        EXPECT_TRUE(a->pressButton(0));
    });
    presser.join();
    EXPECT_FALSE(a->pressButton(1));  // already answered
    EXPECT_TRUE(d.events.empty());
    EXPECT_EQ(AlertPresenter::shownCount(), 0);

    // Both answers arrive in press order, b's "ok" before a's "cancel", and each callback runs on
    // this thread, not on the presser's.
    EXPECT_EQ(AlertPresenter::deliverPendingAnswers(), 2);
    EXPECT_EQ(d.events, (std::vector<std::string>{"ok", "cancel"}));
    for (auto id : d.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(AlertPresenter::deliverPendingAnswers(), 0);  // told once
}

TEST_F(AlertTest, TextChangeRules) {
    RecordingDelegate d;
    AlertPresenter* p = make();
    p->showTextInputWithTitle(S("Name"), S("Your name"), S("player"), &d);
    EXPECT_EQ(p->hint()->asUtf8(), "player");
    p->setAllowedCharacters(S("0123456789"));
    p->setMaxLength(4);
    // Each digit is inserted at the current end, so the text grows to "1234", exactly the max
    // length.
    for (const char* digit : {"1", "2", "3", "4"}) EXPECT_TRUE(p->changeText(p->text()->length(), 0, S(digit)));
    EXPECT_FALSE(p->changeText(4, 0, S("5")));  // a fifth character
    EXPECT_EQ(p->text()->asUtf8(), "1234");
    EXPECT_TRUE(p->changeText(3, 1, S("")));  // deleting is a change of nothing
    EXPECT_EQ(p->text()->asUtf8(), "123");
    EXPECT_FALSE(p->changeText(3, 0, S("x")));  // no allowed character in it
    EXPECT_FALSE(p->changeText(0, 0, S("x9")));  // 3 + 2 characters: too long
    // Deletes "23" from "123" and leaves "1", so the two-character insert below fits: 1 + 2 = 3,
    // within 4.
    EXPECT_TRUE(p->changeText(1, 2, S("")));
    EXPECT_TRUE(p->changeText(0, 0, S("x9")));  // one allowed character is enough
    EXPECT_EQ(p->text()->asUtf8(), "x91");

    AlertPresenter* free = make();
    free->showTextInputWithTitle(S("Free"), S(""), &d);
    free->setMaxLength(2);  // no allowed set: the length rule does not apply
    EXPECT_TRUE(free->changeText(0, 0, S("anything at all")));
    EXPECT_TRUE(free->changeText(100, 100, S("!")));  // range clamped to the end
    EXPECT_EQ(free->text()->asUtf8(), "anything at all!");

    AlertPresenter* custom = make();
    custom->showTextInputWithTitle(S("Custom"), S(""), &d);
    // With the custom check on, the delegate alone decides: "a" is refused though it is allowed,
    // and "zzz" is accepted though none of it is.
    custom->setUseCustomCheck(true);
    custom->setAllowedCharacters(S("a"));
    d.customAnswer = false;
    EXPECT_FALSE(custom->changeText(0, 0, S("a")));
    d.customAnswer = true;
    EXPECT_TRUE(custom->changeText(0, 0, S("zzz")));
    // One delegate check for each changeText call.
    EXPECT_EQ(d.checks, 2);
}

TEST_F(AlertTest, ReturnAnswersTextInputWithTheFieldText) {
    RecordingDelegate d;
    AlertPresenter* p = make();
    p->showTextInputWithTitle(S("Name"), S(""), &d);
    // The text is given as raw UTF-8 bytes and must come back byte for byte in the answer.
    ASSERT_TRUE(p->changeText(0, 0, S("\xC3\xA9mile")));
    // Return on a text input queues the field text as the answer instead of an ok or a cancel.
    EXPECT_TRUE(p->pressReturn());
    AlertPresenter::deliverPendingAnswers();
    EXPECT_EQ(d.events, (std::vector<std::string>{"text:\xC3\xA9mile"}));

    // On an OK/cancel alert Return is the OK button.
    AlertPresenter* q = make();
    q->showOKCancelWithTitle(S("Quit?"), S(""), S("Yes"), S("No"), &d);
    EXPECT_TRUE(q->pressReturn());
    AlertPresenter::deliverPendingAnswers();
    EXPECT_EQ(d.events.back(), "ok");
}

TEST_F(AlertTest, HideAllTellsNobodyAndReleasesThePresenters) {
    RecordingDelegate d;
    // Made with new rather than make, so the retain count can be read and the last reference
    // released by hand.
    AlertPresenter* p = new AlertPresenter;
    p->showOKCancelWithTitle(S("A"), S("B"), S("Yes"), S("No"), &d);
    EXPECT_EQ(p->retainCount(), 2);  // ours and the list's
    // Hiding drops the list's retain and queues no answer.
    AlertPresenter::hideAllAlerts();
    EXPECT_EQ(p->retainCount(), 1);
    EXPECT_EQ(AlertPresenter::shownCount(), 0);
    EXPECT_FALSE(p->pressButton(1));  // no longer on the screen
    EXPECT_EQ(AlertPresenter::deliverPendingAnswers(), 0);
    EXPECT_TRUE(d.events.empty());
    p->release();
}

TEST_F(AlertTest, ForgottenDelegateIsNotToldEvenWhenGoneDuringADrain) {
    // Heap allocated so the killer can delete it in the middle of the drain.
    auto* second = new RecordingDelegate;
    // The first delegate's answer destroys the second delegate, which
    // forgets itself as an owner going away must.
    struct Killer : RecordingDelegate {
        RecordingDelegate** victim = nullptr;
        void onPopupAnswered(bool ok) override {
            RecordingDelegate::onPopupAnswered(ok);
            // The killer forgets the victim before deleting it, so the answer still queued for b
            // has no delegate left to reach.
            AlertPresenter::forgetDelegate(*victim);
            delete *victim;
            *victim = nullptr;
        }
    } killer;
    killer.victim = &second;
    AlertPresenter* a = make();
    AlertPresenter* b = make();
    a->showOKCancelWithTitle(S("1"), S(""), S("Yes"), S("No"), &killer);
    b->showOKCancelWithTitle(S("2"), S(""), S("Yes"), S("No"), second);
    // a's answer is queued first, so the killer runs and frees second before b's answer comes up
    // in the same drain.
    ASSERT_TRUE(a->pressButton(1));
    ASSERT_TRUE(b->pressButton(1));
    EXPECT_EQ(AlertPresenter::deliverPendingAnswers(), 2);  // no use of the deleted delegate
    EXPECT_EQ(killer.events, (std::vector<std::string>{"ok"}));
    // The null pointer shows that the killer's callback ran; second's own events can't be checked
    // because the object is gone.
    EXPECT_EQ(second, nullptr);
}

}  // namespace
