/*
 * Wraps one Proto::Control message per object for recording and replay. The ControlType given at
 * construction is mapped onto the message's type field, static factories fill in the matching
 * sub-message, and serialize and deserialize move the message to and from the wire format. Event
 * puts an application event's name and value on a Control, and Record collects copies of control
 * messages into one Proto::Record. message_ is null only after a move; protoControl() recreates an
 * empty message and message() falls back to the default instance, so both still work in that
 * state.
 */
#include "autotest/Control.h"

namespace LF::Autotest {

// Touch, accelerometer and hardware button all map to INPUT, so only the Input sub-message's own
// type tells them apart; any other value, for example 9, falls to EVENT.
Proto::Control_ControlType messageTypeFor(int controlType) {
    switch (controlType) {
        case CONTROL_UPDATE:
            return Proto::Control::UPDATE_DELTA;
        case CONTROL_TOUCH:
        case CONTROL_ACCELEROMETER:
        case CONTROL_HARDWARE_BUTTON:
            return Proto::Control::INPUT;
        case CONTROL_EVENT:
            return Proto::Control::EVENT;
        case CONTROL_LAUNCHING_FINISHED:
            return Proto::Control::LAUNCHING_FINISHED;
        case CONTROL_SCREEN_SIZE_CHANGED:
            return Proto::Control::SCREEN_SIZE_CHANGED;
        default:
            return Proto::Control::EVENT;
    }
}

// ---- Control ----

Control::Control(ControlType type) : message_(std::make_unique<Proto::Control>()) {
    message_->set_type(messageTypeFor(type));
}

// Deep copy: each Control owns its message, so editing a copy through protoControl() leaves the
// original unchanged, and a moved-from source copies as null.
Control::Control(const Control& other)
    : message_(other.message_ ? std::make_unique<Proto::Control>(*other.message_) : nullptr) {}

Control& Control::operator=(const Control& other) {
    if (this != &other) message_ = other.message_ ? std::make_unique<Proto::Control>(*other.message_) : nullptr;
    return *this;
}

Control Control::touch(Proto::Touch_TouchType phase, int id, float x, float y) {
    Control c(CONTROL_TOUCH);
    Proto::Input* input = c.protoControl()->mutable_input();
    input->set_type(Proto::Input::TOUCH);
    Proto::Touch* t = input->mutable_touch();
    t->set_type(phase);
    t->set_id(id);
    t->set_x(x);
    t->set_y(y);
    return c;
}

Control Control::accelerometer(float x, float y, float z) {
    Control c(CONTROL_ACCELEROMETER);
    Proto::Input* input = c.protoControl()->mutable_input();
    input->set_type(Proto::Input::ACCELEROMETER);
    Proto::Accelerometer* a = input->mutable_accelerometer();
    a->set_x(x);
    a->set_y(y);
    a->set_z(z);
    return c;
}

Control Control::hardwareButton() {
    Control c(CONTROL_HARDWARE_BUTTON);
    Proto::Input* input = c.protoControl()->mutable_input();
    input->set_type(Proto::Input::HARDWARE_BUTTON);
    input->mutable_hardware_button();
    return c;
}

Control Control::updateDelta(float dt) {
    Control c(CONTROL_UPDATE);
    c.protoControl()->mutable_update_delta()->set_delta(dt);
    return c;
}

Control Control::launchingFinished(float width, float height) {
    Control c(CONTROL_LAUNCHING_FINISHED);
    Proto::ScreenSize* s = c.protoControl()->mutable_launching_finished()->mutable_screen_size();
    s->set_width(width);
    s->set_height(height);
    return c;
}

Control Control::screenSizeChanged(float width, float height) {
    Control c(CONTROL_SCREEN_SIZE_CHANGED);
    Proto::ScreenSize* s = c.protoControl()->mutable_screen_size_changed()->mutable_screen_size();
    s->set_width(width);
    s->set_height(height);
    return c;
}

// Recreated lazily so writers never get null; a recreated message has no type field set.
Proto::Control* Control::protoControl() {
    if (!message_) message_ = std::make_unique<Proto::Control>();
    return message_.get();
}

const Proto::Control& Control::message() const {
    return message_ ? *message_ : Proto::Control::default_instance();
}

bool Control::serialize(std::string* out) const {
    if (!out) return false;
    out->clear();
    // Partial: a control read with an unknown type is written back as read.
    return message().SerializePartialToString(out);
}

// Bytes over Record::kMaxRecordBytes are refused before parsing, the same bound a whole record
// has. Either refusal clears the message, so a failed read never leaves a half-parsed control
// behind.
bool Control::deserialize(const std::string& in) {
    Proto::Control* m = protoControl();
    if (in.size() > Record::kMaxRecordBytes || !m->ParsePartialFromString(in)) {
        m->Clear();
        return false;
    }
    return true;
}

bool Control::isComplete() const { return message().IsInitialized(); }

// ---- Event ----

Event::Event() : Control(CONTROL_EVENT) {}

Event::Event(const std::string& name, bool value) : Control(CONTROL_EVENT) {
    Proto::Event* e = protoControl()->mutable_event();
    e->set_name(name);
    e->set_value(value);
}

const std::string& Event::name() const { return message().event().name(); }

bool Event::value() const { return message().event().value(); }

// ---- Record ----

Record::Record() = default;

// An empty text skips deserialize, so the record has no controls and loadError() stays empty; any
// other text goes through deserialize, which sets loadError() when it refuses.
Record::Record(const std::string& text) {
    if (!text.empty()) deserialize(text);
}

// The message is copied into a newly added element, so later changes to the control do not reach
// the record.
void Record::append(const Control& control) { *message_.add_controls() = control.message(); }

bool Record::serialize(std::string* out) const {
    if (!out) return false;
    out->clear();
    return message_.SerializePartialToString(out);
}

bool Record::deserialize(const std::string& in) {
    // Both are cleared first, so a refused read leaves an empty record and a successful one leaves
    // no earlier error behind.
    message_.Clear();
    loadError_.clear();
    if (in.size() > kMaxRecordBytes) {
        loadError_ = "record too large (" + std::to_string(in.size()) + " bytes)";
        return false;
    }
    if (!message_.ParsePartialFromString(in)) {
        message_.Clear();
        loadError_ = "record does not parse";
        return false;
    }
    return true;
}

}  // namespace LF::Autotest
