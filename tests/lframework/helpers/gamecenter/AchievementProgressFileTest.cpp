/*
 * Checks AchievementProgressFile's JSON format for per-achievement percents. Encode and decode
 * must round-trip exactly, save and load must give back the same maps, and any malformed text must
 * be refused as a whole with the output map left empty. It also checks which player ids pass
 * isSafePlayerId and that jsonDepthWithin counts only brackets outside strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "helpers/gamecenter/AchievementProgressFile.h"
#include "helpers/servicefiles/ServiceFiles.h"
#include "support/TestDirs.h"

using LServices::AchievementProgressFile;
using LServices::PercentMap;

namespace {

// Builds a document around a percents value. The default head is the accepted format name with
// version 1, and tests pass another head to break those fields.
std::string wrap(const std::string& percents, const std::string& head = R"("format":"nibblo-achievement-percents","version":1)") {
    return "{" + head + ",\"percents\":" + percents + "}";
}

TEST(AchievementProgressFile, RoundTripsThroughTextAndFile) {
    // Covers an empty map; zero, negative and fractional values; a non-ASCII identifier; a
    // 256-character identifier; and 1/3, whose double must come back unchanged because the maps
    // are compared exactly.
    const PercentMap maps[] = {
        {},
        {{"com.example.wyv.acFloater1", 12.5}, {"x", 100}, {"y", 0}, {"z", -3}},
        {{"\xE6\x97\xA5\xE6\x9C\xAC", 1.0 / 3.0}, {std::string(256, 'a'), 99.999}},
    };
    std::string dir = lftest::makeTempDir("progress-files");
    int n = 0;
    for (const PercentMap& m : maps) {
        PercentMap back;
        ASSERT_TRUE(AchievementProgressFile::decode(AchievementProgressFile::encode(m), back));
        EXPECT_EQ(back, m);
        std::string path = dir + "/f" + std::to_string(n++);
        ASSERT_TRUE(AchievementProgressFile::save(path, m));
        EXPECT_EQ(AchievementProgressFile::load(path, back), AchievementProgressFile::Load::ok);
        EXPECT_EQ(back, m);
    }
    // The map starts with an entry, so the test shows that a missing file clears it.
    PercentMap none{{"left", 1}};
    EXPECT_EQ(AchievementProgressFile::load(dir + "/missing", none), AchievementProgressFile::Load::missing);
    EXPECT_TRUE(none.empty());
}

TEST(AchievementProgressFile, RefusesEveryMalformedFileAsAWhole) {
    std::string many = "{";
    // The loop runs kMaxEntries + 1 times, which puts one entry over the limit.
    for (size_t i = 0; i <= AchievementProgressFile::kMaxEntries; ++i)
        many += (i ? "," : "") + std::string("\"a") + std::to_string(i) + "\":1";
    many += "}";
    std::string deep(40, '[');
    deep += std::string(40, ']');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not json", "percents: 12"},
        {"truncated", wrap(R"({"a":1)")},
        {"array", "[1,2]"},
        {"wrong format", wrap(R"({"a":1})", R"("format":"other","version":1)")},
        {"wrong version", wrap(R"({"a":1})", R"("format":"nibblo-achievement-percents","version":2)")},
        {"no format", R"({"version":1,"percents":{}})"},
        {"percents not object", wrap("[1]")},
        {"value is text", wrap(R"({"a":"50"})")},
        {"value is null", wrap(R"({"a":null})")},
        {"value is bool", wrap(R"({"a":true})")},
        {"empty identifier", wrap(R"({"":1})")},
        {"identifier too long", wrap("{\"" + std::string(257, 'a') + "\":1}")},
        {"too many entries", wrap(many)},
        {"too deep", wrap(R"({"a":1})", R"("format":"nibblo-achievement-percents","version":1,"x":)" + deep)},
        {"overflowing number", wrap(R"({"a":1e999})")},
        {"too large", wrap(R"({"a":1})") + std::string(AchievementProgressFile::kMaxFileBytes, ' ')},
    };
    std::string dir = lftest::makeTempDir("progress-bad");
    for (const auto& c : cases) {
        // The stale entry shows that a refused decode or load empties the map rather than leaving
        // old data in it.
        PercentMap out{{"stale", 1}};
        EXPECT_FALSE(AchievementProgressFile::decode(c.text, out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        std::string path = dir + "/bad";
        lftest::writeFile(path, c.text);
        out = {{"stale", 1}};
        EXPECT_EQ(AchievementProgressFile::load(path, out), AchievementProgressFile::Load::refused) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(AchievementProgressFile, PlayerIdsThatAreSafeFileNames) {
    for (const char* ok : {"G:123456", "player.1", "A-b_c", "0"}) EXPECT_TRUE(AchievementProgressFile::isSafePlayerId(ok)) << ok;
    // These are refused: empty, "..", paths with a slash, a space, 65 characters, an embedded NUL
    // (its length is given so it survives) and non-ASCII bytes.
    for (std::string bad : {std::string(), std::string(".."), std::string("../x"), std::string("a/b"),
                            std::string("a b"), std::string(65, 'p'), std::string("x\0y", 3), std::string("\xC3\xA9")})
        EXPECT_FALSE(AchievementProgressFile::isSafePlayerId(bad)) << bad;
}

TEST(ServiceFiles, DepthCheckIgnoresBracketsInsideStrings) {
    // The brackets and the escaped quote inside the string do not count toward the limit of 2,
    // while "[[[" is three deep and refused.
    EXPECT_TRUE(LServices::jsonDepthWithin(R"({"a":"[[[[[[[[[[\"[[["})", 2));
    EXPECT_FALSE(LServices::jsonDepthWithin("[[[", 2));
    EXPECT_TRUE(LServices::jsonDepthWithin("[[]]", 2));
}

}  // namespace
