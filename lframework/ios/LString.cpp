/*
 * Implements a reference-counted string of Unicode code points. Each creator allocates an LString,
 * fills text_ through one of the init methods, and passes it to finish, which autoreleases it.
 * Methods named new… and copy instead return an object the caller owns. The hash is computed
 * lazily and cached in hash_, with 0 meaning "not computed"; init and deleteCharactersInRange
 * reset it to 0. There are two formatters: stringWithFormat walks printf-like conversions over
 * machine-word arguments, and _do_format replaces positional "%N" markers with arguments already
 * turned into text.
 */
#include "ios/LString.h"

#include <algorithm>
#include <cstring>

#include "ios/LNumber.h"

namespace {

// Length of a zero-terminated code-point string.
size_t u32len(const char32_t* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// Finishes a creator: releases a failed object, autoreleases a good one.
LString* finish(LString* s, LString* initialised) {
    if (!initialised) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

// Clamps [location, location + length) to [0, size) using 64-bit
// arithmetic; gives the start and the count.
void clampRange(LRange r, size_t size, size_t& start, size_t& count) {
    // Signed 64-bit values keep location + length from overflowing int and let a negative location
    // or length clamp instead of wrapping.
    int64_t begin = r.location;
    int64_t end = begin + static_cast<int64_t>(r.length);
    const int64_t n = static_cast<int64_t>(size);
    // With size 10, (-2, 5) gives start 0 and count 3. (5, -3) gives end 2, which is clamped up to
    // begin, so start is 5 and count is 0.
    begin = std::clamp<int64_t>(begin, 0, n);
    end = std::clamp<int64_t>(end, begin, n);
    start = static_cast<size_t>(begin);
    count = static_cast<size_t>(end - begin);
}

template <class T>
T readNumber(const std::string& text) {
    // The classic locale makes "1.5" read the same whatever the global locale is. value starts at
    // zero, and a failed extraction also leaves zero.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    in >> value;
    return value;
}

}  // namespace

// A hash_ of 0 marks the hash as not yet computed, so a new string always hashes on first use.
LString::LString() : text_(), hash_(0) { valueType_ = kTypeString; }

// ---- creators ----

LString* LString::allocAndAutorelease() {
    // No initialiser runs here, so the text is empty and the string tag comes from the
    // constructor.
    LString* s = new LString;
    s->autorelease();
    return s;
}

LString* LString::createWithUtf32(const char32_t* text, int length) {
    LString* s = new LString;
    return finish(s, s->initWithUtf32(text, length));
}

LString* LString::createWithUtf8(const char* text, int length) {
    LString* s = new LString;
    return finish(s, s->initWithUtf8(text, length));
}

LString* LString::createWithAscii(const char* text, int length) {
    LString* s = new LString;
    return finish(s, s->initWithAscii(text, length));
}

LString* LString::createFromStdString(const std::string& str) {
    // length is an int, so the byte count is capped at INT32_MAX and any longer input is cut
    // there.
    return createWithUtf8(str.data(), static_cast<int>(std::min<size_t>(str.size(), INT32_MAX)));
}

// Goes through the positional formatter, so the number is written by an ostream in the classic
// locale, e.g. -42 gives "-42".
LString* LString::createFromInt(int value) { return format("%1", value); }

LString* LString::fromPlatformString(const LPlatformString* s) {
    if (!s) return nullptr;
    return createFromStdString(*s);
}

LString* LString::stringWithString(const LString* other) {
    LString* s = new LString;
    // A null other gives an empty string rather than null.
    return finish(s, s->initWithU32String(other ? other->text_ : std::u32string()));
}

// Not autoreleased: the caller owns the new object and must release it.
LString* LString::copy() const {
    LString* s = new LString;
    s->initWithU32String(text_);
    return s;
}

LObject* LString::init() {
    valueType_ = kTypeString;
    text_.clear();
    // Resetting to 0 makes the next hash() recompute from the new text.
    hash_.store(0, std::memory_order_relaxed);
    return this;
}

LString* LString::initWithUtf32(const char32_t* text, int length) {
    init();
    if (!text) return this;
    // A negative length scans to the first U+0000. An explicit length copies exactly that many
    // units, including any embedded zeros.
    const size_t n = length < 0 ? u32len(text) : static_cast<size_t>(length);
    text_.assign(text, n);
    return this;
}

LString* LString::initWithUtf8(const char* text, int length) {
    init();
    if (!text) return this;
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    // Copying exactly n bytes lets decoding run past embedded zero bytes when an explicit length
    // is given.
    text_ = Unicode::utf8ToUtf32(std::string(text, n));
    return this;
}

LString* LString::initWithAscii(const char* text, int length) {
    init();
    if (!text) return this;
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    text_.resize(n);
    // The unsigned char cast maps bytes 0x80–0xFF to U+0080–U+00FF instead of sign-extending them
    // to huge values.
    for (size_t i = 0; i < n; ++i) text_[i] = static_cast<unsigned char>(text[i]);
    return this;
}

LString* LString::initWithU32String(const std::u32string& text) {
    init();
    text_ = text;
    return this;
}

// ---- combining and cutting ----

LString* LString::newConcat(const LString* a, const LString* b) {
    std::u32string joined;
    if (a) joined = a->text_;
    if (b) joined += b->text_;
    // The join stops at the first U+0000 from either operand, so a b that holds a zero can also
    // cut off its own later text.
    const size_t zero = joined.find(U'\0');
    if (zero != std::u32string::npos) joined.resize(zero);
    LString* s = new LString;
    s->initWithU32String(joined);
    return s;
}

LString* LString::concat(const LString* a, const LString* b) { return LAutorelease(newConcat(a, b)); }

LString* operator+(const LString& a, const LString* b) { return LString::concat(&a, b); }
LString* operator+(const LString& a, const LString& b) { return LString::concat(&a, &b); }
LString* operator+(const LString* a, const LString& b) { return LString::concat(a, &b); }

LString* LString::substringWithRange(LRange range) const {
    size_t start, count;
    clampRange(range, text_.size(), start, count);
    LString* s = new LString;
    return finish(s, s->initWithU32String(text_.substr(start, count)));
}

LString* LString::substringFromIndex(int index) const {
    int64_t i = index;
    // A negative index counts from the end. For length 10, -3 becomes 7 (the last three code
    // points), and -20 becomes -10, which is clamped to 0.
    if (i < 0) i += length();
    i = std::clamp<int64_t>(i, 0, length());
    // After clamping, i is in [0, length()], so the length passed here is never negative.
    return substringWithRange(LMakeRange(static_cast<int>(i), length() - static_cast<int>(i)));
}

LString* LString::substringToIndex(int index) const {
    int64_t i = index;
    if (i < 0) i += length();
    i = std::clamp<int64_t>(i, 0, length());
    return substringWithRange(LMakeRange(0, static_cast<int>(i)));
}

// The returned array is owned by the caller.
LArray<LString>* LString::newComponentsSeparatedByString(const LString* separator) const {
    LArray<LString>* parts = new LArray<LString>;
    parts->init();
    const size_t n = text_.size();
    // Empty text gives an empty array, not one empty piece.
    if (n == 0) return parts;
    // An empty (or missing) separator cannot split: the whole text is the
    // only piece.
    if (!separator || separator->text_.empty()) {
        parts->addObject(LString::stringWithString(this));
        return parts;
    }
    const std::u32string& sep = separator->text_;
    size_t p = 0;
    // For "a,,b" split on ",": p=0 yields "a", p=2 yields "", and p=3 yields "b". A trailing
    // separator, as in "a,", moves p to n, so no trailing empty piece is produced.
    while (p < n) {
        size_t match = text_.find(sep, p);
        size_t end = match == std::u32string::npos ? n : match;
        LString* piece = new LString;
        piece->initWithU32String(text_.substr(p, end - p));
        parts->addObject(piece);
        // Balances the reference from new once the piece has been added.
        piece->release();
        p = match == std::u32string::npos ? n : match + sep.size();
    }
    return parts;
}

LArray<LString>* LString::componentsSeparatedByString(const LString* separator) const {
    return LAutorelease(newComponentsSeparatedByString(separator));
}

LString* LString::stringFromComponents(LArray<LString>* parts, const LString* separator) {
    if (!parts || parts->count() == 0) return nullptr;
    // A single element is returned as-is, not copied, and not autoreleased again.
    if (parts->count() == 1) return parts->objectAtIndex(0);
    std::u32string joined;
    for (int i = 0; i < parts->count(); ++i) {
        // A null separator joins with nothing. A null element adds no text but still gets its
        // separators: ["a", null, "b"] with "-" gives "a--b".
        if (i > 0 && separator) joined += separator->text_;
        if (LString* s = parts->objectAtIndex(i)) joined += s->text_;
    }
    LString* s = new LString;
    return finish(s, s->initWithU32String(joined));
}

void LString::deleteCharactersInRange(LRange range) {
    size_t start, count;
    clampRange(range, text_.size(), start, count);
    text_.erase(start, count);
    // The text changed, so the cached hash is cleared.
    hash_.store(0, std::memory_order_relaxed);
}

// ---- comparing and searching ----

uint32_t LString::hash() {
    uint32_t h = hash_.load(std::memory_order_relaxed);
    // A text whose hash is exactly 0 cannot be cached and is rehashed on every call.
    if (h != 0) return h;
    // 32-bit FNV-1a, applied to each code point as a whole word rather than byte by byte.
    h = 0x811C9DC5u;
    for (char32_t c : text_) {
        h ^= static_cast<uint32_t>(c);
        h *= 16777619u;
    }
    // Every thread computes the same value, so a plain store is enough.
    hash_.store(h, std::memory_order_relaxed);
    return h;
}

bool LString::isEqualToString(const LString* other) const {
    if (!other) return false;
    if (other == this) return true;
    // Cheap checks come first: size, then the cached hashes. The full comparison runs only when
    // both match.
    if (text_.size() != other->text_.size()) return false;
    // The const_cast is needed because hash() writes the cache.
    if (const_cast<LString*>(this)->hash() != const_cast<LString*>(other)->hash()) return false;
    return text_ == other->text_;
}

bool LString::isEquals(LObject* other) {
    if (!other) return false;
    // Any object not tagged as a string compares unequal, even one with the same text.
    if (valueTypeOf(other) != kTypeString) return false;
    return isEqualToString(static_cast<LString*>(other));
}

LRange LString::rangeOfString(const LString* needle) const {
    // A real match always has a non-zero length, so a result of length 0 means "not found".
    if (!needle || needle->text_.empty() || needle->text_.size() > text_.size()) return LMakeRange(0, 0);
    size_t at = text_.find(needle->text_);
    if (at == std::u32string::npos) return LMakeRange(0, 0);
    return LMakeRange(static_cast<int>(at), needle->length());
}

bool LString::hasPrefix(const LString* prefix) const {
    // A null or empty prefix matches every string, including an empty one.
    if (!prefix || prefix->text_.empty()) return true;
    return text_.size() >= prefix->text_.size() && text_.compare(0, prefix->text_.size(), prefix->text_) == 0;
}

bool LString::hasSuffix(const LString* suffix) const {
    if (!suffix || suffix->text_.empty()) return true;
    const size_t n = suffix->text_.size();
    return text_.size() >= n && text_.compare(text_.size() - n, n, suffix->text_) == 0;
}

void LString::getCharacters(char32_t* buffer) const {
    // buffer must hold length() + 1 code points. c_str() supplies the terminating zero.
    std::memcpy(buffer, text_.c_str(), (text_.size() + 1) * sizeof(char32_t));
}

char32_t LString::characterAtIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= text_.size()) return 0;
    return text_[static_cast<size_t>(index)];
}

// ---- conversions out ----

std::string LString::asUtf8() const { return Unicode::utf32ToUtf8(text_); }

std::string LString::getStdString() const {
    std::string out(text_.size(), '\0');
    // High bits are dropped, so U+0141 becomes 0x41, which is 'A'.
    for (size_t i = 0; i < text_.size(); ++i) out[i] = static_cast<char>(text_[i] & 0xFF);
    return out;
}

char* LString::getAsciiCopy() const {
    // The caller owns the array and frees it with delete[].
    char* out = new char[text_.size() + 1];
    for (size_t i = 0; i < text_.size(); ++i) out[i] = static_cast<char>(text_[i] & 0xFF);
    out[text_.size()] = '\0';
    return out;
}

// Each number read converts to UTF-8 first, then parses with readNumber.
int LString::intValue() const { return readNumber<int>(asUtf8()); }
long long LString::int64Value() const { return readNumber<long long>(asUtf8()); }
float LString::floatValue() const { return readNumber<float>(asUtf8()); }
double LString::doubleValue() const { return readNumber<double>(asUtf8()); }

bool LString::boolValue() const {
    std::istringstream in(asUtf8());
    in.imbue(std::locale::classic());
    bool value = false;
    in >> std::boolalpha >> value;
    return value;
}

int LString::getValueFromHex() const {
    std::istringstream in(asUtf8());
    in.imbue(std::locale::classic());
    int value = 0;
    in >> std::hex >> value;
    return value;
}

int LString::scanForIntValue() const {
    size_t i = 0;
    while (i < text_.size() && !(text_[i] >= U'0' && text_[i] <= U'9')) ++i;
    // No digit at all gives 0.
    if (i == text_.size()) return 0;
    return readNumber<int>(Unicode::utf32ToUtf8(text_.substr(i)));
}

// The fallback is used only for a null string; a non-numeric string gives 0.
int LString::toInt(LString* s, int fallback) { return s ? s->intValue() : fallback; }
float LString::toFloat(LString* s, float fallback) { return s ? s->floatValue() : fallback; }

LString* LString::LStringValue() { return stringWithString(this); }
LNumber* LString::LIntValue() { return LNumber::numberWithInt(intValue()); }
LNumber* LString::LDoubleValue() { return LNumber::numberWithDouble(doubleValue()); }

// ---- formatters ----

namespace {

// Decimal text of v, with at least width digits (zero padded after the sign).
void appendDecimal(std::u32string& out, int32_t v, int width) {
    // Widening to 64 bits lets INT32_MIN be negated without overflow.
    int64_t x = v;
    if (x < 0) {
        out.push_back(U'-');
        x = -x;
    }
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + x % 10);
        x /= 10;
    } while (x > 0);
    // Padding goes after the sign and counts digits only, so -7 with width 3 gives "-007". Width 0
    // or a negative width adds no padding.
    for (int i = n; i < width; ++i) out.push_back(U'0');
    while (n > 0) out.push_back(static_cast<char32_t>(digits[--n]));
}

// Widths above this are cut to it: no format of the program needs more and
// a huge width would only exhaust memory.
constexpr int kMaxFormatWidth = 1024;

}  // namespace

LString* LString::stringWithFormat(const LString* format, const intptr_t* args, int argCount) {
    std::u32string out;
    if (format) {
        const std::u32string& f = format->text_;
        // find returns npos when there is no U+0000, and min then uses the full size.
        const size_t end = std::min(f.size(), f.find(U'\0'));
        int next = 0;
        // Words are consumed in order. Once they run out, conversions still advance through the
        // format but emit nothing.
        auto takeArg = [&](intptr_t& word) {
            if (!args || next >= argCount) return false;
            word = args[next++];
            return true;
        };
        size_t i = 0;
        while (i < end) {
            const char32_t c = f[i];
            if (c != U'%') {
                out.push_back(c);
                ++i;
                continue;
            }
            if (i + 1 >= end) {  // trailing "%": copied
                out.push_back(c);
                break;
            }
            const char32_t k = f[i + 1];
            // "%f" emits nothing and takes no word, so the next conversion gets the word that
            // would have followed.
            if (k == U'f') {
                i += 2;
            } else if (k == U'@') {
                intptr_t w;
                if (takeArg(w)) {
                    // The word is read as an LString pointer. A null word emits nothing, and the
                    // text is cut at its first U+0000.
                    const LString* s = reinterpret_cast<const LString*>(w);
                    if (s) {
                        const size_t z = s->text_.find(U'\0');
                        out.append(s->text_, 0, z);
                    }
                }
                i += 2;
            } else if (k == U'd') {
                intptr_t w;
                // The word is cut to 32 bits before printing.
                if (takeArg(w)) appendDecimal(out, static_cast<int32_t>(w), 0);
                i += 2;
            } else {
                // A width: digits and '-' characters up to a 'd'.
                size_t j = i + 1;
                while (j < end && ((f[j] >= U'0' && f[j] <= U'9') || f[j] == U'-')) ++j;
                // For "%05d" with 42: the leading '0' is skipped, the width is 5, and the output
                // is "00042". Any '-' among the characters makes the width negative, which means
                // no padding.
                if (j > i + 1 && j < end && f[j] == U'd') {
                    size_t from = i + 1;
                    if (f[from] == U'0') ++from;  // one leading zero means nothing
                    bool negative = false;
                    int64_t width = 0;
                    for (size_t p = from; p < j; ++p) {
                        if (f[p] == U'-') {
                            negative = true;
                        } else {
                            // Clamping at each step keeps a long run of digits from overflowing
                            // width.
                            width = std::min<int64_t>(width * 10 + (f[p] - U'0'), kMaxFormatWidth);
                        }
                    }
                    if (negative) width = -width;
                    intptr_t w;
                    if (takeArg(w)) appendDecimal(out, static_cast<int32_t>(w), static_cast<int>(width));
                    i = j + 1;
                } else {
                    // Unknown conversion: the "%" is copied and the following
                    // characters are read as plain text.
                    out.push_back(c);
                    // "%%" is no escape: each "%" is copied, so "%%d" prints "%" and then runs a
                    // %d conversion.
                    ++i;
                }
            }
        }
    }
    LString* s = new LString;
    return finish(s, s->initWithU32String(out));
}

LString* LString::stringWithFormat(const LString* format, std::initializer_list<FormatWord> args) {
    std::vector<intptr_t> words;
    words.reserve(args.size());
    // Each FormatWord already holds its argument as an intptr_t, so the list is flattened into the
    // array form.
    for (const FormatWord& w : args) words.push_back(w.word);
    return stringWithFormat(format, words.data(), static_cast<int>(words.size()));
}

std::string LString::_do_format(const std::string& fmt, const std::vector<std::string>& list) {
    std::string out;
    out.reserve(fmt.size());
    size_t i = 0;
    const size_t n = fmt.size();
    while (i < n) {
        // A "%" not followed by a digit, including one at the very end, is copied unchanged.
        if (fmt[i] != '%' || i + 1 >= n || fmt[i + 1] < '0' || fmt[i + 1] > '9') {
            out.push_back(fmt[i]);
            ++i;
            continue;
        }
        size_t j = i + 1;
        uint64_t index = 0;
        while (j < n && fmt[j] >= '0' && fmt[j] <= '9') {
            // Once index exceeds the list size it stops growing, so long digit runs cannot
            // overflow, and the value stays out of range.
            if (index <= list.size()) index = index * 10 + static_cast<uint64_t>(fmt[j] - '0');
            ++j;
        }
        // Digits are read greedily and are 1-based: with two arguments "%12" is copied as "%12",
        // and "%0" is always copied.
        if (index >= 1 && index <= list.size()) {
            out += list[index - 1];
        } else {
            out.append(fmt, i, j - i);
        }
        i = j;
    }
    return out;
}
