/*
 * Converts a Proto::Record to a line-per-control text and back, and turns that text on disk into
 * the serialised bytes a play-mode TestManager takes. Writing formats each control with
 * controlLine and folds runs of equal frame steps into one line with an xN suffix. Reading splits
 * the text into lines and each line into words, and parseLine turns the words into controls
 * appended to the record. A running control count is threaded through parseLine so that repeat
 * counts cannot expand the text past kMaxControls. Any refused line empties the record and is
 * reported by its one-based line number.
 */
#include "autotest/RecordText.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "autotest/TestManager.h"
#include "native/FileManager.h"

namespace LF::Autotest {

namespace {

// Bounds of the outside text: its size, the controls it may expand to and
// one line's repeat count.
constexpr size_t kMaxTextBytes = 8u * 1024u * 1024u;
constexpr long kMaxControls = 2'000'000;
constexpr long kMaxRepeat = 1'000'000;

// For example 0.5f prints as 0.5 and 0.1f as 0.100000001, which strtof reads back to the same
// float.
std::string number(float v) {
    char buf[32];
    // Nine significant digits give every float back exactly.
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// Accepts only a whole token. Trailing text such as "1.5x" stops strtof early and is refused,
// out-of-range values set errno, and "inf" or "nan" parse but fail the finiteness check.
bool parseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A whole-token base-10 parse within [lo, hi]; input too large for long sets errno and is refused
// just like a value outside the bounds.
bool parseLong(const std::string& s, long lo, long hi, long* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Any phase other than the three named ones is written as cancelled.
const char* touchName(Proto::Touch::TouchType t) {
    switch (t) {
        case Proto::Touch::BEGAN: return "began";
        case Proto::Touch::MOVED: return "moved";
        case Proto::Touch::ENDED: return "ended";
        default: return "cancelled";
    }
}

// Inverse of parseLine for each known type: an input that is neither touch nor accelerometer is
// written as back, and a type outside the five cases gives an empty string.
std::string controlLine(const Proto::Control& c) {
    switch (c.type()) {
        case Proto::Control::INPUT: {
            const Proto::Input& in = c.input();
            if (in.type() == Proto::Input::TOUCH)
                return std::string("touch ") + touchName(in.touch().type()) + " " + std::to_string(in.touch().id()) +
                       " " + number(in.touch().x()) + " " + number(in.touch().y());
            if (in.type() == Proto::Input::ACCELEROMETER)
                return "accel " + number(in.accelerometer().x()) + " " + number(in.accelerometer().y()) + " " +
                       number(in.accelerometer().z());
            return "back";
        }
        case Proto::Control::UPDATE_DELTA:
            return "step " + number(c.update_delta().delta());
        case Proto::Control::EVENT:
            return "event " + c.event().name() + (c.event().value() ? " 1" : " 0");
        case Proto::Control::LAUNCHING_FINISHED:
            return "launch " + number(c.launching_finished().screen_size().width()) + " " +
                   number(c.launching_finished().screen_size().height());
        case Proto::Control::SCREEN_SIZE_CHANGED:
            return "size " + number(c.screen_size_changed().screen_size().width()) + " " +
                   number(c.screen_size_changed().screen_size().height());
    }
    return "";
}

// Splits on any whitespace, so runs of spaces or tabs between fields are allowed and an all-blank
// line yields no words.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// One line into controls; the reason when it is not a valid line.
std::string parseLine(const std::vector<std::string>& w, Proto::Record* record, long* total) {
    // w is non-empty here because the caller skips blank lines. A control is added only after its
    // line has passed every check, so a refused line adds nothing.
    const std::string& kind = w[0];
    auto add = [&]() -> Proto::Control* {
        ++*total;
        return record->add_controls();
    };
    if (kind == "launch" || kind == "size") {
        float width = 0, height = 0;
        if (w.size() != 3 || !parseFloat(w[1], &width) || !parseFloat(w[2], &height) || width <= 0 || height <= 0)
            return "expected \"" + kind + " WIDTH HEIGHT\" with positive sizes";
        Proto::Control* c = add();
        Proto::ScreenSize* s;
        if (kind == "launch") {
            c->set_type(Proto::Control::LAUNCHING_FINISHED);
            s = c->mutable_launching_finished()->mutable_screen_size();
        } else {
            c->set_type(Proto::Control::SCREEN_SIZE_CHANGED);
            s = c->mutable_screen_size_changed()->mutable_screen_size();
        }
        s->set_width(width);
        s->set_height(height);
        return {};
    }
    if (kind == "step") {
        float dt = 0;
        long repeat = 1;
        if (w.size() < 2 || w.size() > 3 || !parseFloat(w[1], &dt) || dt < 0)
            return "expected \"step SECONDS [xCOUNT]\" with a non-negative time";
        // The count is a separate word starting with x: "step 0.5 x30" gives 30 controls of 0.5
        // seconds, while "x" alone, "x0" or "30" are refused.
        if (w.size() == 3 && (w[2].size() < 2 || w[2][0] != 'x' || !parseLong(w[2].substr(1), 1, kMaxRepeat, &repeat)))
            return "the repeat count must be x1 to x" + std::to_string(kMaxRepeat);
        // Only a step line can add more than one control, so the bound is checked here. With
        // 1,999,990 controls so far, x20 would reach 2,000,010 and is refused before any control
        // is added.
        if (*total + repeat > kMaxControls) return "more than " + std::to_string(kMaxControls) + " controls";
        for (long i = 0; i < repeat; ++i) {
            Proto::Control* c = add();
            c->set_type(Proto::Control::UPDATE_DELTA);
            c->mutable_update_delta()->set_delta(dt);
        }
        return {};
    }
    if (kind == "touch") {
        static const std::pair<const char*, Proto::Touch::TouchType> kPhases[] = {
            {"began", Proto::Touch::BEGAN},
            {"moved", Proto::Touch::MOVED},
            {"ended", Proto::Touch::ENDED},
            {"cancelled", Proto::Touch::CANCELLED}};
        long id = 0;
        float x = 0, y = 0;
        // Ids run from 0 to 1,048,576, so the int32_t cast below keeps the value. The numbers are
        // checked before the phase, so an unknown phase is reported only on an otherwise
        // well-formed line.
        if (w.size() != 5 || !parseLong(w[2], 0, 1 << 20, &id) || !parseFloat(w[3], &x) || !parseFloat(w[4], &y))
            return "expected \"touch PHASE ID X Y\"";
        for (const auto& [name, phase] : kPhases) {
            if (w[1] != name) continue;
            Proto::Control* c = add();
            c->set_type(Proto::Control::INPUT);
            Proto::Input* in = c->mutable_input();
            in->set_type(Proto::Input::TOUCH);
            Proto::Touch* t = in->mutable_touch();
            t->set_type(phase);
            t->set_id(int32_t(id));
            t->set_x(x);
            t->set_y(y);
            return {};
        }
        return "unknown touch phase \"" + w[1] + "\"";
    }
    if (kind == "accel") {
        float x = 0, y = 0, z = 0;
        if (w.size() != 4 || !parseFloat(w[1], &x) || !parseFloat(w[2], &y) || !parseFloat(w[3], &z))
            return "expected \"accel X Y Z\"";
        Proto::Control* c = add();
        c->set_type(Proto::Control::INPUT);
        c->mutable_input()->set_type(Proto::Input::ACCELEROMETER);
        Proto::Accelerometer* a = c->mutable_input()->mutable_accelerometer();
        a->set_x(x);
        a->set_y(y);
        a->set_z(z);
        return {};
    }
    if (kind == "back") {
        if (w.size() != 1) return "\"back\" takes nothing";
        Proto::Control* c = add();
        c->set_type(Proto::Control::INPUT);
        c->mutable_input()->set_type(Proto::Input::HARDWARE_BUTTON);
        c->mutable_input()->mutable_hardware_button();
        return {};
    }
    if (kind == "event") {
        // The name must be a single word and the value exactly 0 or 1, which is what controlLine
        // writes.
        if (w.size() != 3 || (w[2] != "0" && w[2] != "1")) return "expected \"event NAME 0|1\"";
        Proto::Control* c = add();
        c->set_type(Proto::Control::EVENT);
        c->mutable_event()->set_name(w[1]);
        c->mutable_event()->set_value(w[2] == "1");
        return {};
    }
    return "unknown control \"" + kind + "\"";
}

}  // namespace

std::string recordToText(const Proto::Record& record) {
    std::string out;
    int n = record.controls_size();
    // i advances by the run length, so a folded run is written once. For example, three steps of
    // 0.5 followed by one of 0.25 give "step 0.5 x3" and then "step 0.25".
    for (int i = 0; i < n;) {
        std::string line = controlLine(record.controls(i));
        int run = 1;
        if (record.controls(i).type() == Proto::Control::UPDATE_DELTA) {
            while (i + run < n && record.controls(i + run).type() == Proto::Control::UPDATE_DELTA &&
                   record.controls(i + run).update_delta().delta() == record.controls(i).update_delta().delta())
                ++run;
            if (run > 1) line += " x" + std::to_string(run);
        }
        out += line;
        out += '\n';
        i += run;
    }
    return out;
}

bool recordFromText(const std::string& text, Proto::Record* record, std::string* error) {
    if (!record) return false;
    record->Clear();
    auto refuse = [&](const std::string& why) {
        record->Clear();
        if (error) *error = why;
        return false;
    };
    if (text.size() > kMaxTextBytes) return refuse("record text over " + std::to_string(kMaxTextBytes) + " bytes");
    long total = 0;
    size_t start = 0;
    int lineNo = 0;
    // After a final newline, start equals text.size(); that pass sees an empty line and stops. So
    // a text ending in a newline adds no extra control, and an empty text yields none.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        ++lineNo;
        start = end + 1;
        // Strips a carriage return so files with CRLF line endings parse the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = words(line);
        // A comment is any line whose first word starts with '#', so blanks may come before it.
        // lineNo still counts these lines, which keeps reported numbers equal to file line
        // numbers.
        if (w.empty() || w[0][0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::string why = parseLine(w, record, &total);
        if (!why.empty()) return refuse("line " + std::to_string(lineNo) + ": " + why);
        if (end == text.size()) break;
    }
    if (error) error->clear();
    return true;
}

bool readRecordTextFile(const std::string& path, std::string* source, std::string* error) {
    if (!source) return false;
    source->clear();
    std::vector<uint8_t> bytes;
    // The read is given the same byte bound that recordFromText applies to the text.
    if (!LNative::FileManager::readBytes(path, bytes, kMaxTextBytes)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    Proto::Record record;
    std::string why;
    if (!recordFromText(std::string(bytes.begin(), bytes.end()), &record, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    // The text is turned into wire-format bytes because that is the form play mode reads, so text
    // files and binary record files feed the same path.
    if (!record.SerializeToString(source)) {
        if (error) *error = path + ": the record cannot be serialised";
        return false;
    }
    if (error) error->clear();
    return true;
}

bool writeRecordTextFile(const Proto::Record& record, const std::string& path) {
    std::string text = recordToText(record);
    return LNative::FileManager::writeBytes(path, text.data(), text.size());
}

}  // namespace LF::Autotest
