// The feed protocol's pure parts: query encoding, size descriptors, the
// request address, and the strict readers of outside numbers and lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "BannerTestSupport.h"
#include "helpers/Banners/BannerFeed.h"

using namespace bannertest;

// Checks the banner feed protocol's side-effect-free helpers against fixed tables of inputs and
// expected outputs: query encoding, size descriptors, the request address, the server setting, and
// the strict readers of ids, weights, id lists and feed roots. Most tests walk a case array and
// stream the input into the failure message, so a failing row names itself. The server-setting
// test writes the LF_BANNER_SERVER environment variable case by case and unsets it before its last
// checks. No other test here touches shared state.
TEST(UriEncodingTest, PassesOnlyLettersDigitsAndFiveMarks) {
    // Only letters, digits and ' ( ) * ! ~ pass through; every other byte, including '-', '.',
    // '_', ',', '+' and space, becomes %XX with uppercase hex, and empty input stays empty.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"a b", "a%20b"},
        {"1,2", "1%2C2"},
        {"pt-BR", "pt%2DBR"},
        {"'()*!~", "'()*!~"},
        {"a.b_c:d/e?f=g&h", "a%2Eb%5Fc%3Ad%2Fe%3Ff%3Dg%26h"},
        {"+0100", "%2B0100"},
        {"", ""},
    };
    for (const auto& c : cases) {
        LString* encoded = UriEncoding::encode(S(c.in));
        // ASSERT ends the test on a null result, because the next line dereferences it.
        ASSERT_NE(encoded, nullptr);
        EXPECT_EQ(encoded->asUtf8(), c.out) << c.in;
    }
    // Null input gives null, not an empty string.
    EXPECT_EQ(UriEncoding::encode(nullptr), nullptr);
    // Text is narrowed to single bytes: U+00E9 is the byte E9, U+0141 the
    // byte 41 ("A").
    EXPECT_EQ(UriEncoding::encode(LString::createWithUtf32(U"\u00e9\u0141"))->asUtf8(), "%E9A");
}

// Sizes follow resolution: curtain 320, 640, else 768 wide; more_games 60, 90, else 150; the three
// full-screen slots 320x480 for 1, 640x960 for 2 and 3, 1200x1600 for 4, and 1536x2048 for
// anything else, including 0. Height over width of at least 14:9 picks the tall interstitial:
// 640x1136 is tall, 640x960 wide, and a 0x0 screen is wide.
TEST(BannerFeedTest, SizeDescriptorsFollowResolutionAndScreenShape) {
    const std::string tall = "interstitial:640x1136", wide = "interstitial:768x1024";
    const struct {
        int r;
        float w, h;
        std::string expected;
    } cases[] = {
        {1, 320, 480,
         "curtain:320x200," + wide + ",more_games:60x60,daily_gift:320x480,sponsorship:320x480,mission:320x480"},
        {2, 640, 960,
         "curtain:640x400," + wide + ",more_games:90x90,daily_gift:640x960,sponsorship:640x960,mission:640x960"},
        {2, 640, 1136,
         "curtain:640x400," + tall + ",more_games:90x90,daily_gift:640x960,sponsorship:640x960,mission:640x960"},
        {3, 768, 1024,
         "curtain:768x400," + wide + ",more_games:150x150,daily_gift:640x960,sponsorship:640x960,mission:640x960"},
        {4, 900, 1400,
         "curtain:768x400," + tall +
             ",more_games:150x150,daily_gift:1200x1600,sponsorship:1200x1600,mission:1200x1600"},
        {0, 0, 0,
         "curtain:768x400," + wide +
             ",more_games:150x150,daily_gift:1536x2048,sponsorship:1536x2048,mission:1536x2048"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Banners::sizeDescriptors(c.r, c.w, c.h), c.expected) << c.r << " " << c.w << "x" << c.h;
    // 14:9 exactly is tall.
    EXPECT_NE(Banners::sizeDescriptors(1, 900, 1400).find(tall), std::string::npos);
    // One more pixel of width drops 1400/901 below 14:9, so the wide interstitial is chosen.
    EXPECT_NE(Banners::sizeDescriptors(1, 901, 1400).find(wide), std::string::npos);
}

TEST(BannerFeedTest, RequestAddressHasTheFourteenKeysInOrder) {
    Banners::FeedRequestFacts f;
    f.app = "nibblo";
    f.platform = "iphone";
    f.sizes = "curtain:320x200,more_games:60x60";
    f.locale = "en";
    f.lang = "pt-BR";
    f.store = "AppleAppStore";
    f.osVersion = "6.1 (x)";
    f.version = "1.0";
    f.timeZone = "+0100";
    f.net = 2;
    f.model = "x86_64";
    // An empty hash goes out as "0".
    f.hash = "";
    // The entry with a space and '&' is dropped whole, not escaped; the others are joined with
    // bare commas and keep their dots, unlike every other value.
    f.sisterApps = {"com.example.one", "bad id&x=1", "two"};
    // buildFeedUrl appends to the base exactly as given, trailing "?" included, puts "fv=3" after
    // d on its own, and URI-encodes each other value, so "6.1 (x)" becomes "6%2E1%20(x)".
    EXPECT_EQ(Banners::buildFeedUrl("http://h/feeder/csp?", f),
              "http://h/feeder/csp?app=nibblo&platform=iphone&d=curtain%3A320x200%2Cmore%5Fgames%3A60x60&fv=3"
              "&locale=en&lang=pt%2DBR&store=AppleAppStore&osversion=6%2E1%20(x)&version=1%2E0&tz=%2B0100"
              "&net=2&model=x86%5F64&hash=0&sister_apps=com.example.one,two");
}

// Only http and https addresses are accepted, with one trailing slash trimmed; other schemes,
// spaces, queries and empty text all give "".
TEST(BannerFeedTest, ServerSettingIsAnHttpAddressOrNothing) {
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://banners.example/", "https://banners.example"},
        {"", ""},
        {"ftp://host", ""},
        {"file:///etc", ""},
        {"http://host/a b", ""},
        {"http://host/?x=1", ""},
    };
    for (const auto& c : cases) {
        // The overwrite flag 1 lets each row replace the previous value.
        setenv("LF_BANNER_SERVER", c.value, 1);
        EXPECT_EQ(Banners::serverBase(), c.expected) << c.value;
    }
    // An unset variable reads the same as an empty one.
    unsetenv("LF_BANNER_SERVER");
    EXPECT_EQ(Banners::serverBase(), "");
    // Both path builders append a fixed path and "?" to the base without adding or checking a
    // slash.
    EXPECT_EQ(Banners::feedBaseUrl("http://h"), "http://h/feeder/csp?");
    EXPECT_EQ(Banners::picturesBaseUrl("http://h"), "http://h/feeder/images?");
}

// parseId takes plain decimal digits only, up to 2147483647; any sign, space, hex prefix, slash,
// excess digits or empty text fails.
TEST(BannerFeedTest, OutsideNumbersAreReadStrictly) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } ids[] = {
        {"0", true, 0},           {"12", true, 12},       {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"99999999999", false, 0}, {"-1", false, 0},
        {"+3", false, 0},         {" 3", false, 0},       {"3 ", false, 0},
        {"0x10", false, 0},       {"../../x", false, 0},  {"1/2", false, 0},
        {"", false, 0},
    };
    for (const auto& c : ids) {
        // The -7 sentinel is only checked on success, so nothing here fixes what a failed parse
        // leaves in v.
        int v = -7;
        EXPECT_EQ(Banners::parseId(std::string(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Null text fails even with a null output pointer.
    EXPECT_FALSE(Banners::parseId(static_cast<const LString*>(nullptr), nullptr));

    // parseWeight is lenient: leading space and '+' pass, "3.9" truncates to 3, negatives and
    // non-numbers give 0, and overflow clamps to kMaxWeight.
    const struct {
        const char* text;
        int value;
    } weights[] = {{"5", 5}, {" 7", 7}, {"-4", 0}, {"abc", 0}, {"3.9", 3}, {"99999999999999", Banners::kMaxWeight},
                   {"+2", 2}};
    for (const auto& c : weights) EXPECT_EQ(Banners::parseWeight(S(c.text)), c.value) << c.text;
    EXPECT_EQ(Banners::parseWeight(nullptr), 0);

    // Entries that are not ids ("x", empty, "-1", "../4") and the repeated 3 are dropped, and the
    // rest come back ascending: 3,7,12.
    EXPECT_EQ(Banners::formatIdList(Banners::parseIdList("12,3,x,,-1,3,../4,7")), "3,7,12");
    EXPECT_EQ(Banners::formatIdList(Banners::parseIdList("")), "");
    // 5000 distinct ids with a trailing comma; the list stops at kMaxPendingIds.
    std::string many;
    for (int i = 0; i < 5000; ++i) many += std::to_string(i) + ",";
    EXPECT_EQ(int(Banners::parseIdList(many).size()), Banners::kMaxPendingIds);
}

TEST(BannerFeedTest, FeedRootReadersAreBounded) {
    std::string xml = "<feed><response>change</response><hash>ab c</hash>"
                      "<hidesocialnetworks value=\"true\"/><hide-coppa-popup>false</hide-coppa-popup>"
                      "<bms_game_parameter_interstitial_frequency>7</bms_game_parameter_interstitial_frequency>"
                      "<bms_game_parameter_interstitials_period>3</bms_game_parameter_interstitials_period>"
                      "<bms_game_parameter_interstitial_cp_frequency>x</bms_game_parameter_interstitial_cp_frequency>"
                      "<app_list><a>com.one</a><a>" +
                      std::string(500, 'z') + "</a><a><b/></a><a>two</a></app_list>";
    // Of these, 4 and 5 are kept; the path, the negative id, the repeated 4, the non-banner
    // element and the banner without the attribute are skipped; then the 100 generated ids fill
    // the list up to kMaxPictureIds.
    xml += "<banner image_id=\"4\"/><banner image_id=\"../../etc/passwd\"/><banner image_id=\"-2\"/>"
           "<banner image_id=\"4\"/><other image_id=\"9\"/><banner/><banner image_id=\"5\"/>";
    for (int i = 0; i < 100; ++i) xml += "<banner image_id=\"" + std::to_string(100 + i) + "\"/>";
    xml += "</feed>";
    XMLNode* root = parseXml(xml);
    ASSERT_NE(root, nullptr);
    // True only when a direct child response reads exactly "change".
    EXPECT_TRUE(Banners::isChangeAnswer(root));

    const std::vector<int> ids = Banners::readImageIds(root);
    ASSERT_EQ(int(ids.size()), Banners::kMaxPictureIds);
    EXPECT_EQ(ids[0], 4);
    EXPECT_EQ(ids[1], 5);
    EXPECT_EQ(ids[2], 100);

    // hidesocialnetworks is read from its value attribute; the "x" frequency still marks the
    // cross-promotion period as present, with 0 as its value.
    Banners::FeedParameters p = Banners::readParameters(root);
    EXPECT_TRUE(p.hideSocialNetworks);
    EXPECT_TRUE(p.hasHideCoppaPopup);
    EXPECT_FALSE(p.hideCoppaPopup);
    EXPECT_EQ(p.interstitialPeriod, 7);  // the newer name wins
    EXPECT_TRUE(p.hasCrossPromotionPeriod);
    EXPECT_EQ(p.crossPromotionPeriod, 0);

    bool present = false;
    // The 500-character entry and the one holding an element are skipped, and present is still
    // set.
    EXPECT_EQ(Banners::readAppList(root, &present), (std::vector<std::string>{"com.one", "two"}));
    EXPECT_TRUE(present);

    // The hash text is returned with its space intact; a second argument of 0, a 300-character
    // hash, a missing hash and a null root all give "0".
    EXPECT_EQ(Banners::readHash(root), "ab c");
    EXPECT_EQ(Banners::readHash(root, 0), "0");
    EXPECT_EQ(Banners::readHash(parseXml("<f><hash>" + std::string(300, 'h') + "</hash></f>")), "0");
    EXPECT_EQ(Banners::readHash(parseXml("<f/>")), "0");
    EXPECT_EQ(Banners::readHash(nullptr), "0");

    EXPECT_FALSE(Banners::isChangeAnswer(parseXml("<f><response>nochange</response></f>")));
    // A response nested one level deeper does not count.
    EXPECT_FALSE(Banners::isChangeAnswer(parseXml("<f><x><response>change</response></x></f>")));
    EXPECT_FALSE(Banners::isChangeAnswer(nullptr));
    EXPECT_EQ(Banners::pictureFileName(12), "bannerimage_12");
    // A negative id yields no file name.
    EXPECT_EQ(Banners::pictureFileName(-1), "");
}
