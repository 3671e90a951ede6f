// The test manager on its own: facade preparation, the play-mode pass on an
// exhausted record, record mode, refusal of records that cannot be played,
// and the player's checks of each control.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "autotest/TestManager.h"
#include "core/ApplicationFacade.h"

using namespace LF::Autotest;

namespace {

// The exact banner the manager prints to stdout on a pass; the tests count its occurrences to
// check that a pass is reported exactly once.
const char* const kPassLine = "\n!!!___   TEST PASSED   ___!!!\n";

// Tallies passes and keeps each failure reason, so tests can check exactly how many reports
// arrived.
struct CountingListener : TestManager::Listener {
    int passed = 0;
    std::vector<std::string> failures;
    void onTestFailed(const std::string& reason) override { failures.push_back(reason); }
    void onTestPassed() override { ++passed; }
};

// The next search starts at at + 1 rather than past the whole match, so matches may overlap: "aa"
// in "aaa" counts 2.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Serialises a record to use as a manager's source; a failure is recorded as a non-fatal
// expectation, and whatever was written is still returned.
std::string serialized(const Record& r) {
    std::string out;
    EXPECT_TRUE(r.serialize(&out));
    return out;
}

}  // namespace

TEST(AutotestFacadePreparation, SecondInstallReplacesTheFirst) {
    prepareApplicationFacade();
    // Only a weak reference is taken, so this test does not itself keep the first facade alive.
    std::weak_ptr<LF::ApplicationFacade> first = LF::ApplicationFacade::activeFacade_;
    ASSERT_NE(first.lock(), nullptr);
    EXPECT_NE(dynamic_cast<LF::DefaultApplicationFacade*>(first.lock().get()), nullptr);

    char arg0[] = "nibblo";
    char* argv[] = {arg0, nullptr};
    // Installing again with arguments swaps in a new DefaultApplicationFacade.
    prepareApplicationFacadeWithArguments(1, argv);
    ASSERT_NE(LF::ApplicationFacade::activeFacade_, nullptr);
    EXPECT_NE(dynamic_cast<LF::DefaultApplicationFacade*>(LF::ApplicationFacade::activeFacade_.get()), nullptr);
    // Nobody else held the first one: it is gone.
    EXPECT_TRUE(first.expired());
    // Resetting the static facade keeps later tests from seeing this one.
    LF::ApplicationFacade::activeFacade_.reset();
}

TEST(AutotestTestManager, EmptyRecordPassesOnTheFirstEventOnly) {
    // Play mode with an empty source is a record that is exhausted from the start, so the first
    // event that arrives passes the test.
    auto manager = std::make_shared<TestManager>(TestManager::MODE_PLAY, "");
    CountingListener listener;
    manager->setListener(&listener);

    // Stdout is captured so the pass banners can be counted.
    testing::internal::CaptureStdout();
    manager->onEventArrived(Event("FIRST", false));
    manager->onEventArrived(Event("SECOND", true));
    manager->onEventArrived(Event("THIRD", false));
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(count(out, kPassLine), 1u);
    EXPECT_EQ(listener.passed, 1);
    EXPECT_TRUE(listener.failures.empty());
    // After the pass the manager is idle, so later events are neither reported nor kept.
    EXPECT_EQ(manager->mode(), TestManager::MODE_IDLE);
    EXPECT_TRUE(manager->hasPassed());
    // Events after the pass are not kept.
    EXPECT_TRUE(manager->trueEvents().empty());
    EXPECT_TRUE(manager->falseEvents().empty());
}

TEST(AutotestTestManager, PlayModeSortsEventsByValueAndIgnoresRepeatedNames) {
    Record r;
    r.append(Event("A", false));
    r.append(Event("B", true));
    r.append(Event("A", false));
    // The record holds A false, B true, A false, and the same three events then arrive in that
    // order.
    TestManager manager(TestManager::MODE_PLAY, serialized(r));
    manager.onEventArrived(Event("A", false));
    manager.onEventArrived(Event("B", true));
    manager.onEventArrived(Event("A", false));
    // All recorded events have arrived, but the manager stays in play mode; the pass only comes
    // with the next event.
    EXPECT_EQ(manager.mode(), TestManager::MODE_PLAY);  // exhausted, not yet passed
    // The repeated A is stored once, because events compare by name only.
    EXPECT_EQ(manager.falseEvents().size(), 1u);
    EXPECT_EQ(manager.trueEvents().size(), 1u);
    // Looking up B with value false still finds it, since the set compares names only.
    EXPECT_EQ(manager.trueEvents().count(Event("B", false)), 1u);

    testing::internal::CaptureStdout();
    // The first event after the record is exhausted triggers exactly one pass.
    manager.onEventArrived(Event("LATE", false));
    EXPECT_EQ(count(testing::internal::GetCapturedStdout(), kPassLine), 1u);
    EXPECT_TRUE(manager.hasPassed());
}

TEST(AutotestTestManager, RecordModeKeepsCompleteCopiesInArrivalOrder) {
    TestManager manager(TestManager::MODE_RECORD);
    // No record exists until the first event arrives in record mode.
    EXPECT_EQ(manager.record(), nullptr);
    const char* names[] = {"ONE", "TWO", "THREE"};
    for (int i = 0; i < 3; ++i) {
        Event e(names[i], i == 1);
        // The event is moved in, yet the checks below expect the manager to keep its own complete
        // copy.
        manager.onEventArrived(std::move(e));
    }
    ASSERT_NE(manager.record(), nullptr);
    const Proto::Record& m = manager.record()->message();
    ASSERT_EQ(m.controls_size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each stored control must be complete, typed EVENT, and keep its name and value in
        // arrival order; only the second one, where i == 1, has value true.
        EXPECT_TRUE(m.controls(i).IsInitialized());
        EXPECT_EQ(m.controls(i).type(), Proto::Control::EVENT);
        EXPECT_EQ(m.controls(i).event().name(), names[i]);
        EXPECT_EQ(m.controls(i).event().value(), i == 1);
    }
    std::string out;
    ASSERT_TRUE(manager.serializeRecord(&out));
    // The serialised record parses back to the same three controls.
    EXPECT_EQ(Record(out).size(), 3);
}

TEST(AutotestTestManager, IdleManagerKeepsNothing) {
    // A default-built manager is idle and ignores both events and controls.
    TestManager manager;
    manager.onEventArrived(Event("X", true));
    manager.onControlArrived(Control::hardwareButton());
    EXPECT_EQ(manager.record(), nullptr);
    EXPECT_TRUE(manager.trueEvents().empty());
    EXPECT_FALSE(manager.hasPassed());
    EXPECT_FALSE(manager.hasFailed());
    std::string out = "stale";
    // With no record, serializeRecord still succeeds and overwrites "stale" with an empty string.
    ASSERT_TRUE(manager.serializeRecord(&out));
    EXPECT_TRUE(out.empty());
}

TEST(AutotestTestManager, RecordThatDoesNotParseFailsInsteadOfPassing) {
    Record r;
    r.append(Event("A", false));
    std::string good = serialized(r);
    const std::string sources[] = {
        good.substr(0, good.size() - 1),  // cut short
        std::string("\xff\xff\xff", 3),    // not a message at all
    };
    for (const std::string& source : sources) {
        // Where an empty record would pass on the first event, each unparsable source must instead
        // fail exactly once, with a "does not parse" reason and no banner.
        auto manager = std::make_shared<TestManager>(TestManager::MODE_PLAY, source);
        CountingListener listener;
        manager->setListener(&listener);
        testing::internal::CaptureStdout();
        manager->onEventArrived(Event("A", false));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(count(out, kPassLine), 0u);
        EXPECT_EQ(listener.passed, 0);
        ASSERT_EQ(listener.failures.size(), 1u);
        EXPECT_NE(listener.failures[0].find("does not parse"), std::string::npos) << listener.failures[0];
        // After the failure the manager is idle and its player reports that it is not playable.
        EXPECT_EQ(manager->mode(), TestManager::MODE_IDLE);
        EXPECT_FALSE(manager->player().isPlayable());
    }
}

TEST(AutotestPlayer, RefusesControlsThatCannotBePlayed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Control control;
        const char* reason;  // null: playable
    };
    // Clearing the type of an otherwise complete control makes checkControl report it as
    // incomplete.
    Control noType = Control::hardwareButton();
    noType.protoControl()->clear_type();
    Control inputWithoutTouch(CONTROL_TOUCH);
    // An input typed TOUCH but carrying no touch body.
    inputWithoutTouch.protoControl()->mutable_input()->set_type(Proto::Input::TOUCH);
    Control eventWithoutEvent(CONTROL_EVENT);
    Control mismatched = Control::updateDelta(0.1f);
    // The update-delta body stays while the type claims LAUNCHING_FINISHED, so the check looks for
    // the content the type demands and reports the missing screen size.
    mismatched.protoControl()->set_type(Proto::Control::LAUNCHING_FINISHED);

    // A zero step is accepted while a negative or NaN step is refused as "non-negative"; NaN fails
    // because every comparison with NaN is false.
    std::vector<Case> cases = {
        {"touch", Control::touch(Proto::Touch::BEGAN, 0, 1, 2), nullptr},
        {"zero step", Control::updateDelta(0), nullptr},
        {"event", Event("E", false), nullptr},
        {"no type", noType, "incomplete"},
        {"input without touch", inputWithoutTouch, "without touch"},
        {"event without event", eventWithoutEvent, "without event"},
        {"content under another type", mismatched, "without screen size"},
        {"NaN touch", Control::touch(Proto::Touch::MOVED, 0, nan, 2), "not finite"},
        {"infinite reading", Control::accelerometer(0, inf, 0), "not finite"},
        {"negative step", Control::updateDelta(-0.1f), "non-negative"},
        {"NaN step", Control::updateDelta(nan), "non-negative"},
        {"zero launch size", Control::launchingFinished(0, 960), "positive"},
        {"infinite new size", Control::screenSizeChanged(640, inf), "positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // checkControl returns an empty string for a playable control, otherwise a reason that
        // contains the listed text.
        std::string why = Player::checkControl(c.control.message());
        if (!c.reason) {
            EXPECT_EQ(why, "");
            continue;
        }
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;

        // In a record, the first bad control makes the record unplayable.
        auto record = std::make_unique<Record>();
        record->append(Control::launchingFinished(640, 960));
        record->append(c.control);
        // The player checks the record when it is constructed, so isPlayable is already false.
        Player player(std::move(record));
        EXPECT_FALSE(player.isPlayable());
        EXPECT_NE(player.error().find("control 1"), std::string::npos) << player.error();
    }
}

TEST(AutotestPlayer, CursorStartsAtTheBeginning) {
    auto record = std::make_unique<Record>();
    record->append(Control::updateDelta(0.1f));
    record->append(Event("E", false));
    Player player(std::move(record));
    EXPECT_TRUE(player.isPlayable());
    EXPECT_FALSE(player.isFinished());
    // Before any advance the cursor points at the first control.
    ASSERT_NE(player.current(), nullptr);
    EXPECT_EQ(player.current()->type(), Proto::Control::UPDATE_DELTA);
    player.advance();
    player.advance();
    // Two advances over a two-control record reach the end, where current is null.
    EXPECT_TRUE(player.isFinished());
    EXPECT_EQ(player.current(), nullptr);
    // Advancing past the end does nothing; the position stays at 2.
    player.advance();
    EXPECT_EQ(player.position(), 2);

    // A player with no record counts as both finished and playable.
    Player none(nullptr);
    EXPECT_TRUE(none.isFinished());
    EXPECT_TRUE(none.isPlayable());
}
