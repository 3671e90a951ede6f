#pragma once
// Test controls: one recorded input, frame step, launch, surface size change
// or application event, each wrapping one LF.Autotest.Proto.Control message,
// and Record, a whole session.

#include <cstddef>
#include <memory>
#include <string>

#include "autotest/Serializable.h"
#include "autotest/proto/AutotestRecord.pb.h"

namespace LF::Autotest {

// The harness's own control types. Each maps onto the message's type field
// when a Control is made (1 to 3 are all inputs; unknown values are events).
enum ControlType : int {
    CONTROL_UPDATE = 0,
    CONTROL_TOUCH = 1,
    CONTROL_ACCELEROMETER = 2,
    CONTROL_HARDWARE_BUTTON = 3,
    CONTROL_EVENT = 4,
    CONTROL_LAUNCHING_FINISHED = 5,
    CONTROL_SCREEN_SIZE_CHANGED = 6,
};

// The message type a harness control type maps onto.
Proto::Control_ControlType messageTypeFor(int controlType);

class Control : public Serializable {
public:
    // A message whose type field is set from the harness type and which has
    // no content yet.
    explicit Control(ControlType type);
    Control(const Control& other);
    Control& operator=(const Control& other);
    Control(Control&&) noexcept = default;
    Control& operator=(Control&&) noexcept = default;
    virtual ~Control() = default;

    // Controls with their content filled in, as the recording facade makes
    // them.
    static Control touch(Proto::Touch_TouchType phase, int id, float x, float y);
    static Control accelerometer(float x, float y, float z);
    static Control hardwareButton();
    static Control updateDelta(float dt);
    static Control launchingFinished(float width, float height);
    static Control screenSizeChanged(float width, float height);

    // The message; an empty one is made when there is none (after a move).
    Proto::Control* protoControl();
    // Read-only view; the empty default message when there is none.
    const Proto::Control& message() const;

    // Standard wire format; incomplete messages are written as they are
    // (unknown fields and out-of-range enum values included).
    bool serialize(std::string* out) const override;
    // Parses the wire format. A well-formed message that lacks required
    // fields is accepted (isComplete() tells); malformed bytes are refused
    // and leave an empty message.
    bool deserialize(const std::string& in) override;

    // Required fields set, in every present sub-message too.
    bool isComplete() const;

protected:
    std::unique_ptr<Proto::Control> message_;
};

// A control of harness type 4 that carries an application event. Events are
// equal when their names are equal (the value is not compared).
class Event : public Control {
public:
    Event();
    Event(const std::string& name, bool value);

    const std::string& name() const;
    bool value() const;

    bool operator==(const Event& other) const { return name() == other.name(); }
};

struct EventNameHash {
    size_t operator()(const Event& e) const { return std::hash<std::string>()(e.name()); }
};

// A whole recorded session.
class Record final : public Serializable {
public:
    // Records are bigger than this never read (outside data).
    static constexpr size_t kMaxRecordBytes = 16u * 1024u * 1024u;

    Record();
    // A record read from its serialised bytes; an empty text gives an empty
    // record. When the text does not parse, the record is empty and
    // loadError() says why.
    explicit Record(const std::string& text);

    Proto::Record* protoRecord() { return &message_; }
    const Proto::Record& message() const { return message_; }
    int size() const { return message_.controls_size(); }

    // Appends a copy of the control's message.
    void append(const Control& control);

    bool serialize(std::string* out) const override;
    // Refuses (and empties the record) bytes over kMaxRecordBytes and bytes
    // that are not a well-formed Record message. Controls that are
    // incomplete are kept; a player checks them before playing.
    bool deserialize(const std::string& in) override;

    // Empty when the record was read cleanly (or made empty).
    const std::string& loadError() const { return loadError_; }

private:
    Proto::Record message_;
    std::string loadError_;
};

}  // namespace LF::Autotest
