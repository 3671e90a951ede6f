/*
 * Replays and records test sessions. Player holds a Record, checks every control once at
 * construction, then walks the controls with a cursor; deliver turns one control into the matching
 * ApplicationFacade call. In play mode, TestManager builds its Player lazily from source_ and
 * play() feeds controls to the application until it reaches an event control. Each event the
 * application reports through onEventArrived is matched against that expected control, and a match
 * advances past it. In record mode controls are appended to record_ instead. Passes and failures
 * print a banner on stdout and notify listener_ when one is set.
 */
#include "autotest/TestManager.h"

#include <cmath>
#include <cstdio>

#include "core/ApplicationFacade.h"
#include "native/AlertPresenter.h"
#include "native/MainQueue.h"

namespace LF::Autotest {

namespace {

bool finite(float v) { return std::isfinite(v); }

// Shared by the launch and size-change checks; NaN and infinities fail the finiteness test before
// the sign test is reached.
std::string checkSize(const Proto::ScreenSize& s) {
    if (!finite(s.width()) || !finite(s.height()) || s.width() <= 0 || s.height() <= 0)
        return "screen size is not a positive finite size";
    return {};
}

// A short description of a control for failure reasons.
std::string describe(const Proto::Control& c) {
    // Hardware button is the fallback for any input type other than touch and accelerometer, and
    // screen size change for any control type not listed.
    switch (c.type()) {
        case Proto::Control::INPUT:
            switch (c.input().type()) {
                case Proto::Input::TOUCH:
                    return "touch input";
                case Proto::Input::ACCELEROMETER:
                    return "accelerometer input";
                default:
                    return "hardware button input";
            }
        case Proto::Control::UPDATE_DELTA:
            return "frame step";
        case Proto::Control::EVENT:
            return "event \"" + c.event().name() + "\" (" + (c.event().value() ? "true" : "false") + ")";
        case Proto::Control::LAUNCHING_FINISHED:
            return "launch";
        default:
            return "screen size change";
    }
}

std::string describe(const Event& e) {
    return "event \"" + e.name() + "\" (" + (e.value() ? "true" : "false") + ")";
}

}  // namespace

// ---- Player ----

Player::Player(std::unique_ptr<Record> record) : record_(record ? std::move(record) : std::make_unique<Record>()) {
    // A record that failed to parse passes on its load error unchanged. Otherwise error_ comes
    // from the first control that fails checkControl, for example "control 3: frame step is not a
    // finite non-negative time", and later controls are not checked.
    if (!record_->loadError().empty()) {
        error_ = record_->loadError();
        return;
    }
    const Proto::Record& m = record_->message();
    for (int i = 0; i < m.controls_size(); ++i) {
        std::string why = checkControl(m.controls(i));
        if (!why.empty()) {
            error_ = "control " + std::to_string(i) + ": " + why;
            return;
        }
    }
}

bool Player::isFinished() const { return cursor_ >= record_->size(); }

const Proto::Control* Player::current() const {
    return isFinished() ? nullptr : &record_->message().controls(cursor_);
}

void Player::advance() {
    if (!isFinished()) ++cursor_;
}

std::string Player::checkControl(const Proto::Control& c) {
    // Incomplete also covers a type or phase outside the known values,
    // which the parser keeps aside and leaves unset.
    if (!c.IsInitialized()) return "incomplete control";
    // Beyond completeness, each type must carry its sub-message with finite, in-range values; the
    // returned text is empty only when the control can be played.
    switch (c.type()) {
        case Proto::Control::INPUT: {
            if (!c.has_input()) return "input control without input";
            const Proto::Input& in = c.input();
            switch (in.type()) {
                case Proto::Input::TOUCH:
                    if (!in.has_touch()) return "touch input without touch";
                    if (!finite(in.touch().x()) || !finite(in.touch().y())) return "touch position is not finite";
                    return {};
                case Proto::Input::ACCELEROMETER: {
                    if (!in.has_accelerometer()) return "accelerometer input without reading";
                    const Proto::Accelerometer& a = in.accelerometer();
                    if (!finite(a.x()) || !finite(a.y()) || !finite(a.z())) return "accelerometer reading is not finite";
                    return {};
                }
                case Proto::Input::HARDWARE_BUTTON:
                    if (!in.has_hardware_button()) return "button input without button";
                    return {};
            }
            return "unknown input type";
        }
        case Proto::Control::UPDATE_DELTA:
            if (!c.has_update_delta()) return "frame step without delta";
            if (!finite(c.update_delta().delta()) || c.update_delta().delta() < 0)
                return "frame step is not a finite non-negative time";
            return {};
        case Proto::Control::EVENT:
            if (!c.has_event()) return "event control without event";
            return {};
        case Proto::Control::LAUNCHING_FINISHED:
            if (!c.has_launching_finished()) return "launch control without screen size";
            return checkSize(c.launching_finished().screen_size());
        case Proto::Control::SCREEN_SIZE_CHANGED:
            if (!c.has_screen_size_changed()) return "size change control without screen size";
            return checkSize(c.screen_size_changed().screen_size());
    }
    return "unknown control type";
}

// Rechecks the control and silently drops one that fails, so unchecked controls may be passed in.
// Event controls produce no call, because events come from the application rather than go to it.
void Player::deliver(const Proto::Control& c, ApplicationFacade& facade) {
    if (!checkControl(c).empty()) return;
    switch (c.type()) {
        case Proto::Control::INPUT: {
            const Proto::Input& in = c.input();
            if (in.type() == Proto::Input::TOUCH) {
                const Proto::Touch& t = in.touch();
                switch (t.type()) {
                    case Proto::Touch::BEGAN:
                        facade.onTouchBegan(t.id(), t.x(), t.y());
                        break;
                    case Proto::Touch::MOVED:
                        facade.onTouchMoved(t.id(), t.x(), t.y());
                        break;
                    case Proto::Touch::ENDED:
                        facade.onTouchEnded(t.id(), t.x(), t.y());
                        break;
                    case Proto::Touch::CANCELLED:
                        facade.onTouchCancelled(t.id(), t.x(), t.y());
                        break;
                }
            } else if (in.type() == Proto::Input::ACCELEROMETER) {
                const Proto::Accelerometer& a = in.accelerometer();
                facade.onAccelerometerUpdated(a.x(), a.y(), a.z());
            } else {
                facade.onHardwareBackButtonPressed();
            }
            break;
        }
        case Proto::Control::UPDATE_DELTA:
            // As the shell does before a frame's update: the work other
            // threads and the platform's services (store, game service)
            // handed to the main thread, and the answers to alerts, reach
            // the game first. Recorded sessions step one update a frame, so
            // the replay sees them at the same step as the recording did.
            LNative::MainQueue::drain();
            AlertPresenter::deliverPendingAnswers();
            facade.update(c.update_delta().delta());
            facade.draw();
            break;
        case Proto::Control::EVENT:
            break;
        case Proto::Control::LAUNCHING_FINISHED: {
            const Proto::ScreenSize& s = c.launching_finished().screen_size();
            facade.onApplicationDidFinishLaunching(s.width(), s.height());
            break;
        }
        case Proto::Control::SCREEN_SIZE_CHANGED: {
            const Proto::ScreenSize& s = c.screen_size_changed().screen_size();
            facade.onPhysicalSizeChanged(s.width(), s.height());
            break;
        }
    }
}

// ---- TestManager ----

TestManager::TestManager(int mode, std::string source) : mode_(mode), source_(std::move(source)) {}

// Dropping the player makes the next player() call parse the new source and start again from its
// first control.
void TestManager::setSource(std::string source) {
    source_ = std::move(source);
    player_.reset();
}

Player& TestManager::player() {
    // Built on first use, so each source is parsed once; a source that does not parse still yields
    // a Player, whose error() says why.
    if (!player_) player_ = std::make_unique<Player>(std::make_unique<Record>(source_));
    return *player_;
}

void TestManager::onEventArrived(Event&& event) {
    if (mode_ == MODE_PLAY) {
        Player& p = player();
        if (!p.isPlayable()) {
            onTestFailed("record cannot be played: " + p.error());
            return;
        }
        // An event arriving after the last control passes the test.
        if (p.isFinished()) {
            mode_ = MODE_IDLE;
            onTestPassed();
            return;
        }
        const Proto::Control* expected = p.current();
        std::string got = describe(event);
        bool value = event.value();
        // A match needs an event control with the same name and the same value: "done" reported as
        // true where the record holds "done" as false fails.
        bool matches = expected->type() == Proto::Control::EVENT && expected->event().name() == event.name() &&
                       expected->event().value() == value;
        (value ? trueEvents_ : falseEvents_).insert(std::move(event));
        if (!matches) {
            onTestFailed(got + " arrived where the record has " + describe(*expected) + " (control " +
                         std::to_string(p.position()) + ")");
            return;
        }
        p.advance();
    } else if (mode_ == MODE_RECORD) {
        onControlArrived(event);
    }
}

void TestManager::onControlArrived(const Control& control) {
    if (mode_ != MODE_RECORD) return;
    if (!record_) record_ = std::make_unique<Record>();
    record_->append(control);
}

// Outside play mode this only reports the earlier result, so calling it again after a pass returns
// passed_ without replaying.
bool TestManager::play(ApplicationFacade& target) {
    if (mode_ != MODE_PLAY) return passed_;
    Player& p = player();
    if (!p.isPlayable()) {
        onTestFailed("record cannot be played: " + p.error());
        return false;
    }
    // The loop stops once mode_ leaves play. The pass path and onTestFailed both cause that,
    // including failures raised inside onEventArrived while a control is being delivered.
    while (mode_ == MODE_PLAY) {
        if (p.isFinished()) {
            mode_ = MODE_IDLE;
            onTestPassed();
            break;
        }
        const Proto::Control& c = *p.current();
        if (c.type() == Proto::Control::EVENT) {
            // Every input before it has been delivered: it is missing.
            onTestFailed(describe(c) + " did not arrive (control " + std::to_string(p.position()) + ")");
            break;
        }
        // The cursor moves before delivery, so events the application reports while handling this
        // control are matched against the control after it; c stays valid because the record is
        // not changed.
        p.advance();
        Player::deliver(c, target);
    }
    return passed_;
}

// passed_ is set before the banner and listener, so play() returns true once a pass has been seen;
// the callers move mode_ to idle before calling this.
void TestManager::onTestPassed() {
    passed_ = true;
    std::fputs("\n!!!___   TEST PASSED   ___!!!\n", stdout);
    std::fflush(stdout);
    if (listener_) listener_->onTestPassed();
}

// Any failure ends play or recording by moving to idle. An empty reason is replaced with a generic
// one, so the banner and listener always get text.
void TestManager::onTestFailed(const std::string& reason) {
    mode_ = MODE_IDLE;
    failure_ = reason.empty() ? "test failed" : reason;
    std::fprintf(stdout, "\n!!!___   TEST FAILED   ___!!!\n%s\n", failure_.c_str());
    std::fflush(stdout);
    if (listener_) listener_->onTestFailed(failure_);
}

// With nothing recorded the output is an empty string and the call succeeds, so a manager that
// recorded no controls still serialises; a null out still fails.
bool TestManager::serializeRecord(std::string* out) const {
    if (!record_) {
        if (!out) return false;
        out->clear();
        return true;
    }
    return record_->serialize(out);
}

}  // namespace LF::Autotest
