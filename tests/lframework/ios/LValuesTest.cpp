/*
 * Checks the value classes LNumber, LDictionary and LData, and their conversion to and from
 * nlohmann::json, the platform byte container and files. Objects from the class creators are never
 * released by hand; TearDown drains the shared autorelease pool after each test. Only objects made
 * with new or alloc are released explicitly. Tracked counts its deallocations through a shared
 * int, so the dictionary tests can watch ownership. Most tests are tables: a local Case array
 * lists inputs and expected reads, and a loop checks each row, naming the row on failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ios/LData.h"
#include "ios/LDictionary.h"
#include "ios/LNumber.h"
#include "ios/LString.h"
#include "support/TestDirs.h"

namespace {

class ValuesTest : public ::testing::Test {
protected:
    // clearPool(true) frees what the test's creators left in the pool, so no object made in one
    // test outlives it.
    void TearDown() override { LAutoReleasePool::instance()->clearPool(true); }
};

// Lookups with a fresh S("b") find the entry stored under an earlier S("b"), so dictionary keys
// match by content.
LString* S(const char* utf8) { return LString::createWithUtf8(utf8); }

// Records its own death so ownership can be observed.
struct Tracked : LObject {
    // Must be set before the object's last release, because dealloc dereferences it without a
    // check.
    int* deaths;
    void dealloc() override {
        ++*deaths;
        LObject::dealloc();
    }
};

// ---------------------------------------------------------------- LNumber

TEST_F(ValuesTest, NumberCreatorsAndReads) {
    // tag 0 means integer and tag 1 means double, matching kTypeInteger and kTypeDouble below.
    // Booleans are stored as integers with tag 0.
    struct Case {
        const char* name;
        LNumber* n;
        int tag;
        int asInt;
        long long asInt64;
        double asDouble;
        bool asBool;
        const char* text;
    } cases[] = {
        {"int", LNumber::numberWithInt(-7), 0, -7, -7, -7.0, true, "-7"},
        {"int64", LNumber::numberWithInt64(0x100000002LL), 0, 2, 0x100000002LL, 4294967298.0, true, "4294967298"},
        {"bool true", LNumber::numberWithBool(true), 0, 1, 1, 1.0, true, "1"},
        {"bool false", LNumber::numberWithBool(false), 0, 0, 0, 0.0, false, "0"},
        {"double negative", LNumber::numberWithDouble(-2.7), 1, -2, -2, -2.7, true, "-2.7"},
        {"double small", LNumber::numberWithDouble(0.25), 1, 0, 0, 0.25, true, "0.25"},
        {"double six digits", LNumber::numberWithDouble(1234.56789), 1, 1234, 1234, 1234.56789, true, "1234.57"},
        {"double zero", LNumber::numberWithDouble(0.0), 1, 0, 0, 0.0, false, "0"},
        {"double huge saturates", LNumber::numberWithDouble(1e30), 1, -1, INT64_MAX, 1e30, true, "1e+30"},
    };
    // intValue keeps the low 32 bits of int64Value: 0x100000002 gives 2, and INT64_MAX from a
    // saturated 1e30 gives -1. Doubles truncate toward zero (-2.7 to -2) and print with six
    // significant digits (1234.56789 as "1234.57").
    for (const Case& c : cases) {
        EXPECT_EQ(c.n->getValueType(), c.tag) << c.name;
        EXPECT_EQ(c.n->intValue(), c.asInt) << c.name;
        EXPECT_EQ(c.n->int64Value(), c.asInt64) << c.name;
        EXPECT_DOUBLE_EQ(c.n->doubleValue(), c.asDouble) << c.name;
        EXPECT_EQ(c.n->boolValue(), c.asBool) << c.name;
        EXPECT_EQ(c.n->LStringValue()->asUtf8(), c.text) << c.name;
        EXPECT_STREQ(c.n->className(), "LNumber");
    }
    // LIntValue truncates 3.9 to 3 and returns an integer-tagged number; LDoubleValue retags an
    // integer as a double.
    LNumber* d = LNumber::numberWithDouble(3.9);
    EXPECT_EQ(d->LIntValue()->getValueType(), LValuable::kTypeInteger);
    EXPECT_EQ(d->LIntValue()->int64Value(), 3);
    EXPECT_EQ(LNumber::numberWithInt(5)->LDoubleValue()->getValueType(), LValuable::kTypeDouble);
}

TEST_F(ValuesTest, NumberEqualityIsInTheReceiversKind) {
    LNumber* one = LNumber::numberWithInt(1);
    LNumber* oneAndHalf = LNumber::numberWithDouble(1.5);
    // The other value is converted to the receiver's kind: int 1 equals trunc(1.5) = 1, but double
    // 1.5 does not equal 1.0. Strings, plain objects and null are never equal.
    struct Case {
        const char* name;
        LNumber* receiver;
        LObject* other;
        bool expected;
    } cases[] = {
        {"int vs same int", one, LNumber::numberWithInt64(1), true},
        {"int vs other int", one, LNumber::numberWithInt(2), false},
        {"int 1 truncates 1.5", one, oneAndHalf, true},
        {"double 1.5 vs int 1", oneAndHalf, one, false},
        {"double vs equal double", oneAndHalf, LNumber::numberWithDouble(1.5), true},
        {"double 2.0 vs int 2", LNumber::numberWithDouble(2.0), LNumber::numberWithInt(2), true},
        {"bool true vs int 1", LNumber::numberWithBool(true), one, true},
        {"int vs string", one, S("1"), false},
        {"int vs plain object", one, LAutorelease(new LObject), false},
        {"int vs null", one, nullptr, false},
        {"same object", oneAndHalf, oneAndHalf, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.receiver->isEquals(c.other), c.expected) << c.name;
    // Equal numbers keep identity hashes.
    EXPECT_NE(LNumber::numberWithInt(3)->hash(), LNumber::numberWithInt(3)->hash());
}

// ---------------------------------------------------------------- LDictionary

std::vector<std::string> keyTexts(LArray<LObject>* keys) {
    // Assumes every key is an LString; the static_cast is unchecked, so use it only on
    // dictionaries with string keys.
    std::vector<std::string> out;
    for (int i = 0; i < keys->count(); ++i) out.push_back(static_cast<LString*>(keys->objectAtIndex(i))->asUtf8());
    return out;
}

TEST_F(ValuesTest, DictionaryOrderIsNewestFirstAndCopiesReverse) {
    LDictionary* d = LDictionary::dictionary();
    // Each new key goes to the front: after a, b, c the keys read c, b, a, and allValues follows
    // the same order.
    d->setObjectforKey(LNumber::numberWithInt(1), S("a"));
    d->setObjectforKey(LNumber::numberWithInt(2), S("b"));
    d->setObjectforKey(LNumber::numberWithInt(3), S("c"));
    EXPECT_EQ(keyTexts(d->allKeys()), (std::vector<std::string>{"c", "b", "a"}));
    LArray<LObject>* values = d->allValues();
    ASSERT_EQ(values->count(), 3);
    EXPECT_EQ(static_cast<LNumber*>(values->objectAtIndex(0))->intValue(), 3);

    const int before = d->objectForKey(S("b"))->retainCount();
    // The copy takes the source's pairs in listed order, each becoming the newest, so its order is
    // reversed: a, b, c.
    LDictionary* copy = LDictionary::dictionaryWithDictionary(d);
    EXPECT_EQ(keyTexts(copy->allKeys()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(copy->isEqualToDictionary(d));
    // The copy shares the values, retained once more.
    EXPECT_EQ(copy->objectForKey(S("b")), d->objectForKey(S("b")));
    EXPECT_EQ(d->objectForKey(S("b"))->retainCount(), before + 1);

    LObject* objects[3];
    LObject* keys[3];
    // Both caller arrays are filled in newest-first order and must hold count() entries: keys[0]
    // is c and objects[2] is the value 1.
    d->getObjectsandKeys(objects, keys);
    EXPECT_EQ(static_cast<LString*>(keys[0])->asUtf8(), "c");
    EXPECT_EQ(static_cast<LNumber*>(objects[2])->intValue(), 1);
}

TEST_F(ValuesTest, DictionaryReplaceMovesKeyToNewest) {
    LDictionary* d = LDictionary::dictionary();
    d->setObjectforKey(S("first"), S("k"));
    d->setObjectforKey(S("other"), S("x"));
    // Setting an existing key replaces its value and moves it to the front; the count stays 2.
    d->setObjectforKey(S("second"), S("k"));
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(d->stringForKey(S("k"))->asUtf8(), "second");
    EXPECT_EQ(keyTexts(d->allKeys()), (std::vector<std::string>{"k", "x"}));
}

TEST_F(ValuesTest, DictionaryRemovalResults) {
    LDictionary* d = LDictionary::dictionary();
    d->setObjectforKey(S("1"), S("a"));
    d->setObjectforKey(S("2"), S("b"));
    // The returns are 0 for the absent key, 1 for a and 0 for b, so count is what confirms which
    // removals happened.
    EXPECT_EQ(d->removeObjectForKey(S("absent")), 0);
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(d->removeObjectForKey(S("a")), 1);
    EXPECT_EQ(d->removeObjectForKey(S("b")), 0);
    EXPECT_EQ(d->count(), 0);
    EXPECT_EQ(d->allKeys()->count(), 0);
    EXPECT_EQ(d->stringForKey(S("a")), nullptr);

    d->setObjectforKey(S("1"), S("a"));
    d->setObjectforKey(S("2"), S("b"));
    d->setObjectforKey(S("3"), S("c"));
    LArray<LObject>* drop = LArray<LObject>::create();
    drop->addObject(S("c"));
    drop->addObject(S("a"));
    // Keys listed in the array are removed whatever their order; keys that are not listed stay.
    d->removeObjectsForKeys(drop);
    EXPECT_EQ(keyTexts(d->allKeys()), (std::vector<std::string>{"b"}));
}

TEST_F(ValuesTest, DictionaryReleasesWhatItHolds) {
    int deaths = 0;
    Tracked* v = new Tracked;
    v->deaths = &deaths;
    Tracked* k = new Tracked;
    k->deaths = &deaths;
    LDictionary* d = LDictionary::dictionary();
    d->setObjectforKey(v, k);
    // After these releases the dictionary holds the only references to both Tracked objects.
    v->release();
    k->release();
    EXPECT_EQ(deaths, 0);
    // Re-setting the pair it already holds keeps both alive.
    d->setObjectforKey(v, k);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(d->objectForKey(k), v);
    // Clearing releases key and value together, so deaths goes from 0 to 2.
    d->removeAllObjects();
    EXPECT_EQ(deaths, 2);

    Tracked* v2 = new Tracked;
    v2->deaths = &deaths;
    // Made with new and init instead of a creator, so the test owns it. Releasing it releases v2,
    // which takes deaths to 3.
    LDictionary* owned = static_cast<LDictionary*>((new LDictionary)->init());
    owned->setObjectforKey(v2, S("k"));
    v2->release();
    owned->release();
    EXPECT_EQ(deaths, 3);
}

TEST_F(ValuesTest, DictionaryEquality) {
    // Pairs are set in list order, so the later pair ends up newest.
    auto make = [](std::initializer_list<std::pair<const char*, LObject*>> pairs) {
        LDictionary* d = LDictionary::dictionary();
        for (auto& p : pairs) d->setObjectforKey(p.second, S(p.first));
        return d;
    };
    LDictionary* ab = make({{"a", LNumber::numberWithInt(1)}, {"b", S("x")}});
    struct Case {
        const char* name;
        LDictionary* other;
        bool expected;
    } cases[] = {
        {"same pairs other order", make({{"b", S("x")}, {"a", LNumber::numberWithInt(1)}}), true},
        {"different value", make({{"a", LNumber::numberWithInt(2)}, {"b", S("x")}}), false},
        {"null value in other", make({{"a", nullptr}, {"b", S("x")}}), false},
        {"fewer pairs", make({{"a", LNumber::numberWithInt(1)}}), false},
        {"different key", make({{"a", LNumber::numberWithInt(1)}, {"c", S("x")}}), false},
        {"null", nullptr, false},
    };
    // Equality ignores order but needs the same keys, the same count and equal values. A null
    // value in the other dictionary, or a null dictionary, compares false.
    for (const Case& c : cases) EXPECT_EQ(ab->isEqualToDictionary(c.other), c.expected) << c.name;
}

TEST_F(ValuesTest, DictionaryInitialisersAndBulkOperations) {
    LObject* objects[] = {S("v1"), S("v2")};
    LObject* keys[] = {S("k1"), S("k2")};
    // Pairs are added in array order, so k2, added last, is listed first.
    LDictionary* a = LDictionary::allocAndAutorelease()->initWithObjectsforKeyscount(objects, keys, 2);
    EXPECT_EQ(keyTexts(a->allKeys()), (std::vector<std::string>{"k2", "k1"}));

    LObject* words[] = {S("v1"), S("k1"), S("v2"), S("k2"), S("dangling")};
    // The words alternate value then key. With 5 words the last, unpaired one is dropped, which
    // leaves the same two pairs as a.
    LDictionary* b = LDictionary::allocAndAutorelease()->initWithObjectsAndKeys(5, words);
    EXPECT_TRUE(b->isEqualToDictionary(a));

    LArray<LObject>* objs = LArray<LObject>::arrayWithObjectscount(objects, 2);
    LArray<LObject>* ks = LArray<LObject>::arrayWithObjectscount(keys, 1);
    // The arrays differ in length, 2 values against 1 key, and only one pair is made.
    LDictionary* c = LDictionary::allocAndAutorelease()->initWithObjectsforKeys(objs, ks);
    EXPECT_EQ(c->count(), 1);

    LDictionary* merged = LDictionary::dictionary();
    merged->setObjectforKey(S("old"), S("k1"));
    merged->setObjectforKey(S("keep"), S("k3"));
    // k1 from a overwrites "old", and k3 is kept, so there are 3 pairs.
    merged->addEntriesFromDictionary(a);
    EXPECT_EQ(merged->count(), 3);
    EXPECT_EQ(merged->stringForKey(S("k1"))->asUtf8(), "v1");
    // a is read newest first, so k1 is added last and is the newest.
    EXPECT_EQ(keyTexts(merged->allKeys()), (std::vector<std::string>{"k1", "k2", "k3"}));

    // setDictionary replaces the whole content, so k3 is gone and only a's two pairs remain.
    merged->setDictionary(a);
    EXPECT_EQ(merged->count(), 2);
    EXPECT_EQ(merged->stringForKey(S("k3")), nullptr);

    LDictionary* same = LDictionary::dictionary();
    same->setObjectforKey(S("x"), S("k1"));
    same->setObjectforKey(S("y"), S("k2"));
    same->setObjectforKey(S("x"), S("k3"));
    // Values match by content: the two separate S("x") values under k1 and k3 are both found,
    // newest first.
    EXPECT_EQ(keyTexts(same->allKeysForObject(S("x"))), (std::vector<std::string>{"k3", "k1"}));
}

TEST_F(ValuesTest, DictionaryOperationsWithItselfKeepItsPairs) {
    LDictionary* d = LDictionary::dictionary();
    d->setObjectforKey(S("1"), S("a"));
    d->setObjectforKey(S("2"), S("b"));
    // Merging or assigning a dictionary into itself must neither empty it nor reorder it.
    d->addEntriesFromDictionary(d);
    EXPECT_EQ(keyTexts(d->allKeys()), (std::vector<std::string>{"b", "a"}));
    d->setDictionary(d);
    EXPECT_EQ(keyTexts(d->allKeys()), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(d->stringForKey(S("a"))->asUtf8(), "1");
}

// ---------------------------------------------------------------- platform dictionary

TEST_F(ValuesTest, FromJsonObjectConversionRules) {
    // Passing nullptr and false makes parse return a discarded value instead of throwing, which
    // the next line checks.
    nlohmann::json j = nlohmann::json::parse(R"({
        "name": "caf\u00e9",
        "whole": 7.0,
        "fraction": 7.25,
        "int": -3,
        "big": 16777217,
        "small": 16777216,
        "unsigned": 18446744073709551615,
        "nested": {"inner": 2, "list": [1]},
        "list": [1, 2, 3],
        "flag": true,
        "nothing": null
    })", nullptr, false);
    ASSERT_FALSE(j.is_discarded());

    // Conversion writes what it skips to stderr; the captured text must mention "-array".
    testing::internal::CaptureStderr();
    // Whole-number values become integers (7.0 to tag 0) and fractions stay doubles. 16777216
    // becomes an integer while 16777217 stays a double, and the largest unsigned 64-bit value
    // becomes a double. Arrays, booleans and null are left out, so 11 members give 8 pairs; nested
    // likewise keeps only inner.
    LDictionary* d = LDictionary::dictionaryWithNSDictionary(j);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(log.find("-array"), std::string::npos);

    struct Case {
        const char* key;
        int tag;  // -1: absent
        double value;
    } cases[] = {
        {"whole", 0, 7},        {"fraction", 1, 7.25},        {"int", 0, -3},
        {"big", 1, 16777217},   {"small", 0, 16777216},       {"unsigned", 1, 18446744073709551615.0},
        {"list", -1, 0},        {"flag", -1, 0},              {"nothing", -1, 0},
    };
    for (const Case& c : cases) {
        LObject* v = d->objectForKey(S(c.key));
        if (c.tag < 0) {
            EXPECT_EQ(v, nullptr) << c.key;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(LValuable::valueTypeOf(v), c.tag) << c.key;
        EXPECT_DOUBLE_EQ(static_cast<LNumber*>(v)->doubleValue(), c.value) << c.key;
    }
    EXPECT_EQ(d->stringForKey(S("name"))->asUtf8(), "caf\xC3\xA9");
    LDictionary* nested = static_cast<LDictionary*>(d->objectForKey(S("nested")));
    ASSERT_NE(nested, nullptr);
    EXPECT_STREQ(nested->className(), "LDictionary");
    EXPECT_EQ(nested->count(), 1);
    EXPECT_EQ(nested->numberForKey(S("inner"))->int64Value(), 2);
    EXPECT_EQ(d->count(), 8);

    // A top level that is not an object gives null; an empty object gives an empty dictionary.
    EXPECT_EQ(LDictionary::dictionaryWithNSDictionary(nlohmann::json::array()), nullptr);
    EXPECT_EQ(LDictionary::dictionaryWithNSDictionary(nlohmann::json::object())->count(), 0);
}

TEST_F(ValuesTest, ToJsonObjectLeavesOutWhatItCannotConvert) {
    LDictionary* d = LDictionary::dictionary();
    d->setObjectforKey(LNumber::numberWithInt64(1LL << 40), S("i"));
    d->setObjectforKey(LNumber::numberWithDouble(2.5), S("d"));
    d->setObjectforKey(S("\xE2\x82\xAC"), S("s"));
    d->setObjectforKey(LDictionary::dictionary(), S("nested"));
    d->setObjectforKey(LArray<LObject>::create(), S("array"));
    d->setObjectforKey(S("value"), LNumber::numberWithInt(5));  // not a string key
    // Six pairs go in and three come out. The empty nested dictionary, the array and the pair
    // under a number key are left out.
    nlohmann::json j = d->getNSDictionary();
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 3u);
    ASSERT_TRUE(j["i"].is_number_integer());
    EXPECT_EQ(j["i"].get<int64_t>(), 1LL << 40);
    ASSERT_TRUE(j["d"].is_number_float());
    EXPECT_DOUBLE_EQ(j["d"].get<double>(), 2.5);
    ASSERT_TRUE(j["s"].is_string());
    EXPECT_EQ(j["s"].get<std::string>(), "\xE2\x82\xAC");

    // Back again: the converted pairs survive.
    LDictionary* back = LDictionary::dictionaryWithNSDictionary(j);
    EXPECT_EQ(back->count(), 3);
    // 2^40 survives the round trip as an integer, not as a double.
    EXPECT_EQ(back->numberForKey(S("i"))->getValueType(), LValuable::kTypeInteger);
}

// ---------------------------------------------------------------- LData

TEST_F(ValuesTest, Base64Table) {
    struct Case {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xFF\xFE\x3F", 4), "AP/+Pw=="},
        {std::string("\xFB\xEF\xBE", 3), "++++"},
        {std::string("\xFF\xFF\xFF", 3), "////"},
    };
    for (const Case& c : cases) {
        // Even zero bytes give a non-null LData, unlike reading an empty file below.
        LData* d = LData::dataWithBytes(c.bytes.data(), int(c.bytes.size()));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getBase64String()->asUtf8(), c.expected) << c.expected;
        LPlatformData p(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(LData::base64encode(&p), c.expected);
        // Every started group of 3 bytes yields 4 characters, so the length is (n + 2) / 3 * 4: 4
        // bytes give 8 characters.
        EXPECT_EQ(d->getBase64String()->length(), int((c.bytes.size() + 2) / 3 * 4));
    }
    // A null container encodes as an empty string, not as a failure.
    EXPECT_EQ(LData::base64encode(static_cast<const LPlatformData*>(nullptr)), "");
}

TEST_F(ValuesTest, DataCopiesAndRanges) {
    const char text[] = "0123456789";
    LData* d = LData::dataWithBytes(text, 10);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->length(), 10);
    EXPECT_STREQ(d->className(), "LData");

    char buf[16];
    struct Case {
        const char* name;
        LRange range;
        bool ok;
        const char* expected;
    } cases[] = {
        {"middle", {2, 3}, true, "234"},
        {"to the end", {7, 3}, true, "789"},
        {"empty at end", {10, 0}, true, ""},
        {"one past the end", {8, 3}, false, nullptr},
        {"start past end", {11, 0}, false, nullptr},
        {"negative start", {-1, 2}, false, nullptr},
        {"negative length", {2, -1}, false, nullptr},
        {"overflowing sum", {5, 0x7FFFFFFF}, false, nullptr},
    };
    // A range is accepted only if its start and length are non-negative and start + length is at
    // most 10. 5 + 0x7FFFFFFF must be refused, not wrapped. buf is refilled with '#' for every
    // row.
    for (const Case& c : cases) {
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(d->getBytesrange(buf, c.range), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(std::string(buf, size_t(c.range.length)), c.expected) << c.name;
        }
        // A successful read must stop after length bytes, and a refused one must write nothing;
        // one guard byte checks each case.
        EXPECT_EQ(buf[c.ok ? c.range.length : 0], '#') << c.name << ": wrote past the range";
    }

    std::memset(buf, '#', sizeof buf);
    // A prefix of 4 bytes is copied; asking for 11 of the 10 bytes fails.
    EXPECT_TRUE(d->getByteslength(buf, 4));
    EXPECT_EQ(std::string(buf, 5), "0123#");
    EXPECT_FALSE(d->getByteslength(buf, 11));
    d->getBytes(buf);
    EXPECT_EQ(std::string(buf, 10), "0123456789");

    // initWithData allocates its own buffer, with a different pointer but equal bytes;
    // isEqualToData still compares identity.
    LData* copy = LAutorelease(LData::alloc()->initWithData(d));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->bytes(), d->bytes());
    EXPECT_EQ(std::memcmp(copy->bytes(), d->bytes(), 10), 0);
    EXPECT_FALSE(copy->isEqualToData(d));  // identity only
    EXPECT_TRUE(d->isEqualToData(d));

    LPlatformData p = d->getNSSData();
    EXPECT_EQ(std::string(p.begin(), p.end()), "0123456789");
    LData* fromPlatform = LData::dataWithNSData(&p);
    ASSERT_NE(fromPlatform, nullptr);
    EXPECT_EQ(fromPlatform->length(), 10);
    // A null platform container gives null rather than empty data.
    EXPECT_EQ(LData::dataWithNSData(nullptr), nullptr);

    LData* sized = LAutorelease(LData::alloc()->initWithSize(4));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->length(), 4);
}

TEST_F(ValuesTest, DataRefusesBadSizes) {
    // alloc gives an owned object, released at the end. Refused inits return null, and the same
    // object is then initialised with abc.
    LData* d = LData::alloc();
    EXPECT_EQ(d->initWithSize(-1), nullptr);
    EXPECT_EQ(d->initWithBytes(nullptr, 3), nullptr);
    EXPECT_EQ(d->initWithBytes("x", -2), nullptr);
    ASSERT_NE(d->initWithBytes("abc", 3), nullptr);
    // Growing to 5 pads with zero bytes; a negative length fails and leaves the length at 5.
    EXPECT_TRUE(d->setLength(5));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d->bytes()), 5), std::string("abc\0\0", 5));
    EXPECT_FALSE(d->setLength(-1));
    EXPECT_EQ(d->length(), 5);
    d->release();
}

TEST_F(ValuesTest, DataFileRoundTrip) {
    const std::string dir = lftest::makeTempDir("ldata");
    LString* path = LString::createFromStdString(dir + "/blob.bin");
    std::string bytes;
    // char(i * 7) makes 1000 bytes covering all residues, zero bytes included.
    for (int i = 0; i < 1000; ++i) bytes.push_back(char(i * 7));
    LData* d = LData::dataWithBytes(bytes.data(), int(bytes.size()));
    EXPECT_TRUE(d->doWriteToFile(path, true));

    LData* back = LData::dataWithContentsOfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->bytes()), size_t(back->length())), bytes);

    // Overwriting replaces the contents.
    LData* shorter = LData::dataWithBytes("xyz", 3);
    // Both values of the second argument write the file, and the shorter write replaces the longer
    // contents.
    EXPECT_TRUE(shorter->doWriteToFile(path, false));
    LData* again = LData::dataWithContentsOfFile(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->length(), 3);

    lftest::writeFile(dir + "/empty.bin", "");
    // An empty file, a missing file, a directory and a null path all read as null. Writing into a
    // missing folder, or to a null path, returns false.
    EXPECT_EQ(LData::dataWithContentsOfFile(LString::createFromStdString(dir + "/empty.bin")), nullptr);
    EXPECT_EQ(LData::dataWithContentsOfFile(LString::createFromStdString(dir + "/missing.bin")), nullptr);
    EXPECT_EQ(LData::dataWithContentsOfFile(LString::createFromStdString(dir)), nullptr);
    EXPECT_EQ(LData::dataWithContentsOfFile(nullptr), nullptr);
    EXPECT_FALSE(d->doWriteToFile(LString::createFromStdString(dir + "/no/such/folder/x.bin"), true));
    EXPECT_FALSE(d->doWriteToFile(nullptr, true));
}

}  // namespace
