/*
 * Checks an address before the transport gets it: no space or control byte, and an http or https
 * scheme in any case.
 */
#include "net/HttpTransport.h"

#include <cctype>

namespace LNet {

bool isFetchableUrl(const std::string& url) {
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    const size_t colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) scheme.push_back(char(std::tolower(static_cast<unsigned char>(url[i]))));
    return scheme == "http" || scheme == "https";
}

}  // namespace LNet
