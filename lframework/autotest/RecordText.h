#pragma once
// A plain-text form of a Record, for sessions kept beside the tests where
// a person can read and review them. One control per line, in order:
//
//   launch W H               launching finished, surface W x H pixels
//   size W H                 surface size changed
//   step DT [xN]             a frame step of DT seconds (N in a row)
//   touch began|moved|ended|cancelled ID X Y
//   accel X Y Z
//   back                     the hardware back button
//   event NAME 0|1           an event the application reports
//
// Numbers are written so that they read back to the same float. Blank
// lines and lines starting with '#' are ignored. The text is outside data:
// its size, line count and repeat counts are bounded, and any line that is
// not one of the forms above refuses the whole text with its line number.

#include <string>

#include "autotest/Control.h"

namespace LF::Autotest {

// The record as text (runs of equal frame steps folded into one line).
std::string recordToText(const Proto::Record& record);

// Fills *record from the text; false (record emptied) with *error naming
// the faulty line when the text is refused.
bool recordFromText(const std::string& text, Proto::Record* record, std::string* error);

// Reads a text record file into the serialised form a play-mode
// TestManager takes.
bool readRecordTextFile(const std::string& path, std::string* source, std::string* error);
// Writes the record's text form atomically.
bool writeRecordTextFile(const Proto::Record& record, const std::string& path);

}  // namespace LF::Autotest
