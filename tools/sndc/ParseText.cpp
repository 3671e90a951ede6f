// Words and numbers of the sound builder's text formats.

#include "ParseText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace sndc {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t end = 0;
    // A '#' ends the line only at the start or after whitespace, so "F#5" stays one word while "x
    // #y" keeps only x.
    while (end < line.size() && !(line[end] == '#' && (end == 0 || std::isspace(static_cast<unsigned char>(line[end - 1])))))
        ++end;
    std::istringstream in(line.substr(0, end));
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod must consume the whole word, so "3x" fails, and nan and inf are refused.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace sndc
