/*
 * Converts between UTF-8 bytes and UTF-32 code points. Decoding turns a stray byte, or a sequence
 * broken by a non-continuation byte, into U+FFFD. Encoding writes one to four bytes per code point
 * and ends at the first surrogate or value above U+10FFFF.
 */
#include "ios/LString.h"

namespace Unicode {

std::u32string utf8ToUtf32(const std::string& utf8) {
    std::u32string out;
    // Each input byte yields at most one code point, so this reserve is enough.
    out.reserve(utf8.size());
    char32_t value = 0;
    int pending = 0;  // continuation bytes still expected
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (pending > 0) {
            if (b >= 0x80 && b <= 0xBF) {
                // Each continuation byte adds its low six bits: for C3 A9 the value goes 0x03,
                // then 0xE9.
                value = (value << 6) | (b & 0x3F);
                if (--pending == 0) out.push_back(value);
                ++i;
            } else {
                // Broken sequence: replacement character, and the byte is
                // read again as a new first byte.
                out.push_back(U'\uFFFD');
                pending = 0;
            }
            continue;
        }
        if (b <= 0x7F) {
            out.push_back(b);
        } else if (b >= 0xC0 && b <= 0xDF) {
            value = b & 0x1F;
            pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            value = b & 0x0F;
            pending = 2;
        } else if (b >= 0xF0 && b <= 0xF7) {
            value = b & 0x07;
            pending = 3;
        } else {
            // A continuation byte without a lead (0x80 to 0xBF), or a byte from 0xF8 up, becomes
            // one U+FFFD.
            out.push_back(U'\uFFFD');
        }
        ++i;
    }
    // A sequence cut off by the end of the input is dropped.
    return out;
}

std::string utf32ToUtf8(const std::u32string& utf32) {
    std::string out;
    out.reserve(utf32.size());
    for (char32_t c : utf32) {
        if (c <= 0x7F) {
            out.push_back(static_cast<char>(c));
        } else if (c <= 0x7FF) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c <= 0xFFFF) {
            // A surrogate stops the loop, so the output holds only the characters before it.
            if (c >= 0xD800 && c <= 0xDFFF) break;
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c <= 0x10FFFF) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Values above U+10FFFF stop it the same way.
            break;
        }
    }
    return out;
}

}  // namespace Unicode
