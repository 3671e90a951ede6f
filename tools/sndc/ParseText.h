#pragma once
// The pieces of the sound builder's text formats (scores and effect
// descriptions) that both parsers read the same way.

#include <string>
#include <vector>

namespace sndc {

// The words of a line up to a comment: a '#' that begins a word (so that
// sharps such as F#5 stay notes).
std::vector<std::string> words(const std::string& line);

// A whole word as a finite number; false for anything else (trailing
// characters, nan, inf, empty).
bool parseNumber(const std::string& s, double& out);

}  // namespace sndc
