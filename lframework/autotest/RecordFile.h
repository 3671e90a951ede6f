#pragma once
// Test records on disk: a file holds one serialised Record. Files are
// outside data: a file that is too large, cannot be read, does not parse or
// holds a control that cannot be played is refused with a reason.

#include <string>

#include "autotest/Control.h"

namespace LF::Autotest {

// Writes the record atomically (the previous file stays whole on failure).
bool writeRecordFile(const Record& record, const std::string& path);

// Reads the file into *source, the text a play-mode TestManager takes. On
// refusal *source is empty and *error (when given) says why.
bool readRecordFile(const std::string& path, std::string* source, std::string* error);

}  // namespace LF::Autotest
