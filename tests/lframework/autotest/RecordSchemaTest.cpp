// The record schema at the wire level and the control wrappers: type
// mapping, exact bytes, unknown fields and enum values kept, completeness,
// malformed input refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_set>

#include "autotest/Control.h"

using namespace LF::Autotest;

namespace {

// Builds a byte string from small integers so wire-format expectations can be written out
// literally; each value is cut to a char, so values are expected to fit in one byte.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Little-endian bytes of a float, as the wire format stores fixed32.
std::string floatBytes(float f) {
    // Copies the float's in-memory bytes, which match the little-endian wire layout only on a
    // little-endian host; the expectations built from it assume such a host.
    unsigned char b[4];
    std::memcpy(b, &f, 4);
    return std::string(reinterpret_cast<char*>(b), 4);
}

}  // namespace

// Each harness-side type must pick exactly one message type: the touch, accelerometer and
// hardware-button kinds all share INPUT, and values outside the named constants (7 and -1 here)
// fall back to EVENT.
TEST(AutotestControl, HarnessTypesMapOntoMessageTypes) {
    struct Case {
        int harness;
        Proto::Control_ControlType message;
    } cases[] = {
        {CONTROL_UPDATE, Proto::Control::UPDATE_DELTA},
        {CONTROL_TOUCH, Proto::Control::INPUT},
        {CONTROL_ACCELEROMETER, Proto::Control::INPUT},
        {CONTROL_HARDWARE_BUTTON, Proto::Control::INPUT},
        {CONTROL_EVENT, Proto::Control::EVENT},
        {CONTROL_LAUNCHING_FINISHED, Proto::Control::LAUNCHING_FINISHED},
        {CONTROL_SCREEN_SIZE_CHANGED, Proto::Control::SCREEN_SIZE_CHANGED},
        {7, Proto::Control::EVENT},
        {-1, Proto::Control::EVENT},
    };
    for (const Case& c : cases) {
        // Prints the harness value with any failure, so the failing case can be told apart inside
        // the loop.
        SCOPED_TRACE(c.harness);
        Control control(static_cast<ControlType>(c.harness));
        EXPECT_EQ(control.message().type(), c.message);
        // Field 1 (varint) holding the message type, nothing else.
        std::string out;
        ASSERT_TRUE(control.serialize(&out));
        // The expectation assumes each message type value encodes as a single varint byte, that
        // is, a value below 128.
        EXPECT_EQ(out, bytes({0x08, static_cast<unsigned>(c.message)}));
    }
}

TEST(AutotestControl, EventControlSerialisesTypeThenEventWhenAttached) {
    Control c(CONTROL_EVENT);
    std::string out;
    // A bare event control carries only its type, which the expected bytes show as 3.
    ASSERT_TRUE(c.serialize(&out));
    EXPECT_EQ(out, bytes({0x08, 0x03}));

    Event e("GO", true);
    // The output string is reused, and the expected bytes start again with the type, so serialize
    // replaces the contents rather than appending; the event body is 6 bytes because the name
    // takes 1 + 1 + 2 = 4 and the value takes 2.
    ASSERT_TRUE(e.serialize(&out));
    // type 3, then field 4 (length 6): name "GO" (field 1), value 1 (field 2).
    EXPECT_EQ(out, bytes({0x08, 0x03, 0x22, 0x06, 0x0a, 0x02, 'G', 'O', 0x10, 0x01}));
    // A name plus a value fills what the event needs, so the control counts as complete.
    EXPECT_TRUE(e.isComplete());
}

TEST(AutotestControl, UnknownTypeIsKeptAsideAndWrittenBack) {
    // Type value 7 has no named message type, so after parsing the type reads as unset while the
    // raw bytes are held and written back unchanged.
    const std::string in = bytes({0x08, 0x07});
    Control c(CONTROL_UPDATE);
    ASSERT_TRUE(c.deserialize(in));
    EXPECT_FALSE(c.message().has_type());
    // Without a recognised type the control cannot be complete.
    EXPECT_FALSE(c.isComplete());
    std::string out;
    ASSERT_TRUE(c.serialize(&out));
    EXPECT_EQ(out, in);
}

TEST(AutotestControl, ScreenSizeChangedUnderNumberOneIsUnknownAndIncomplete) {
    // ScreenSize {width 3, height 4} put under number 1 of ScreenSizeChanged.
    std::string size = bytes({0x0d}) + floatBytes(3) + bytes({0x15}) + floatBytes(4);
    // Each float field is one key byte plus four data bytes, so size is 1 + 4 + 1 + 4 = 10 bytes,
    // and wrapping it with a key and a one-byte length gives 12.
    std::string changed = bytes({0x0a, static_cast<unsigned>(size.size())}) + size;
    std::string in = bytes({0x08, 0x05, 0x32, static_cast<unsigned>(changed.size())}) + changed;

    Control c(CONTROL_UPDATE);
    // A wrong field number is unknown rather than malformed, so parsing succeeds and leaves the
    // body present but its screen size unset.
    ASSERT_TRUE(c.deserialize(in));
    ASSERT_TRUE(c.message().has_screen_size_changed());
    EXPECT_FALSE(c.message().screen_size_changed().has_screen_size());
    EXPECT_FALSE(c.isComplete());
    std::string out;
    ASSERT_TRUE(c.serialize(&out));
    // Re-serialising reproduces the input byte for byte, including the unknown nested field.
    EXPECT_EQ(out, in);

    // The same size under number 2 is the real thing.
    Control good = Control::screenSizeChanged(3, 4);
    ASSERT_TRUE(good.serialize(&out));
    // The factory puts the same 10-byte size under number 2, so the inner length is 10 (0x0a) and
    // the body is 2 + 10 = 12 bytes (0x0c).
    EXPECT_EQ(out, bytes({0x08, 0x05, 0x32, 0x0c, 0x12, 0x0a}) + size);
    EXPECT_TRUE(good.isComplete());
}

TEST(AutotestControl, UnknownFieldsSurviveARoundTripAfterKnownOnes) {
    // A complete update control followed by field 15 (varint 42).
    std::string in = Control::updateDelta(0.5f).message().SerializeAsString() + bytes({0x78, 0x2a});
    // Starting from an event control shows that deserialize replaces the earlier type; the parsed
    // update delta is what remains.
    Control c(CONTROL_EVENT);
    ASSERT_TRUE(c.deserialize(in));
    EXPECT_TRUE(c.isComplete());
    EXPECT_FLOAT_EQ(c.message().update_delta().delta(), 0.5f);
    std::string out;
    ASSERT_TRUE(c.serialize(&out));
    EXPECT_EQ(out, in);
}

TEST(AutotestControl, CompletenessFollowsRequiredFieldsOfPresentParts) {
    EXPECT_TRUE(Control::hardwareButton().isComplete());  // no fields of its own
    EXPECT_TRUE(Control::touch(Proto::Touch::MOVED, 1, 2, 3).isComplete());
    EXPECT_TRUE(Control::launchingFinished(640, 960).isComplete());

    Control touch = Control::touch(Proto::Touch::BEGAN, 0, 1, 2);
    // Clearing only the id turns a complete touch into an incomplete one, so the test relies on id
    // being required.
    touch.protoControl()->mutable_input()->mutable_touch()->clear_id();
    EXPECT_FALSE(touch.isComplete());

    Control accel(CONTROL_ACCELEROMETER);
    accel.protoControl()->mutable_input()->set_type(Proto::Input::ACCELEROMETER);
    // Only one axis is set, and the test expects that to leave the accelerometer reading
    // incomplete.
    accel.protoControl()->mutable_input()->mutable_accelerometer()->set_x(1);
    EXPECT_FALSE(accel.isComplete());

    Control event(CONTROL_EVENT);
    event.protoControl()->mutable_event()->set_name("only a name");
    // A name without a value is not enough for a complete event.
    EXPECT_FALSE(event.isComplete());
}

TEST(AutotestControl, MalformedBytesAreRefusedAndLeaveAnEmptyMessage) {
    const std::string cases[] = {
        bytes({0x22, 0x05, 0x0a}),  // length past the end
        bytes({0x08}),              // truncated varint
        bytes({0x07}),              // field 0
        bytes({0x0b}),              // group start never closed
    };
    for (const std::string& in : cases) {
        // Each case starts from a complete touch control, so the checks below show that a failed
        // parse clears earlier content rather than leaving it in place.
        Control c = Control::touch(Proto::Touch::ENDED, 0, 1, 1);
        EXPECT_FALSE(c.deserialize(in));
        EXPECT_FALSE(c.message().has_input());
        EXPECT_FALSE(c.message().has_type());
    }
    Control c(CONTROL_EVENT);
    // A null output pointer is refused with false instead of being written through.
    EXPECT_FALSE(c.serialize(nullptr));
}

TEST(AutotestControl, CopiesAreDeepAndMovedFromControlsRebuildTheirMessage) {
    Event a("A", false);
    // Changing the copy's name must leave the original's name alone, so each copy owns its own
    // message.
    Event b(a);
    b.protoControl()->mutable_event()->set_name("B");
    EXPECT_EQ(a.name(), "A");
    EXPECT_EQ(b.name(), "B");

    Event moved(std::move(a));
    EXPECT_EQ(moved.name(), "A");
    // A moved-from control reads as empty and makes a fresh message on use.
    EXPECT_FALSE(a.message().has_type());  // NOLINT(bugprone-use-after-move)
    // Asking a moved-from control for its mutable message still yields a non-null pointer, rebuilt
    // on demand.
    EXPECT_NE(a.protoControl(), nullptr);
}

TEST(AutotestEvent, EqualAndHashedByNameOnly) {
    // EventNameHash and operator== look only at the name, so a second LEVEL_LOST with a different
    // value counts as a duplicate and is not inserted.
    std::unordered_set<Event, EventNameHash> set;
    EXPECT_TRUE(set.insert(Event("LEVEL_LOST", false)).second);
    EXPECT_FALSE(set.insert(Event("LEVEL_LOST", true)).second);
    EXPECT_TRUE(set.insert(Event("LEVEL_WON", false)).second);
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(Event("X", true) == Event("X", false));
    EXPECT_FALSE(Event("X", true) == Event("Y", true));
}

TEST(AutotestRecord, RoundTripKeepsEveryControlInOrder) {
    Record r;
    r.append(Control::launchingFinished(640, 960));
    r.append(Control::updateDelta(1.0f / 60));
    r.append(Control::touch(Proto::Touch::CANCELLED, 2, 10.5f, -3));
    r.append(Control::accelerometer(0.1f, -0.2f, 0.98f));
    r.append(Control::hardwareButton());
    r.append(Control::screenSizeChanged(1280, 1920));
    r.append(Event("DONE", true));
    std::string out;
    ASSERT_TRUE(r.serialize(&out));

    // Building a Record from bytes parses them at once; an empty loadError means the parse
    // succeeded.
    Record back(out);
    EXPECT_TRUE(back.loadError().empty());
    ASSERT_EQ(back.size(), 7);
    // Re-serialising the parsed message gives the same bytes, so both order and content survive
    // the round trip.
    EXPECT_EQ(back.message().SerializeAsString(), out);
    // Index 2 is the touch because controls keep the order in which they were appended.
    EXPECT_EQ(back.message().controls(2).input().touch().type(), Proto::Touch::CANCELLED);
    EXPECT_EQ(back.message().controls(2).input().touch().id(), 2);
    EXPECT_FLOAT_EQ(back.message().controls(3).input().accelerometer().z(), 0.98f);
    EXPECT_EQ(back.message().controls(6).event().name(), "DONE");
    // Every appended control was complete, so the whole record reports itself initialised.
    EXPECT_TRUE(back.message().IsInitialized());
}

TEST(AutotestRecord, TextThatDoesNotParseGivesAnEmptyRecordAndAReason) {
    // An empty string is a valid record with no controls, not an error.
    Record empty("");
    EXPECT_EQ(empty.size(), 0);
    EXPECT_TRUE(empty.loadError().empty());

    std::string good;
    Record one;
    one.append(Event("A", false));
    ASSERT_TRUE(one.serialize(&good));
    // The same record cut in the middle of its control.
    Record cut(good.substr(0, good.size() - 2));
    // A failed parse leaves the record empty and gives a reason that mentions "does not parse".
    EXPECT_EQ(cut.size(), 0);
    EXPECT_NE(cut.loadError().find("does not parse"), std::string::npos);

    Record r;
    r.append(Event("kept?", false));
    // Input one byte over kMaxRecordBytes is refused, and the event appended earlier is dropped
    // too, so a failed deserialize leaves no stale controls.
    EXPECT_FALSE(r.deserialize(std::string(Record::kMaxRecordBytes + 1, '\0')));
    EXPECT_EQ(r.size(), 0);
    EXPECT_NE(r.loadError().find("too large"), std::string::npos);
}

TEST(AutotestSchema, TypeNamesCarryThePackage) {
    // GetTypeName returns the fully qualified name, so these checks pin the schema's package.
    EXPECT_EQ(Proto::Record().GetTypeName(), "LF.Autotest.Proto.Record");
    EXPECT_EQ(Proto::Control().GetTypeName(), "LF.Autotest.Proto.Control");
    EXPECT_EQ(Proto::ScreenSizeChanged().GetTypeName(), "LF.Autotest.Proto.ScreenSizeChanged");
}
