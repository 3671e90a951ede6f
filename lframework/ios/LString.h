#pragma once
// LString: reference-counted text of Unicode code points (UTF-32) with a
// cached FNV-1a hash, usable as a dictionary key. Indices, lengths and
// ranges count code points. Unicode: the UTF-8 <-> UTF-32 converter.

#include <cstdint>
#include <initializer_list>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "ios/LObject.h"
#include "ios/LValuable.h"

// A location and a length, counting code points (strings) or bytes (data).
struct LRange {
    int location;
    int length;
};

inline LRange LMakeRange(int location, int length) { return LRange{location, length}; }

namespace Unicode {
// Decodes UTF-8 into code points; malformed bytes become U+FFFD, a sequence
// cut off by the end of the input is dropped.
std::u32string utf8ToUtf32(const std::string& utf8);
// Encodes code points as UTF-8; a surrogate or a value above U+10FFFF ends
// the conversion (the output holds what came before it).
std::string utf32ToUtf8(const std::u32string& utf32);
}  // namespace Unicode

// The platform's own string type on this system: UTF-8 bytes.
using LPlatformString = std::string;

class LString : public LValuable {
public:
    // One argument word of stringWithFormat: an int or an LString*.
    struct FormatWord {
        intptr_t word;
        FormatWord(int v) : word(static_cast<intptr_t>(v)) {}
        FormatWord(const LString* s) : word(reinterpret_cast<intptr_t>(s)) {}
        FormatWord(std::nullptr_t) : word(0) {}
    };

    LString();
    const char* className() const override { return "LString"; }

    // ---- creators (autoreleased unless the name says new or copy) ----
    // length < 0: up to the first U+0000; otherwise exactly length units.
    static LString* createWithUtf32(const char32_t* text, int length = -1);
    static LString* createWithUtf8(const char* text, int length = -1);
    // Each byte becomes one code point without decoding (7-bit text).
    static LString* createWithAscii(const char* text, int length = -1);
    static LString* createFromStdString(const std::string& s);
    static LString* createFromInt(int value);
    // Null for null; otherwise the UTF-8 text of the platform string.
    static LString* fromPlatformString(const LPlatformString* s);
    static LString* fromNSString(const LPlatformString* s) { return fromPlatformString(s); }
    static LString* stringWithString(const LString* other);
    // A new string with the same text, owned by the caller.
    LString* copy() const;
    // An empty autoreleased string object on which an initialiser is called next.
    static LString* allocAndAutorelease();

    // Initialisers behind the creators; each sets the string tag.
    LObject* init() override;
    LString* initWithUtf32(const char32_t* text, int length = -1);
    LString* initWithUtf8(const char* text, int length = -1);
    LString* initWithAscii(const char* text, int length = -1);
    LString* initWithU32String(const std::u32string& text);

    // ---- combining and cutting ----
    // a followed by b, owned by the caller; ends at the first U+0000.
    static LString* newConcat(const LString* a, const LString* b);
    static LString* concat(const LString* a, const LString* b);
    // Out-of-range parts of the range are clamped to the text.
    LString* substringWithRange(LRange range) const;
    // A negative index counts from the end; the result is clamped.
    LString* substringFromIndex(int index) const;
    LString* substringToIndex(int index) const;
    LArray<LString>* componentsSeparatedByString(const LString* separator) const;
    LArray<LString>* newComponentsSeparatedByString(const LString* separator) const;
    // Null for an empty array, the element itself for one element,
    // otherwise the elements joined with the separator (autoreleased).
    static LString* stringFromComponents(LArray<LString>* parts, const LString* separator);
    // Removes the range (clamped) in place and invalidates the cached hash.
    virtual void deleteCharactersInRange(LRange range);

    // ---- comparing and searching ----
    int length() const { return static_cast<int>(text_.size()); }
    uint32_t hash() override;
    bool isEqualToString(const LString* other) const;
    bool isEquals(LObject* other) override;
    // First occurrence, (0, 0) when empty, longer than the text, or absent.
    LRange rangeOfString(const LString* needle) const;
    bool hasPrefix(const LString* prefix) const;
    bool hasSuffix(const LString* suffix) const;
    // Copies length() + 1 code points (with the terminating U+0000).
    void getCharacters(char32_t* buffer) const;
    // Code point at index, 0 outside the text.
    char32_t characterAtIndex(int index) const;

    // ---- conversions out ----
    std::string asUtf8() const;
    const std::u32string& asUtf32() const { return text_; }
    // Each code point narrowed to its low byte (7-bit text).
    std::string getStdString() const;
    // The narrowed text in a new zero-terminated array (free with delete[]).
    char* getAsciiCopy() const;
    LPlatformString getPlatformString() const { return asUtf8(); }
    LPlatformString getNSString() const { return asUtf8(); }

    // Number reads: leading white space skipped, the longest valid prefix
    // read in the classic C locale, 0 when nothing can be read.
    int intValue() const;
    long long int64Value() const;
    float floatValue() const;
    double doubleValue() const;
    // "true" gives true, anything else false.
    bool boolValue() const;
    // Hexadecimal read ("ff" and "0xff" both 255).
    int getValueFromHex() const;
    // Skips to the first decimal digit and reads the number there.
    int scanForIntValue() const;
    static int toInt(LString* s, int fallback);
    static float toFloat(LString* s, float fallback);

    LString* LStringValue() override;
    LNumber* LIntValue() override;
    LNumber* LDoubleValue() override;

    // ---- formatters ----
    // printf-like: "%d", "%<width>d", "%@" (LString*), "%f" (emits nothing).
    // Arguments are machine words, each an int or an LString*; an argument
    // past argCount emits nothing.
    static LString* stringWithFormat(const LString* format, const intptr_t* args, int argCount);
    static LString* stringWithFormat(const LString* format, std::initializer_list<FormatWord> args);

    // Positional: "%1".."%N" replaced by the stream text of the arguments.
    template <class... Args>
    static LString* format(const std::string& fmt, const Args&... args) {
        return createFromStdString(_format(fmt, args...));
    }
    template <class... Args>
    static LString* format(const LString* fmt, const Args&... args) {
        return createFromStdString(_format(fmt ? fmt->asUtf8() : std::string(), args...));
    }
    // The whole result of the positional formatter as a UTF-8 string.
    template <class... Args>
    static std::string _format(const std::string& fmt, const Args&... args) {
        return _do_format(fmt, toStringList(args...));
    }
    // The text of one argument (classic locale; strings as UTF-8).
    template <class T>
    static std::string _formatArg(const T& value) {
        if constexpr (std::is_convertible_v<T, const LString*>) {
            const LString* s = value;
            return s ? s->asUtf8() : std::string();
        } else {
            std::ostringstream os;
            os.imbue(std::locale::classic());
            os << value;
            return os.str();
        }
    }
    template <class... Args>
    static std::vector<std::string> toStringList(const Args&... args) {
        return std::vector<std::string>{_formatArg(args)...};
    }
    static std::string _do_format(const std::string& fmt, const std::vector<std::string>& list);

private:
    std::u32string text_;
    std::atomic<uint32_t> hash_;
};

LString* operator+(const LString& a, const LString* b);
LString* operator+(const LString& a, const LString& b);
LString* operator+(const LString* a, const LString& b);
