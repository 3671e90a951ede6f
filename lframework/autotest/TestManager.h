#pragma once
// The test manager: in record mode it appends every control that reaches it
// (inputs from the recording facade, events from the application) to a
// Record; in play mode it replays a record's inputs into a facade and checks
// that the application reports the recorded events, in order, with their
// values. A test passes when the record is exhausted and fails at the first
// event that differs, is unexpected or does not come, and at once when the
// record cannot be played. Main thread only.

#include <memory>
#include <string>
#include <unordered_set>

#include "autotest/Control.h"

namespace LF {
class ApplicationFacade;
}

namespace LF::Autotest {

// Plays one record: a cursor over its controls, at the start when made.
class Player {
public:
    explicit Player(std::unique_ptr<Record> record);

    // The cursor is past the last control.
    bool isFinished() const;
    // Empty when every control of the record can be played; else why not
    // (the record did not parse, or the first control that is incomplete,
    // inconsistent or carries a value no application should get).
    const std::string& error() const { return error_; }
    bool isPlayable() const { return error_.empty(); }

    const Record& record() const { return *record_; }
    int position() const { return cursor_; }
    // The control at the cursor; null when finished.
    const Proto::Control* current() const;
    void advance();

    // Why the control cannot be played; empty when it can.
    static std::string checkControl(const Proto::Control& control);
    // Hands one input, frame step, launch or size change to the facade (a
    // frame step is an update followed by a draw, as the shell runs a
    // frame). Events and controls that checkControl refuses are skipped.
    static void deliver(const Proto::Control& control, ApplicationFacade& facade);

private:
    std::unique_ptr<Record> record_;
    int cursor_ = 0;
    std::string error_;
};

class TestManager {
public:
    enum Mode : int { MODE_IDLE = 0, MODE_RECORD = 1, MODE_PLAY = 2 };

    // Told how a test ends. Not owned by the manager.
    class Listener {
    public:
        virtual void onTestFailed(const std::string& reason) = 0;
        virtual void onTestPassed() = 0;

    protected:
        ~Listener() = default;
    };

    using EventSet = std::unordered_set<Event, EventNameHash>;

    // source: the serialised record that play mode plays.
    explicit TestManager(int mode = MODE_IDLE, std::string source = {});
    TestManager(const TestManager&) = delete;
    TestManager& operator=(const TestManager&) = delete;

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    void setListener(Listener* listener) { listener_ = listener; }
    Listener* listener() const { return listener_; }
    const std::string& source() const { return source_; }
    // A new source; the player is made again from it on next use.
    void setSource(std::string source);

    // An event reported by the application. Play mode: passes the test when
    // the record is already exhausted; otherwise keeps the event in the set
    // for its value and compares it with the control at the player's cursor.
    // Record mode: appends a copy of its message. Idle: nothing.
    void onEventArrived(Event&& event);
    // An input, frame step, launch or size change (record mode only).
    void onControlArrived(const Control& control);

    // The player, made on first use from a Record read from the source.
    Player& player();

    // Replays the record into the facade, control by control, while the
    // manager is in play mode; events arrive meanwhile through
    // onEventArrived. True when the test passed.
    bool play(ApplicationFacade& target);

    // Prints the pass line to standard output and tells the listener.
    void onTestPassed();
    // Prints the fail line and the reason, tells the listener and goes idle.
    void onTestFailed(const std::string& reason);

    bool hasPassed() const { return passed_; }
    bool hasFailed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // The record written in record mode; null before the first control.
    const Record* record() const { return record_.get(); }
    // The record written so far (an empty one before the first control).
    bool serializeRecord(std::string* out) const;

    const EventSet& trueEvents() const { return trueEvents_; }
    const EventSet& falseEvents() const { return falseEvents_; }

private:
    int mode_;
    Listener* listener_ = nullptr;
    std::string source_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<Record> record_;
    EventSet trueEvents_;
    EventSet falseEvents_;
    bool passed_ = false;
    std::string failure_;
};

}  // namespace LF::Autotest
