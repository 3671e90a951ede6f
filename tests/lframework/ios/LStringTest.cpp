/*
 * Tests LString and the Unicode conversions under it: UTF-8 and UTF-32 transcoding, creators,
 * concatenation, clamped substrings, equality and hashing, search, number parsing under other
 * locales, a printf-like and a positional formatter, and split and join. Most strings come from
 * autoreleasing creators, so the StringTest fixture drains the pool after each test, while the
 * Utf8 tests use no fixture. Tables carry a name or the input text into each failure message.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <thread>
#include <vector>

#include "ios/LNumber.h"
#include "ios/LString.h"

namespace {

class StringTest : public ::testing::Test {
protected:
    // Releases every string a test autoreleased, so none of them outlives its test.
    void TearDown() override { LAutoReleasePool::instance()->clearPool(true); }
};

// Returns an autoreleased string. PlatformNullAndCopies relies on this when it counts one pending
// pool entry.
LString* S(const char* utf8) { return LString::createWithUtf8(utf8); }

// Builds a UTF-32 string from a code point list, which allows cases to contain zero or U+FFFD.
std::u32string U32(std::initializer_list<char32_t> cps) { return std::u32string(cps); }

// ---------------------------------------------------------------- UTF-8

TEST(Utf8, DecodingTable) {
    // Rules in the table: any bad byte decodes to U+FFFD, and a sequence cut short re-reads the
    // byte that broke it. For example, C3 followed by 'A' yields FFFD and then 'A'. A sequence
    // truncated at the end is dropped silently, and embedded zeros are kept.
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ascii", "abc", U"abc"},
        {"two-byte", "\xC3\xA9", U32({0xE9})},
        {"three-byte", "\xE2\x82\xAC", U32({0x20AC})},
        {"four-byte", "\xF0\x9F\x98\x80", U32({0x1F600})},
        {"lone continuation", "\xA9", U32({0xFFFD})},
        {"interrupted sequence re-reads the byte", "\xC3" "A", U32({0xFFFD, 'A'})},
        {"interrupted by a new lead byte", "\xC3\xC3\xA9", U32({0xFFFD, 0xE9})},
        {"truncated at the end is dropped", "ab\xC3", U32({'a', 'b'})},
        {"truncated three-byte at the end", "\xE2\x82", U32({})},
        {"invalid lead F8", "\xF8x", U32({0xFFFD, 'x'})},
        {"invalid lead FF", "\xFF", U32({0xFFFD})},
        {"embedded zero kept", std::string("a\0b", 3), U32({'a', 0, 'b'})},
        {"empty", "", U32({})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unicode::utf8ToUtf32(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf8, EncodingTable) {
    // Each row sits on a length boundary of the 1-, 2-, 3- and 4-byte forms. A surrogate or a
    // value above U+10FFFF stops the output entirely, with no replacement character.
    struct Case {
        const char* name;
        std::u32string text;
        std::string expected;
    } cases[] = {
        {"ascii", U"abc", "abc"},
        {"U+007F", U32({0x7F}), "\x7F"},
        {"U+0080", U32({0x80}), "\xC2\x80"},
        {"U+07FF", U32({0x7FF}), "\xDF\xBF"},
        {"U+0800", U32({0x800}), "\xE0\xA0\x80"},
        {"U+D7FF", U32({0xD7FF}), "\xED\x9F\xBF"},
        {"U+E000", U32({0xE000}), "\xEE\x80\x80"},
        {"U+FFFF", U32({0xFFFF}), "\xEF\xBF\xBF"},
        {"U+10000", U32({0x10000}), "\xF0\x90\x80\x80"},
        {"U+10FFFF", U32({0x10FFFF}), "\xF4\x8F\xBF\xBF"},
        {"surrogate ends the output", U32({'a', 0xD800, 'b'}), "a"},
        {"low surrogate ends the output", U32({'x', 0xDFFF}), "x"},
        {"above U+10FFFF ends the output", U32({'a', 'b', 0x110000, 'c'}), "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unicode::utf32ToUtf8(c.text), c.expected) << c.name;
    }
}

TEST(Utf8, RoundTripOfEveryScalarValueSample) {
    std::u32string all;
    // The loop steps by 1 below 0x800 to cover every 1- and 2-byte form, then by 97 to sample the
    // rest.
    for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 97)) {
        // Surrogates are skipped because the encoder would stop at them.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        all.push_back(c);
    }
    EXPECT_EQ(Unicode::utf8ToUtf32(Unicode::utf32ToUtf8(all)), all);
}

// ---------------------------------------------------------------- creators

TEST_F(StringTest, CreatorsTable) {
    const char32_t abc[] = U"abc";
    // This array has no terminator, so it needs the explicit length of 3.
    const char32_t withZero[] = {'a', 0, 'b'};
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        const char* name;
        LString* s;
        std::u32string expected;
    } cases[] = {
        {"utf32 up to terminator", LString::createWithUtf32(abc, -1), U"abc"},
        {"utf32 length 0", LString::createWithUtf32(abc, 0), U""},
        {"utf32 exact length keeps zero", LString::createWithUtf32(withZero, 3), U32({'a', 0, 'b'})},
        {"utf32 null", LString::createWithUtf32(nullptr, -1), U""},
        {"utf8 whole", LString::createWithUtf8("caf\xC3\xA9"), U32({'c', 'a', 'f', 0xE9})},
        {"utf8 length in bytes", LString::createWithUtf8("caf\xC3\xA9", 3), U"caf"},
        {"ascii keeps bytes", LString::createWithAscii("a\xE9"), U32({'a', 0xE9})},
        {"ascii length", LString::createWithAscii("abcdef", 2), U"ab"},
        {"std string", LString::createFromStdString(std::string("x\0y", 3)), U32({'x', 0, 'y'})},
        {"from int", LString::createFromInt(-42), U"-42"},
        {"from platform", LString::fromPlatformString(&euro), U32({0x20AC})},
    };
    // Rows cover several input rules. Length -1 reads up to the terminator, and a null UTF-32
    // pointer gives an empty string rather than null. The UTF-8 length counts bytes, and the ASCII
    // creator maps each byte to one code point. Every creator must give a non-null object of
    // string type.
    for (const Case& c : cases) {
        ASSERT_NE(c.s, nullptr) << c.name;
        EXPECT_EQ(c.s->asUtf32(), c.expected) << c.name;
        EXPECT_EQ(c.s->getValueType(), LValuable::kTypeString) << c.name;
        EXPECT_STREQ(c.s->className(), "LString");
    }
}

TEST_F(StringTest, PlatformNullAndCopies) {
    // A null platform string gives null, unlike createWithUtf32(nullptr), which gives an empty
    // string.
    EXPECT_EQ(LString::fromPlatformString(nullptr), nullptr);
    LString* a = S("hello");
    // copy returns a new object with one reference that is not in the pool, so only a is pending
    // and c must be released by hand.
    LString* c = a->copy();
    EXPECT_NE(c, a);
    EXPECT_TRUE(c->isEqualToString(a));
    EXPECT_EQ(c->retainCount(), 1);
    EXPECT_EQ(LAutoReleasePool::instance()->pendingCount(), 1u);  // only a
    c->release();
    LString* w = LString::stringWithString(a);
    EXPECT_NE(w, a);
    EXPECT_TRUE(w->isEqualToString(a));
    // The platform string here is UTF-8 in and UTF-8 out.
    EXPECT_EQ(S("\xC3\xA9t\xC3\xA9")->getPlatformString(), "\xC3\xA9t\xC3\xA9");
}

// ---------------------------------------------------------------- concat

TEST_F(StringTest, ConcatenationEndsAtFirstZero) {
    const char32_t z[] = {'b', 0, 'c'};
    LString* a = S("a");
    LString* b = LString::createWithUtf32(z, 3);
    // Concatenation stops at the first zero in an operand: b holds b, 0, c, so the result is "ab".
    // newConcat hands back an owned string, which is why it alone is released.
    LString* owned = LString::newConcat(a, b);
    EXPECT_EQ(owned->asUtf32(), U"ab");
    owned->release();
    EXPECT_EQ(LString::concat(a, S("xy"))->asUtf8(), "axy");
    EXPECT_EQ((*a + S("1"))->asUtf8(), "a1");
    EXPECT_EQ((*a + *S("2"))->asUtf8(), "a2");
    EXPECT_EQ((S("3") + *a)->asUtf8(), "3a");
}

// ---------------------------------------------------------------- substrings

TEST_F(StringTest, SubstringsIncludingOutOfRangeAreClamped) {
    // substringFromIndex and substringToIndex count a negative index from the end, so -2 on
    // "hello" starts at 3. A range instead clamps its start to 0: {-2, 4} covers only up to index
    // 2, giving "he". Ranges past the end, negative lengths and location plus length overflowing
    // int are all clamped.
    LString* h = S("hello");
    struct Case {
        const char* name;
        LString* got;
        const char* expected;
    } cases[] = {
        {"from 1", h->substringFromIndex(1), "ello"},
        {"from -2", h->substringFromIndex(-2), "lo"},
        {"from 0", h->substringFromIndex(0), "hello"},
        {"from length", h->substringFromIndex(5), ""},
        {"from past end", h->substringFromIndex(9), ""},
        {"from far negative", h->substringFromIndex(-9), "hello"},
        {"to 2", h->substringToIndex(2), "he"},
        {"to -1", h->substringToIndex(-1), "hell"},
        {"to past end", h->substringToIndex(50), "hello"},
        {"to far negative", h->substringToIndex(-50), ""},
        {"range inside", h->substringWithRange({1, 3}), "ell"},
        {"range past end", h->substringWithRange({3, 10}), "lo"},
        {"range negative start", h->substringWithRange({-2, 4}), "he"},
        {"range wholly outside", h->substringWithRange({7, 2}), ""},
        {"range negative length", h->substringWithRange({2, -1}), ""},
        {"range overflowing int", h->substringWithRange({2, 0x7FFFFFFF}), "llo"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.got, nullptr) << c.name;
        EXPECT_EQ(c.got->asUtf8(), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- compare, search

TEST_F(StringTest, EqualityRules) {
    LString* a = S("same");
    LString* b = S("same");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isEqualToString(b));
    // Equality compares content, not identity. Another class fails even with the same text, as
    // with LNumber 7 and a plain LObject.
    EXPECT_TRUE(a->isEquals(b));
    EXPECT_FALSE(a->isEqualToString(nullptr));
    EXPECT_FALSE(a->isEquals(nullptr));
    EXPECT_FALSE(a->isEqualToString(S("sam")));
    EXPECT_FALSE(a->isEqualToString(S("samE")));
    EXPECT_FALSE(S("7")->isEquals(LNumber::numberWithInt(7)));
    LObject plain;
    EXPECT_FALSE(a->isEquals(&plain));
}

TEST_F(StringTest, HashIsFnv1aOverWholeCodePoints) {
    // FNV-1a's 32-bit offset basis is the hash of the empty string.
    EXPECT_EQ(S("")->hash(), 0x811C9DC5u);
    uint32_t h = 0x811C9DC5u;
    // Each whole code point is folded in a single step. For example, 0x1F600 is one XOR and one
    // multiply, not four UTF-8 bytes.
    for (char32_t c : U32({'a', 0x20AC, 0x1F600})) h = (h ^ uint32_t(c)) * 16777619u;
    EXPECT_EQ(LString::createWithUtf32(U"a\u20AC\U0001F600")->hash(), h);
    EXPECT_EQ(S("abc")->hash(), S("abc")->hash());
    EXPECT_NE(S("abc")->hash(), S("abd")->hash());
}

// The hash is cached, so deletion must invalidate it. The rows show that deletion clamps like
// substringWithRange: {-3, 4} on "hello" ends at 1 and removes only 'h', and {9, 1} removes
// nothing.
TEST_F(StringTest, HashFollowsDeletion) {
    struct Case {
        const char* text;
        LRange range;
        const char* remaining;
    } cases[] = {
        {"hello world", {5, 6}, "hello"},
        {"hello", {0, 1}, "ello"},
        {"hello", {3, 100}, "hel"},
        {"hello", {-3, 4}, "ello"},
        {"hello", {9, 1}, "hello"},
        {"hello", {0, 5}, ""},
    };
    for (const Case& c : cases) {
        LString* s = S(c.text);
        (void)s->hash();  // fill the cache first
        s->deleteCharactersInRange(c.range);
        EXPECT_EQ(s->asUtf8(), c.remaining) << c.text;
        EXPECT_EQ(s->hash(), S(c.remaining)->hash()) << c.text;
        EXPECT_TRUE(s->isEqualToString(S(c.remaining))) << c.text;
    }
}

// Eight threads fill the cache of one unhashed string at once, and all must match the hash of an
// equal string computed alone.
TEST_F(StringTest, HashFilledFromManyThreadsAgrees) {
    LString* s = S("a string hashed by several threads at once");
    const uint32_t expected = S("a string hashed by several threads at once")->hash();
    std::vector<std::thread> threads;
    std::vector<uint32_t> seen(8);
    for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { seen[t] = s->hash(); });
    for (auto& t : threads) t.join();
    for (uint32_t h : seen) EXPECT_EQ(h, expected);
}

TEST_F(StringTest, SearchTable) {
    struct Case {
        const char* text;
        const char* needle;
        int location, length;
    } cases[] = {
        {"hello", "lo", 3, 2},
        {"hello", "xyz", 0, 0},
        {"hello", "", 0, 0},
        {"hi", "high", 0, 0},
        {"hello", "l", 2, 1},
        {"hello", "hello", 0, 5},
        {"\xC3\xA9t\xC3\xA9", "t\xC3\xA9", 1, 2},
    };
    // A missing needle, an empty needle or a needle longer than the text gives {0, 0}. Locations
    // count code points, so "té" in "été" starts at 1.
    for (const Case& c : cases) {
        LRange r = S(c.text)->rangeOfString(S(c.needle));
        EXPECT_EQ(r.location, c.location) << c.text << " / " << c.needle;
        EXPECT_EQ(r.length, c.length) << c.text << " / " << c.needle;
    }
    // A null needle returns a zero length instead of failing.
    LRange none = S("x")->rangeOfString(nullptr);
    EXPECT_EQ(none.length, 0);
}

TEST_F(StringTest, PrefixSuffixAndCharacters) {
    LString* s = S("prefix_body.png");
    EXPECT_TRUE(s->hasPrefix(S("prefix_")));
    // An empty prefix or suffix always matches, and one longer than the text never does.
    EXPECT_TRUE(s->hasPrefix(S("")));
    EXPECT_FALSE(s->hasPrefix(S("body")));
    EXPECT_FALSE(S("ab")->hasPrefix(S("abc")));
    EXPECT_TRUE(s->hasSuffix(S(".png")));
    EXPECT_TRUE(s->hasSuffix(S("")));
    EXPECT_FALSE(s->hasSuffix(S(".jpg")));
    EXPECT_FALSE(S("ng")->hasSuffix(S("png")));

    char32_t buf[4];
    // Filling with 0xFF shows which slots getCharacters really wrote.
    std::memset(buf, 0xFF, sizeof buf);
    S("ab\xC3\xA9")->getCharacters(buf);
    EXPECT_EQ(buf[0], U'a');
    EXPECT_EQ(buf[2], char32_t(0xE9));
    // Three code points are written, then a zero terminator, so the buffer needs length + 1 slots.
    EXPECT_EQ(buf[3], char32_t(0));
    // An index past the end reads as zero.
    EXPECT_EQ(S("ab")->characterAtIndex(5), char32_t(0));
}

TEST_F(StringTest, NarrowingConversions) {
    LString* s = LString::createWithUtf32(U"A\u00E9\u20AC");
    // getStdString and getAsciiCopy keep only the low byte of each code point: U+00E9 becomes E9
    // and U+20AC becomes AC.
    EXPECT_EQ(s->getStdString(), std::string("A\xE9\xAC"));
    char* copy = s->getAsciiCopy();
    EXPECT_STREQ(copy, "A\xE9\xAC");
    // getAsciiCopy allocates with new[], so the caller frees it with delete[].
    delete[] copy;
    EXPECT_EQ(s->asUtf8(), "A\xC3\xA9\xE2\x82\xAC");
    // The length counts the lone surrogate as one code point: a, b, D800, c, d gives 5.
    EXPECT_EQ(LString::createWithUtf32(U"ab\xD800" U"cd")->length(), 5);
}

TEST_F(StringTest, Utf8OutputStopsAtSurrogate) {
    const char32_t t[] = {'o', 'k', 0xD800, 'x', 0};
    // UTF-8 output stops at the first surrogate, so 'x' is lost.
    EXPECT_EQ(LString::createWithUtf32(t)->asUtf8(), "ok");
}

// ---------------------------------------------------------------- number reads

struct NumberReadCase {
    const char* text;
    int asInt;
    long long asInt64;
    double asDouble;
    // Only the exact text "true" reads as true; "1" does not.
    bool asBool;
    // Reads leading hex digits, stopping at the first non-hex character, so "false" gives 0xfa.
    int asHex;
    // Skips to the first digit and ignores any sign, so "-15" gives 15 and "lvl-7x" gives 7.
    int scanned;
};

// Each row gives every reader's result for the same text. Decimal reads skip leading whitespace
// and stop at the first non-digit, so "0x10" reads 0. The int, hex and scan readers cap 9000000000
// at 2147483647, while the 64-bit reader keeps it. doubleValue reads the exponent in "2.5e3", but
// intValue stops at the dot.
const NumberReadCase kNumberReads[] = {
    {" 42abc", 42, 42, 42, false, 0x42abc, 42},
    {"3.7", 3, 3, 3.7, false, 3, 3},
    {"0x10", 0, 0, 0, false, 16, 0},
    {"abc", 0, 0, 0, false, 0xabc, 0},
    {"-15", -15, -15, -15, false, -0x15, 15},
    {"1", 1, 1, 1, false, 1, 1},
    {"true", 0, 0, 0, true, 0, 0},
    {"false", 0, 0, 0, false, 0xfa, 0},
    {"1A", 1, 1, 1, false, 26, 1},
    {"ff", 0, 0, 0, false, 255, 0},
    {"lvl-7x", 0, 0, 0, false, 0, 7},
    {"2.5e3 rest", 2, 2, 2500, false, 0x2, 2},
    {"9000000000", 2147483647, 9000000000LL, 9e9, false, 0x7FFFFFFF, 2147483647},
    {"", 0, 0, 0, false, 0, 0},
    {"  \t\n12", 12, 12, 12, false, 0x12, 12},
};

// The table is shared, so the locale tests below can repeat the same reads.
void checkNumberReads() {
    for (const NumberReadCase& c : kNumberReads) {
        LString* s = LString::createWithUtf8(c.text);
        EXPECT_EQ(s->intValue(), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(s->int64Value(), c.asInt64) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(s->doubleValue(), c.asDouble) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(s->floatValue(), static_cast<float>(c.asDouble)) << '"' << c.text << '"';
        EXPECT_EQ(s->boolValue(), c.asBool) << '"' << c.text << '"';
        EXPECT_EQ(s->getValueFromHex(), c.asHex) << '"' << c.text << '"';
        EXPECT_EQ(s->scanForIntValue(), c.scanned) << '"' << c.text << '"';
    }
    // A null string gives the fallback value.
    EXPECT_EQ(LString::toInt(nullptr, 9), 9);
    EXPECT_EQ(LString::toInt(LString::createWithUtf8("12"), 9), 12);
    EXPECT_FLOAT_EQ(LString::toFloat(nullptr, 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(LString::toFloat(LString::createWithUtf8("0.25"), 1.5f), 0.25f);
}

TEST_F(StringTest, NumberReads) { checkNumberReads(); }

// A decimal comma and digit grouping in the global locale must not change
// what is read or written.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups digits by three, so a locale-aware formatter would print 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

class GlobalLocaleGuard {
public:
    // std::locale::global returns the locale it replaces, and the destructor restores that locale
    // even when the test fails early.
    explicit GlobalLocaleGuard(const std::locale& l) : saved_(std::locale::global(l)) {}
    ~GlobalLocaleGuard() { std::locale::global(saved_); }

private:
    std::locale saved_;
};

TEST_F(StringTest, NumberReadsAndFormattingIgnoreAGlobalCommaLocale) {
    // The locale takes ownership of the facet created with new.
    GlobalLocaleGuard guard(std::locale(std::locale::classic(), new CommaPunct));
    checkNumberReads();
    // The outputs show that neither the comma decimal point nor digit grouping reaches the
    // formatters.
    EXPECT_EQ(LString::format("%1 %2", 1234567, 2.5)->asUtf8(), "1234567 2.5");
    EXPECT_EQ(LNumber::numberWithDouble(0.125)->LStringValue()->asUtf8(), "0.125");
}

TEST_F(StringTest, NumberReadsUnderGermanSystemLocale) {
    std::locale german;
    try {
        // If the named locale is not installed, its construction throws and the test is skipped.
        german = std::locale("de_DE.UTF-8");
    } catch (const std::exception&) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    GlobalLocaleGuard guard(german);
    const char* savedC = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the returned string.
    std::string saved = savedC ? savedC : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    checkNumberReads();
    EXPECT_EQ(LString::format("%1", 1.5)->asUtf8(), "1.5");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(StringTest, ValuableConversions) {
    LString* s = S("12.75");
    // LStringValue returns a distinct but equal string.
    LString* sv = s->LStringValue();
    EXPECT_NE(sv, s);
    EXPECT_TRUE(sv->isEqualToString(s));
    LNumber* i = s->LIntValue();
    EXPECT_EQ(i->getValueType(), LValuable::kTypeInteger);
    // LIntValue truncates 12.75 to 12 and returns an integer-typed number.
    EXPECT_EQ(i->int64Value(), 12);
    LNumber* d = s->LDoubleValue();
    EXPECT_EQ(d->getValueType(), LValuable::kTypeDouble);
    EXPECT_DOUBLE_EQ(d->doubleValue(), 12.75);
}

// ---------------------------------------------------------------- printf-like formatter

TEST_F(StringTest, StringWithFormatTable) {
    LString* apple = S("apple");
    LString* pear = S("pear");
    const char32_t zeroInside[] = {'a', 'b', 0, 'c'};
    // The zero at index 2 means %@ inserts only "ab".
    LString* cut = LString::createWithUtf32(zeroInside, 4);
    struct Case {
        const char* name;
        const char* format;
        // Arguments are machine words, so both integers and LString pointers are passed as
        // intptr_t.
        std::vector<intptr_t> args;
        const char* expected;
    } cases[] = {
        {"negative", "%d items", {-12}, "-12 items"},
        {"width 3", "%3d", {7}, "007"},
        {"width 3 negative", "%3d", {-5}, "-005"},
        {"leading zero width", "%03d", {5}, "005"},
        {"width smaller than number", "%2d", {12345}, "12345"},
        {"negative width pads nothing", "%-3d", {5}, "5"},
        {"width zero", "%0d", {5}, "5"},
        {"int min", "%d", {int64_t(INT32_MIN)}, "-2147483648"},
        {"word narrowed to 32 bits", "%d", {intptr_t(0x100000005LL)}, "5"},
        {"two strings", "%@_%@", {intptr_t(apple), intptr_t(pear)}, "apple_pear"},
        {"null string", "[%@]", {0}, "[]"},
        {"string cut at zero", "%@!", {intptr_t(cut)}, "ab!"},
        {"%f emits nothing and takes nothing", "a%fb%d", {3}, "ab3"},
        {"mixed", "%@ has %d/%2d", {intptr_t(apple), 3, 4}, "apple has 3/04"},
        {"no conversions", "plain text", {}, "plain text"},
        {"missing int argument", "%d and %d", {1}, "1 and "},
        {"missing string argument", "<%@>", {}, "<>"},
        {"missing width argument", "x%4d", {}, "x"},
        {"trailing percent", "100%", {}, "100%"},
        {"unknown conversion copied", "%x%d", {9}, "%x9"},
        {"percent percent", "a%%b", {}, "a%%b"},
        {"width not ending in d", "%12s", {1}, "%12s"},
        {"huge width is capped", "%99999999999999999999d", {1}, nullptr},
        {"unicode copied", "\xC3\xA9%d\xE2\x82\xAC", {1}, "\xC3\xA9" "1\xE2\x82\xAC"},
    };
    // Width pads with zeros, and a minus sign is added before the padding, so "%3d" of -5 gives
    // "-005". A negative or zero width pads nothing, and %d narrows the word to 32 bits. %f takes
    // no argument and prints nothing, and a missing argument prints nothing. Unknown conversions
    // and "%%" are copied unchanged.
    for (const Case& c : cases) {
        LString* got = LString::stringWithFormat(S(c.format), c.args.data(), int(c.args.size()));
        ASSERT_NE(got, nullptr) << c.name;
        // A null expectation marks the capped-width row, which checks only a bound on length and
        // the final digit.
        if (c.expected) {
            EXPECT_EQ(got->asUtf8(), c.expected) << c.name;
        } else {
            EXPECT_LE(got->length(), 1024) << c.name;
            EXPECT_EQ(got->asUtf8().back(), '1') << c.name;
        }
    }
}

TEST_F(StringTest, StringWithFormatStopsAtZeroAndTakesWordList) {
    const char32_t fmt[] = {'%', 'd', 0, '%', 'd'};
    LString* f = LString::createWithUtf32(fmt, 5);
    // The format ends at its first zero, so the second %d is never reached.
    EXPECT_EQ(LString::stringWithFormat(f, {1, 2})->asUtf8(), "1");
    // The list overload accepts LString pointers and integers mixed together.
    EXPECT_EQ(LString::stringWithFormat(S("%@=%d"), {S("k"), 4})->asUtf8(), "k=4");
    EXPECT_EQ(LString::stringWithFormat(S("%@"), {nullptr})->asUtf8(), "");
    // A null format gives an empty string, not null.
    EXPECT_EQ(LString::stringWithFormat(nullptr, nullptr, 0)->length(), 0);
}

// ---------------------------------------------------------------- positional formatter

TEST_F(StringTest, PositionalFormatTable) {
    struct Case {
        const char* name;
        LString* got;
        const char* expected;
    } cases[] = {
        {"two ints", LString::format("Level %1 of %2", 3, 10), "Level 3 of 10"},
        {"index past arguments stays", LString::format("%3", 1, 2), "%3"},
        {"trailing percent", LString::format("100%", 1), "100%"},
        {"percent without digit", LString::format("%a %1", 5), "%a 5"},
        {"zero index stays", LString::format("%0/%1", 5), "%0/5"},
        {"reordered", LString::format("%2-%1", 1, 2), "2-1"},
        {"repeated", LString::format("%1%1", 7), "77"},
        {"inserted text not rescanned", LString::format("%1", std::string("%2"), 9), "%2"},
        {"two-digit index", LString::format("%10|%1", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), "10|1"},
        {"huge index stays", LString::format("%99999999999999999999999", 1), "%99999999999999999999999"},
        {"long long", LString::format("%1", 1234567890123LL), "1234567890123"},
        {"double six digits", LString::format("%1", 3.14159265), "3.14159"},
        {"double whole", LString::format("%1", 2.0), "2"},
        {"LString argument", LString::format("<%1>", S("\xC3\xA9")), "<\xC3\xA9>"},
        {"null LString argument", LString::format("<%1>", static_cast<LString*>(nullptr)), "<>"},
        {"LString format", LString::format(S("\xE2\x82\xAC%1"), 5), "\xE2\x82\xAC" "5"},
        {"no arguments", LString::format("%1 stays"), "%1 stays"},
    };
    // %N takes the Nth argument, counting from 1, and both digits of %10 are read. %0, an index
    // past the arguments, a non-digit after % and a huge index are all left as written. Inserted
    // text is not rescanned. Doubles print up to six significant digits with trailing zeros
    // dropped, so 2.0 prints as 2.
    for (const Case& c : cases) {
        ASSERT_NE(c.got, nullptr) << c.name;
        EXPECT_EQ(c.got->asUtf8(), c.expected) << c.name;
    }
    // _format returns a std::string, and toStringList converts each argument by the same rules as
    // format.
    EXPECT_EQ(LString::_format("a%1", 1), "a1");
    EXPECT_EQ(LString::toStringList(1, 2.5, std::string("x")), (std::vector<std::string>{"1", "2.5", "x"}));
}

// ---------------------------------------------------------------- split and join

std::vector<std::string> pieces(LArray<LString>* a) {
    std::vector<std::string> out;
    // Collects each element's UTF-8 text for comparison.
    for (int i = 0; i < a->count(); ++i) out.push_back(a->objectAtIndex(i)->asUtf8());
    return out;
}

TEST_F(StringTest, SplitTable) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    } cases[] = {
        {"", ",", {}},
        {"a", ",", {"a"}},
        {"a,b", ",", {"a", "b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a"}},
        {",", ",", {""}},
        {"one::two::three", "::", {"one", "two", "three"}},
        {"x\xC3\xA9y\xC3\xA9z", "\xC3\xA9", {"x", "y", "z"}},
        {"abc", "", {"abc"}},
    };
    // An empty text gives no pieces, and an empty separator returns the whole text as one piece.
    // Leading and doubled separators produce empty pieces, but a trailing separator adds none:
    // "a," gives {"a"}, and "," gives {""}.
    for (const Case& c : cases) {
        LArray<LString>* a = S(c.text)->componentsSeparatedByString(S(c.separator));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(pieces(a), c.expected) << '"' << c.text << "\" by \"" << c.separator << '"';
    }
    LArray<LString>* owned = S("p q")->newComponentsSeparatedByString(S(" "));
    // The new variant returns an array the caller owns with one reference, so it is released by
    // hand.
    EXPECT_EQ(owned->retainCount(), 1);
    EXPECT_EQ(pieces(owned), (std::vector<std::string>{"p", "q"}));
    owned->release();
}

TEST_F(StringTest, JoinRules) {
    LArray<LString>* empty = LArray<LString>::create();
    // Joining an empty or null array gives null.
    EXPECT_EQ(LString::stringFromComponents(empty, S(",")), nullptr);
    EXPECT_EQ(LString::stringFromComponents(nullptr, S(",")), nullptr);

    LArray<LString>* one = LArray<LString>::create();
    LString* only = S("only");
    one->addObject(only);
    // A single element is returned as the same object, not as a copy.
    EXPECT_EQ(LString::stringFromComponents(one, S(",")), only);

    struct Case {
        const char* text;
        const char* separator;
    } cases[] = {{"a,b,c", ","}, {"a,,b", ","}, {",x", ","}, {"1::2", "::"}};
    for (const Case& c : cases) {
        LArray<LString>* parts = S(c.text)->componentsSeparatedByString(S(c.separator));
        LString* joined = LString::stringFromComponents(parts, S(c.separator));
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->asUtf8(), c.text);
    }
}

}  // namespace
