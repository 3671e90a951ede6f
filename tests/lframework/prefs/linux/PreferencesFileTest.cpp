/*
 * Tests the preferences file format and the PreferencesFile class on disk. The format tests
 * round-trip a map of edge-case values through encodePreferences and decodePreferences. They also
 * check that every prefix and every one-bit flip of an encoded file is refused, and they re-seal
 * hand-made bodies with a correct CRC-32 trailer so that only record parsing can reject them. The
 * disk tests use the fixture's fresh data folder to check how damaged, unreadable and missing
 * files load, and where saves go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <limits>
#include <zlib.h>

#include "lframework/prefs/PrefsTestSupport.h"
#include "prefs/linux/PreferencesFile.h"

using LNative::decodePreferences;
using LNative::encodePreferences;
using LNative::PreferencesFile;
using LNative::PrefMap;
using LNative::PrefType;
using LNative::PrefValue;

namespace {

// Covers each type's extremes, infinity, negative zero, NaN, multibyte UTF-8, an empty string, an
// embedded NUL, an empty key and a key holding spaces, a colon and a newline.
PrefMap sampleValues() {
    PrefMap m;
    m["int.max"] = PrefValue::ofInt(std::numeric_limits<int>::max());
    m["int.min"] = PrefValue::ofInt(std::numeric_limits<int>::min());
    m["i64.max"] = PrefValue::ofInt64(std::numeric_limits<int64_t>::max());
    m["i64.min"] = PrefValue::ofInt64(std::numeric_limits<int64_t>::min());
    m["float"] = PrefValue::ofFloat(0.1f);
    m["float.inf"] = PrefValue::ofFloat(-std::numeric_limits<float>::infinity());
    m["double"] = PrefValue::ofDouble(1.0 / 3.0);
    m["double.negzero"] = PrefValue::ofDouble(-0.0);
    m["double.nan"] = PrefValue::ofDouble(std::numeric_limits<double>::quiet_NaN());
    m["bool.t"] = PrefValue::ofBool(true);
    m["bool.f"] = PrefValue::ofBool(false);
    m["str.utf8"] = PrefValue::ofString("Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\x88");
    m["str.empty"] = PrefValue::ofString("");
    // Text that looks like the file's own structure must stay data.
    m["str.tricky"] = PrefValue::ofString("a\nEND 0 00000000\ns 3:abc 1:x\n");
    // The explicit length of 3 keeps the NUL; built from the literal alone, the string would stop
    // before it.
    m["str.nul"] = PrefValue::ofString(std::string("x\0y", 3));
    m[""] = PrefValue::ofInt(7);
    m["key with spaces: and colons\n"] = PrefValue::ofInt(8);
    return m;
}

TEST(PreferencesFileFormat, EveryTypeRoundTripsExactly) {
    PrefMap in = sampleValues();
    std::string bytes = encodePreferences(in);
    PrefMap out;
    std::string reason;
    ASSERT_TRUE(decodePreferences(bytes, out, reason)) << reason;
    ASSERT_EQ(out.size(), in.size());
    for (const auto& [key, value] : in) {
        ASSERT_TRUE(out.count(key)) << key;
        EXPECT_TRUE(out[key] == value) << key;
    }
    // NaN and the sign of zero are checked directly, because an ordinary floating comparison
    // treats -0.0 as equal to 0.0 and NaN as equal to nothing.
    EXPECT_TRUE(std::isnan(out["double.nan"].real));
    EXPECT_TRUE(std::signbit(out["double.negzero"].real));
    // The value is narrowed back to float, so the check is that the float survives exactly, not
    // that it equals the decimal 0.1.
    EXPECT_EQ(float(out["float"].real), 0.1f);

    PrefMap empty;
    // Even an empty map must encode to something that decodes.
    ASSERT_TRUE(decodePreferences(encodePreferences(PrefMap{}), empty, reason)) << reason;
    EXPECT_TRUE(empty.empty());
}

TEST(PreferencesFileFormat, EveryTruncationAndEveryByteFlipIsRefused) {
    PrefMap in;
    in["a"] = PrefValue::ofInt(1);
    in["b"] = PrefValue::ofString("two");
    in["c"] = PrefValue::ofDouble(3.5);
    std::string bytes = encodePreferences(in);
    PrefMap out;
    std::string reason;
    // Every proper prefix is refused, from the empty string up to one byte short of the whole.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(decodePreferences(bytes.substr(0, n), out, reason)) << "prefix of " << n << " bytes";
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string damaged = bytes;
        // The lowest bit of each byte is flipped, one byte at a time. Only the return value is
        // checked, so out and reason are reused.
        damaged[i] = char(damaged[i] ^ 0x01);
        EXPECT_FALSE(decodePreferences(damaged, out, reason)) << "flip at " << i;
    }
}

TEST(PreferencesFileFormat, StructuralFaultsBehindAValidChecksumAreRefused) {
    // Re-seal hand-made bodies with a correct trailer so that only the
    // record parser can catch them.
    auto seal = [](const std::string& body, int count) {
        // The magic line is included in the checksum. The trailer is "END", the record count and
        // the CRC as 8 lowercase hex digits.
        std::string withMagic = "NIBBLO-PREFERENCES 1\n" + body;
        uLong c = crc32(0L, Z_NULL, 0);
        c = crc32(c, reinterpret_cast<const Bytef*>(withMagic.data()), uInt(withMagic.size()));
        char trailer[64];
        std::snprintf(trailer, sizeof trailer, "END %d %08lx\n", count, static_cast<unsigned long>(c));
        return withMagic + trailer;
    };
    // The fields are length-prefixed, as in "i 1:a 2:12": type i, key "a", value text "12". valid
    // says whether decoding must succeed.
    struct Case {
        const char* name;
        std::string body;
        int count;
        bool valid;
    } cases[] = {
        {"well formed", "i 1:a 2:12\n", 1, true},
        {"count mismatch", "i 1:a 2:12\n", 2, false},
        {"unknown type", "x 1:a 2:12\n", 1, false},
        {"int out of 32-bit range", "i 1:a 10:4294967296\n", 1, false},
        {"int with junk", "i 1:a 3:12x\n", 1, false},
        {"bool not 0/1", "b 1:a 1:2\n", 1, false},
        {"double not 16 hex digits", "d 1:a 3:abc\n", 1, false},
        {"length past the end", "s 1:a 99:x\n", 1, false},
        {"repeated key", "i 1:a 1:1\ni 1:a 1:2\n", 2, false},
        {"missing newline", "i 1:a 1:1", 1, false},
    };
    for (const Case& c : cases) {
        PrefMap out;
        std::string reason;
        EXPECT_EQ(decodePreferences(seal(c.body, c.count), out, reason), c.valid) << c.name << ": " << reason;
    }
}

class PreferencesFileOnDisk : public prefstest::PrefsFixture {};

TEST_F(PreferencesFileOnDisk, DamagedFileIsMovedAsideReportedAndNotOverwritten) {
    std::filesystem::create_directories(dataHome_ + "/nibblo");
    const std::string garbage = "this is not a preferences file\n";
    lftest::writeFile(prefsPath(), garbage);

    PreferencesFile file(prefsPath());
    // A damaged file leaves the values empty and names the damage in problem(). Its bytes stay
    // unchanged at movedAsidePath(), and nothing remains at the original path.
    EXPECT_EQ(file.load(), PreferencesFile::LoadResult::MovedAside);
    EXPECT_TRUE(file.values().empty());
    EXPECT_NE(file.problem().find("damaged"), std::string::npos);
    ASSERT_FALSE(file.movedAsidePath().empty());
    EXPECT_EQ(lftest::readFile(file.movedAsidePath()), garbage);
    EXPECT_FALSE(std::filesystem::exists(prefsPath()));

    // A save after the move writes a new file at prefsPath() without touching the moved copy, and
    // a new PreferencesFile then loads it normally.
    file.values()["k"] = PrefValue::ofInt(5);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(lftest::readFile(file.movedAsidePath()), garbage);  // still kept

    PreferencesFile again(prefsPath());
    ASSERT_EQ(again.load(), PreferencesFile::LoadResult::Loaded);
    EXPECT_EQ(again.values().at("k").integer, 5);
}

TEST_F(PreferencesFileOnDisk, UnreadablePathIsReportedAndNeverReplaced) {
    // A folder where the file should be cannot be read; saving must not
    // replace it either.
    std::filesystem::create_directories(prefsPath() + "/inside");
    PreferencesFile file(prefsPath());
    // A folder at the file's path gives Unreadable, unlike Missing, and save then refuses rather
    // than replacing the folder.
    EXPECT_EQ(file.load(), PreferencesFile::LoadResult::Unreadable);
    EXPECT_FALSE(file.problem().empty());
    file.values()["k"] = PrefValue::ofInt(1);
    EXPECT_FALSE(file.save());
    EXPECT_TRUE(std::filesystem::is_directory(prefsPath() + "/inside"));
}

TEST_F(PreferencesFileOnDisk, SaveCreatesPrivateFolderAndLeavesNoTemporaryFile) {
    PreferencesFile file(prefsPath());
    EXPECT_EQ(file.load(), PreferencesFile::LoadResult::Missing);
    file.values()["k"] = PrefValue::ofString("v");
    ASSERT_TRUE(file.save());
    auto perms = std::filesystem::status(dataHome_ + "/nibblo").permissions();
    // Masking with perms::all leaves only the permission bits, which must equal owner_all: group
    // and others get no access.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    EXPECT_FALSE(std::filesystem::exists(prefsPath() + ".tmp"));

    // A temporary file left by an interrupted write does not disturb reading.
    lftest::writeFile(prefsPath() + ".tmp", "half a file");
    // A leftover ".tmp" file with garbage in it is ignored, because load reads only the
    // preferences file itself.
    PreferencesFile again(prefsPath());
    ASSERT_EQ(again.load(), PreferencesFile::LoadResult::Loaded);
    EXPECT_EQ(again.values().at("k").text, "v");
}

}  // namespace
