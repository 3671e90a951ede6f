// The feed manager against a local banner server: the request and its
// query keys, a feed cached with its pictures, rounds without change,
// pictures kept, fetched and removed, the cache version, and hostile
// answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <thread>

#include "BannerTestSupport.h"
#include "resources/ResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/CurtainBannerSystem.h"
#include "helpers/Banners/InterstitialBannerSystem.h"
#include "helpers/Banners/MoreGamesBannerSystem.h"
#include "native/ApplicationFunctionality.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "support/TestDirs.h"
#include "support/ThreadTime.h"

using namespace bannertest;

namespace {

// Drives BannerSystemManager against a local FeedServer that each test starts in SetUp, checking
// what it requests, what it writes under the internal path and what it hands to registered banner
// systems. The helpers build feed XML and split the server's request log into feed lines and image
// ids. A test sets the server's feed and pictures, creates a manager with newManager, and uses
// waitIdle or round to finish later rounds: newManager() is followed directly by checks on a
// finished first round, newManager(false) by waitIdle. Files and prefs_ outlive a manager within
// one test, so a restart is a fresh manager, often with setNetwork(false) so it works from the
// cache alone.
std::string banner(int id, int image, const char* type = "curtain", const char* location = "main_menu") {
    return "<banner id=\"" + std::to_string(id) + "\" image_id=\"" + std::to_string(image) +
           "\" weight=\"1\" type=\"" + type + "\" location=\"" + location + "\"><url>https://example.com/" +
           std::to_string(id) + "</url><text><en>Game " + std::to_string(id) + "</en></text></banner>";
}

// extra sits between the response and the banners; its default hash h1 is what later tests expect
// a failed round to keep.
std::string changeFeed(const std::string& banners, const std::string& extra = "<hash>h1</hash>") {
    return "<?xml version=\"1.0\"?>\n<feed><response>change</response>" + extra + banners + "</feed>\n";
}

// Skips the log tag up to the first space, splits on '&' and keeps each part holding '='; a
// repeated key overwrites, but order records every occurrence. For example "feed app=x&d=y" gives
// {app: x, d: y} and order [app, d].
std::map<std::string, std::string> queryOf(const std::string& line, std::vector<std::string>* order) {
    std::map<std::string, std::string> out;
    std::string q = line.substr(line.find(' ') + 1);
    size_t start = 0;
    // Using <= handles the part after the last '&'; an empty query gives one empty part, which has
    // no '=' and is ignored.
    while (start <= q.size()) {
        size_t amp = q.find('&', start);
        if (amp == std::string::npos) amp = q.size();
        const std::string part = q.substr(start, amp - start);
        const size_t eq = part.find('=');
        if (eq != std::string::npos) {
            out[part.substr(0, eq)] = part.substr(eq + 1);
            if (order) order->push_back(part.substr(0, eq));
        }
        start = amp + 1;
    }
    return out;
}

std::vector<std::string> feedRequests(const FeedServer& s) {
    std::vector<std::string> out;
    for (const std::string& r : s.requests())
        if (r.rfind("feed ", 0) == 0) out.push_back(r);
    return out;
}

std::vector<std::string> imageRequests(const FeedServer& s) {
    std::vector<std::string> out;
    for (const std::string& r : s.requests())
        if (r.rfind("image ", 0) == 0) out.push_back(r.substr(6));
    return out;
}

// Same naming as Banners::pictureFileName.
std::string picturePath(int id) { return internalPath("bannerimage_" + std::to_string(id)); }

class BannerManagerTest : public BannerFixture {
protected:
    void SetUp() override {
        BannerFixture::SetUp();
        // The server runs before useServer so its address exists; a failed ASSERT in SetUp skips
        // the test body.
        ASSERT_TRUE(server_.start());
        useServer(server_);
        // Three small pictures of different shapes and colours, so each stored file can be told
        // apart byte for byte.
        png1_ = makePng(4, 2, 255, 0, 0, 255);
        png2_ = makePng(2, 4, 0, 255, 0, 255);
        png3_ = makePng(3, 3, 0, 0, 255, 255);
    }
    void TearDown() override {
        BannerFixture::TearDown();
        server_.stop();
    }

    // A round of the manager driven to its end.
    void round(BannerSystemManager* m) {
        m->fetchXml();
        // In a void helper a failed ASSERT returns only from round; the calling test goes on with
        // its next check.
        ASSERT_TRUE(waitIdle(m));
    }

    FeedServer server_;
    std::string png1_, png2_, png3_;
};

}  // namespace

TEST_F(BannerManagerTest, RequestCarriesTheFourteenKeys) {
    // The locale setting shows up as lang, escaped: "pt-BR x" becomes "pt%2DBR%20x".
    prefs_->setStringForKey(S("pt-BR x"), PREFS_LOCALE, false);
    ResourceMgr* resources = ResourceMgr::create();
    ASSERT_NE(resources, nullptr);
    // Kept alive until released once the manager exists, so its resolution of 2 feeds the size
    // descriptors.
    resources->retain();
    resources->setResolution(2);
    const Vector physical = ScreenSizeMgr::PHYSICAL_SCREEN;
    // A 640x1136 screen is taller than 14:9, hence the tall interstitial in d; the old value is
    // restored right after construction so later tests see it.
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{640, 1136};

    server_.setFeed("<feed><response>nochange</response></feed>");
    BannerSystemManager* m = newManager();
    ScreenSizeMgr::PHYSICAL_SCREEN = physical;
    resources->release();

    const std::vector<std::string> feeds = feedRequests(server_);
    ASSERT_EQ(feeds.size(), 1u);
    std::vector<std::string> order;
    std::map<std::string, std::string> q = queryOf(feeds[0], &order);
    EXPECT_EQ(order, (std::vector<std::string>{"app", "platform", "d", "fv", "locale", "lang", "store", "osversion",
                                               "version", "tz", "net", "model", "hash", "sister_apps"}));
    EXPECT_EQ(q["app"], "nibblo");
    EXPECT_EQ(q["platform"], "iphone");
    EXPECT_EQ(q["d"],
              "curtain%3A640x400%2Cinterstitial%3A640x1136%2Cmore%5Fgames%3A90x90%2Cdaily%5Fgift%3A640x960%2C"
              "sponsorship%3A640x960%2Cmission%3A640x960");
    EXPECT_EQ(q["fv"], "3");
    EXPECT_EQ(q["lang"], "pt%2DBR%20x");
    EXPECT_EQ(q["store"], "AppleAppStore");
    EXPECT_EQ(q["net"], "1");
    // With no cache the hash is "0", and with no sister apps the key is sent empty.
    EXPECT_EQ(q["hash"], "0");
    EXPECT_EQ(q["sister_apps"], "");
    // These values depend on the host, so only their presence and the escaping of -.:/ space and +
    // are checked.
    for (const char* k : {"locale", "osversion", "version", "tz", "model"}) {
        EXPECT_FALSE(q[k].empty()) << k;
        EXPECT_EQ(q[k].find_first_of("-.:/ +"), std::string::npos) << k << "=" << q[k];
    }
    // substr(5) strips "feed ", leaving the query that followed the base and path.
    EXPECT_EQ(m->getLastRequestUrl(), server_.base() + "/feeder/csp?" + feeds[0].substr(5));
    // An answer without "change": the round is over and the delegate told.
    EXPECT_TRUE(m->isRoundOver());
    EXPECT_EQ(delegate_.calls, 1);
    // A "nochange" answer with nothing cached leaves no feed.
    EXPECT_EQ(m->getFeed(), nullptr);
}

TEST_F(BannerManagerTest, ChangedFeedIsCachedWithItsPicturesThenHandedToTheSystems) {
    // Four banners over three pictures; picture 11 is named twice, and the extra tags set hash,
    // app list, periods and the social flag.
    const std::string feed =
        changeFeed(banner(1, 11) + banner(2, 12) + banner(3, 11, "more_games") +
                       banner(4, 13, "interstitial", "after_load"),
                   "<hash>abc-1</hash><app_list><app>com.example.one</app></app_list>"
                   "<bms_game_parameter_interstitials_period>9</bms_game_parameter_interstitials_period>"
                   "<bms_game_parameter_interstitial_cp_frequency>6</bms_game_parameter_interstitial_cp_frequency>"
                   "<hidesocialnetworks>true</hidesocialnetworks>");
    server_.setFeed(feed);
    server_.setImage(11, png1_);
    server_.setImage(12, png2_);
    server_.setImage(13, png3_);

    // Without waiting, systems can be added while the first round runs.
    BannerSystemManager* m = newManager(false);
    // Systems registered while the round runs switch only at its end.
    utility::shared<CurtainBannerSystem> curtain = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    m->addBannerSystem(curtain.get());
    m->addBannerSystem(MoreGamesBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU));
    EXPECT_EQ(curtain->bannerCount(), 0);
    ASSERT_TRUE(waitIdle(m));

    EXPECT_EQ(delegate_.calls, 1);
    // The cache keeps the answer byte for byte, declaration and trailing newline included.
    EXPECT_EQ(lftest::readFile(internalPath("banner_config.xml")), feed);  // the exact bytes
    EXPECT_EQ(lftest::readFile(picturePath(11)), png1_);
    EXPECT_EQ(lftest::readFile(picturePath(12)), png2_);
    EXPECT_EQ(lftest::readFile(picturePath(13)), png3_);
    // Picture 11 is fetched once though two banners name it.
    EXPECT_EQ(imageRequests(server_), (std::vector<std::string>{"11", "12", "13"}));  // each once, in order
    // Banners 1 and 2 are curtains at main_menu; 3 goes to more-games and 4 to the interstitial
    // slot.
    EXPECT_EQ(curtain->bannerCount(), 2);
    EXPECT_TRUE(m->getBannerSystemWithTypeLocation(MoreGamesWrapper, BANNER_LOCATION_MAIN_MENU)->hasBannersToShow());
    EXPECT_EQ(m->getBannerSystemWithTypeLocation(CurtainWrapper, BANNER_LOCATION_MAIN_MENU), curtain.get());
    EXPECT_EQ(m->getBannerSystemWithTypeLocation(CurtainWrapper, BANNER_LOCATION_PAUSE_MENU), nullptr);
    // An unknown type value finds no system.
    EXPECT_EQ(m->getBannerSystemWithTypeLocation(BannerSystemType(9), BANNER_LOCATION_MAIN_MENU), nullptr);
    EXPECT_EQ(m->getHash(), "abc-1");
    // Only the older period name is present here, so its 9 is used.
    EXPECT_EQ(m->getInterstitialBannersPeriod(), 9);
    EXPECT_EQ(m->getInterstitialCPBannersPeriod(), 6);
    EXPECT_TRUE(m->getServerParameters().hideSocialNetworks);
    ASSERT_EQ(m->getAppList()->count(), 1);
    EXPECT_EQ(m->getAppList()->objectAtIndex(0)->asUtf8(), "com.example.one");
    // Downloaded picture ids, ascending and without repeats.
    EXPECT_EQ(m->getDownloaded(), (std::vector<int>{11, 12, 13}));

    // A system added after the round caches the kept feed at once.
    InterstitialBannerSystem* inter = InterstitialBannerSystem::createWithLocation(BANNER_LOCATION_AFTER_LOAD);
    m->addBannerSystem(inter);
    // Banner 4, the only interstitial at after_load, arrives on registration.
    EXPECT_EQ(inter->bannerCount(), 1);

    // The next request sends the kept hash back; an unchanged answer keeps
    // everything.
    server_.clearRequests();
    server_.setFeed("<feed><response>nochange</response></feed>");
    round(m);
    const std::vector<std::string> feeds = feedRequests(server_);
    ASSERT_EQ(feeds.size(), 1u);
    // The kept hash goes back URI-encoded, so "abc-1" becomes "abc%2D1".
    EXPECT_EQ(queryOf(feeds[0], nullptr)["hash"], "abc%2D1");
    // The delegate hears of every finished round, "nochange" included, and nothing shown or cached
    // changes.
    EXPECT_EQ(delegate_.calls, 2);
    EXPECT_EQ(curtain->bannerCount(), 2);
    EXPECT_EQ(lftest::readFile(internalPath("banner_config.xml")), feed);

    // The next start reads the cache: the systems show it before any answer.
    setNetwork(false);
    BannerSystemManager* next = newManager();
    EXPECT_TRUE(next->isRoundOver());
    // No request was made, so there is no last address, yet the round counts as over.
    EXPECT_EQ(next->getLastRequestUrl(), "");
    CurtainBannerSystem* again = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    next->addBannerSystem(again);
    EXPECT_EQ(again->bannerCount(), 2);
    EXPECT_EQ(next->getHash(), "abc-1");
    EXPECT_EQ(next->getInterstitialBannersPeriod(), 9);
    EXPECT_EQ(next->getDownloaded(), (std::vector<int>{11, 12, 13}));
    // No network: fetchXml makes no request and counts the round as over.
    server_.clearRequests();
    // With no network fetchXml neither loads nor requests.
    next->fetchXml();
    EXPECT_FALSE(next->isLoading());
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(BannerManagerTest, OnlyMissingPicturesAreFetchedAndDroppedOnesGoAtTheNextStart) {
    server_.setFeed(changeFeed(banner(1, 11) + banner(2, 12)));
    server_.setImage(11, png1_);
    server_.setImage(12, png2_);
    server_.setImage(13, png3_);
    BannerSystemManager* m = newManager();
    ASSERT_EQ(m->getDownloaded(), (std::vector<int>{11, 12}));

    // Same pictures, one file lost (and one corrupted): only those two are
    // fetched again.
    std::remove(picturePath(12).c_str());
    server_.clearRequests();
    server_.setFeed(changeFeed(banner(1, 11) + banner(2, 12), "<hash>h2</hash>"));
    round(m);
    EXPECT_EQ(imageRequests(server_), (std::vector<std::string>{"12"}));
    // A file that exists but holds garbage is fetched again too, so stored files are judged by
    // content, not just presence.
    lftest::writeFile(picturePath(11), "garbage");
    server_.clearRequests();
    server_.setFeed(changeFeed(banner(1, 11) + banner(2, 12), "<hash>h3</hash>"));
    round(m);
    EXPECT_EQ(imageRequests(server_), (std::vector<std::string>{"11"}));
    EXPECT_EQ(lftest::readFile(picturePath(11)), png1_);

    // A second fetchXml while a round runs does nothing.
    server_.clearRequests();
    // This feed drops picture 11 and adds 13.
    server_.setFeed(changeFeed(banner(2, 12) + banner(3, 13), "<hash>h4</hash>"));
    m->fetchXml();
    EXPECT_TRUE(m->isLoading());
    // The second call during the running round makes no second feed request.
    m->fetchXml();
    ASSERT_TRUE(waitIdle(m));
    EXPECT_EQ(feedRequests(server_).size(), 1u);
    EXPECT_EQ(imageRequests(server_), (std::vector<std::string>{"13"}));

    // The dropped picture stays until the next start (the old systems may
    // still show it), and is listed for removal.
    EXPECT_TRUE(fileExists(picturePath(11)));
    // The pending-removal setting holds the dropped id as a comma list, here just "11".
    EXPECT_EQ(prefs_->getStringForKey(PREFS_PENDING_REMOVING_IMAGES)->asUtf8(), "11");
    EXPECT_EQ(m->getDownloaded(), (std::vector<int>{12, 13}));

    // An offline restart deletes the listed files and empties the list.
    setNetwork(false);
    newManager();
    EXPECT_FALSE(fileExists(picturePath(11)));
    EXPECT_TRUE(fileExists(picturePath(12)));
    EXPECT_TRUE(fileExists(picturePath(13)));
    EXPECT_EQ(prefs_->getStringForKey(PREFS_PENDING_REMOVING_IMAGES)->asUtf8(), "");
}

TEST_F(BannerManagerTest, PictureNamedAgainBeforeTheRestartIsKept) {
    server_.setFeed(changeFeed(banner(1, 11) + banner(2, 12)));
    server_.setImage(11, png1_);
    server_.setImage(12, png2_);
    BannerSystemManager* m = newManager();
    // Dropped in one round, named again in the next: it must survive the
    // next start.
    server_.setFeed(changeFeed(banner(2, 12), "<hash>h2</hash>"));
    round(m);
    EXPECT_EQ(prefs_->getStringForKey(PREFS_PENDING_REMOVING_IMAGES)->asUtf8(), "11");
    server_.setFeed(changeFeed(banner(1, 11) + banner(2, 12), "<hash>h3</hash>"));
    round(m);
    // Naming 11 again takes it off the pending list.
    EXPECT_EQ(prefs_->getStringForKey(PREFS_PENDING_REMOVING_IMAGES)->asUtf8(), "");
    // Even a stale removal list never takes a picture the cached feed names.
    prefs_->setStringForKey(S("11,12,999"), PREFS_PENDING_REMOVING_IMAGES, false);
    lftest::writeFile(picturePath(999), png3_);
    setNetwork(false);
    newManager();
    EXPECT_TRUE(fileExists(picturePath(11)));
    EXPECT_TRUE(fileExists(picturePath(12)));
    EXPECT_FALSE(fileExists(picturePath(999)));
}

TEST_F(BannerManagerTest, CacheOfAnotherVersionIsRemovedBeforeItIsRead) {
    const std::string feed = changeFeed(banner(1, 11));
    // Files under these names go as one cache; other.txt shows unrelated files stay.
    const char* names[] = {"banners_a",       "storedConfig_1", "storedBanners_x", "bannerimage_11",
                           "config_v3_abc",   "banner_config.xml"};
    auto lay = [&] {
        for (const char* n : names)
            lftest::writeFile(internalPath(n), n == std::string("banner_config.xml") ? feed : png1_);
        lftest::writeFile(internalPath("other.txt"), "kept");
    };
    setNetwork(false);
    const struct {
        bool set;
        int version;
        bool removed;
    } cases[] = {{false, 0, true}, {true, 3, true}, {true, 4, false}};
    for (const auto& c : cases) {
        lay();
        if (c.set)
            prefs_->setIntForKey(c.version, PREFS_BANNERSYSTEM_VERSION, true);
        else
            prefs_->deleteKey(PREFS_BANNERSYSTEM_VERSION, true);
        BannerSystemManager* m = newManager();
        for (const char* n : names) EXPECT_EQ(fileExists(internalPath(n)), !c.removed) << n << " " << c.version;
        EXPECT_TRUE(fileExists(internalPath("other.txt")));
        EXPECT_EQ(prefs_->getIntForKey(PREFS_BANNERSYSTEM_VERSION), 4);
        CurtainBannerSystem* curtain = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
        m->addBannerSystem(curtain);
        // After a purge the cached feed is gone, so no banner.
        EXPECT_EQ(curtain->bannerCount(), c.removed ? 0 : 1);
    }
}

TEST_F(BannerManagerTest, CachePurgeRemovesOnlyRegularFiles) {
    // A folder and a link that carry cache names are not the cache's own.
    const std::string folder = internalPath("banners_folder");
    // A folder with content and a symlink pointing outside, both carrying cache names, next to one
    // real cache file.
    std::filesystem::create_directories(folder + "/inner");
    lftest::writeFile(folder + "/inner/keep.txt", "kept");
    const std::string outside = lftest::makeTempDir("banner-link-target");
    lftest::writeFile(outside + "/target.txt", "kept");
    const std::string link = internalPath("bannerimage_77");
    std::filesystem::create_symlink(outside + "/target.txt", link);
    lftest::writeFile(internalPath("banners_old"), "old cache");
    prefs_->setIntForKey(3, PREFS_BANNERSYSTEM_VERSION, true);
    setNetwork(false);

    newManager();
    // Only the regular file is deleted; the folder, the link and its target survive.
    EXPECT_FALSE(fileExists(internalPath("banners_old")));
    EXPECT_EQ(lftest::readFile(folder + "/inner/keep.txt"), "kept");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(lftest::readFile(outside + "/target.txt"), "kept");
    EXPECT_EQ(prefs_->getIntForKey(PREFS_BANNERSYSTEM_VERSION), 4);
    // The folder and link outlast the manager, so the test deletes them itself.
    std::filesystem::remove_all(folder);
    std::filesystem::remove(link);
}

TEST_F(BannerManagerTest, HostileAnswersChangeNothing) {
    const std::string good = changeFeed(banner(1, 11));
    server_.setFeed(good);
    server_.setImage(11, png1_);
    BannerSystemManager* m = newManager();
    CurtainBannerSystem* curtain = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    m->addBannerSystem(curtain);
    ASSERT_EQ(curtain->bannerCount(), 1);
    const int callsBefore = delegate_.calls;

    // 400 nested levels inside an otherwise valid change answer.
    std::string deep = "<feed><response>change</response>";
    for (int i = 0; i < 400; ++i) deep += "<a>";
    for (int i = 0; i < 400; ++i) deep += "</a>";
    deep += "</feed>";
    const std::string huge =
        changeFeed(banner(2, 12) + "<pad>" + std::string(Banners::kMaxFeedBytes, 'x') + "</pad>");
    // "no change" has a trailing space in its response, which must not match "change"; "missing"
    // makes the server serve no feed.
    const struct {
        const char* what;
        std::string answer;
    } cases[] = {
        {"huge", huge},
        {"deep", deep},
        {"not xml", "\x89PNG garbage <feed>"},
        {"no change", "<feed><response>change </response>" + banner(2, 12) + "</feed>"},
        {"missing", ""},
    };
    int calls = callsBefore;
    for (const auto& c : cases) {
        if (c.answer.empty())
            server_.removeFeed();
        else
            server_.setFeed(c.answer);
        server_.clearRequests();
        round(m);
        // Each bad answer still ends its round with one delegate call, but cache, banners, hash
        // and picture requests stay as before.
        EXPECT_EQ(delegate_.calls, ++calls) << c.what;
        EXPECT_EQ(lftest::readFile(internalPath("banner_config.xml")), good) << c.what;
        EXPECT_EQ(curtain->bannerCount(), 1) << c.what;
        EXPECT_EQ(curtain->getBanners()->objectAtIndex(0)->id, 1) << c.what;
        EXPECT_TRUE(imageRequests(server_).empty()) << c.what;
        EXPECT_EQ(m->getHash(), "h1") << c.what;
    }

    // Bad numbers and path characters in picture ids: those banners get no
    // download and no file; good ids still work.
    server_.clearRequests();
    server_.setImage(5, png2_);
    server_.setFeed(changeFeed(
        "<banner id=\"7\" image_id=\"../../evil\" type=\"curtain\" location=\"main_menu\"><url>u</url></banner>"
        "<banner id=\"8\" image_id=\"-3\" type=\"curtain\" location=\"main_menu\"><url>u</url></banner>"
        "<banner id=\"9\" image_id=\"4294967301\" type=\"curtain\" location=\"main_menu\"><url>u</url></banner>"
        "<banner id=\"10\" image_id=\"5/..\" type=\"curtain\" location=\"main_menu\"><url>u</url></banner>"
        "<banner id=\"11\" image_id=\"5\" type=\"curtain\" location=\"main_menu\"><url>u</url></banner>",
        "<hash>h9</hash>"));
    round(m);
    EXPECT_EQ(imageRequests(server_), (std::vector<std::string>{"5"}));
    // Nothing is written beside the internal root.
    EXPECT_FALSE(fileExists(LNative::ApplicationFunctionality::getInternalRoot()->asUtf8() + "../evil"));
    // All five banners reach the system, but only the one with a fetched picture passes
    // checkValid.
    EXPECT_EQ(curtain->bannerCount(), 5);
    int valid = 0;
    for (int i = 0; i < curtain->bannerCount(); ++i) valid += curtain->getBanners()->objectAtIndex(i)->checkValid();
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(m->getHash(), "h9");
}

TEST_F(BannerManagerTest, FailedPictureEndsTheRoundAndKeepsTheShownBanners) {
    server_.setFeed(changeFeed(banner(1, 11)));
    server_.setImage(11, png1_);
    BannerSystemManager* m = newManager();
    CurtainBannerSystem* curtain = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    m->addBannerSystem(curtain);
    const int calls = delegate_.calls;

    // 12 is not on the server, 13 is not a picture: each ends its round.
    for (int broken : {12, 13}) {
        server_.clearRequests();
        server_.setImage(13, "<html>error page</html>");
        server_.setFeed(changeFeed(banner(1, 11) + banner(2, broken) + banner(3, 14), "<hash>h2</hash>"));
        server_.setImage(14, png3_);
        round(m);
        EXPECT_FALSE(m->isLoading());
        EXPECT_TRUE(m->getDownloadQueue().empty());
        // Only the broken picture is requested: the round stops there and 14 is never fetched.
        EXPECT_EQ(imageRequests(server_), (std::vector<std::string>{std::to_string(broken)}));
        EXPECT_FALSE(fileExists(picturePath(broken)));
        EXPECT_EQ(curtain->bannerCount(), 1);  // still the old banners
        // Keeping h1 makes the next request send the old hash, so the server answers with the full
        // feed again.
        EXPECT_EQ(m->getHash(), "h1");         // so the server sends the feed again
        // Unlike the bad feed answers, a failed picture does not call the delegate.
        EXPECT_EQ(delegate_.calls, calls);
    }
    // With the picture in place, the next round completes.
    server_.setImage(13, png2_);
    // The last feed still names 13 and 14; both are fetched now and all three banners arrive.
    round(m);
    EXPECT_EQ(curtain->bannerCount(), 3);
    EXPECT_EQ(m->getHash(), "h2");
    EXPECT_EQ(delegate_.calls, calls + 1);
}

// The largest the process has been, in KiB.
long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A peak never falls, so callers compare growth across the code they measure.
    return usage.ru_maxrss;
}

// 8192 x 8192 at four bytes a pixel is 268435456 bytes, 256 MB decoded.
TEST_F(BannerManagerTest, PictureLargerThanAnySlotShowsIsRefusedBeforeItIsDecoded) {
    // 8192 x 8192: about 260 KB on the wire, 256 MB decoded.
    const std::string hostile = makeLargePng(8192, 8192);
    // Under kMaxPictureBytes, so the download size limit alone would not refuse it.
    ASSERT_LT(hostile.size(), Banners::kMaxPictureBytes);
    server_.setFeed(changeFeed(banner(1, 11)));
    server_.setImage(11, png1_);
    BannerSystemManager* m = newManager();
    CurtainBannerSystem* curtain = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    m->addBannerSystem(curtain);

    const long before = peakKib();
    server_.clearRequests();
    server_.setImage(15, hostile);
    server_.setFeed(changeFeed(banner(1, 11) + banner(2, 15), "<hash>h2</hash>"));
    round(m);
    EXPECT_EQ(imageRequests(server_), (std::vector<std::string>{"15"}));
    EXPECT_FALSE(fileExists(picturePath(15)));
    EXPECT_EQ(curtain->bannerCount(), 1);  // the round ended; the old banners stay
    EXPECT_FALSE(m->isLoading());
    // Decoding it would have made the process 256 MB larger.
    EXPECT_LT(peakKib() - before, 64L * 1024) << "peak grew from " << before << " KiB";
}

TEST_F(BannerManagerTest, CorruptCacheFileIsIgnored) {
    setNetwork(false);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string("\0\1\2<feed", 8)},
        {"cut", changeFeed(banner(1, 11)).substr(0, 60)},
        {"no change", "<feed><response>nochange</response>" + banner(1, 11) + "</feed>"},
        {"too large", changeFeed(banner(1, 11) + std::string(Banners::kMaxFeedBytes, ' '))},
    };
    // Version 4 stops the purge, so each corrupt file really is read and must be ignored: no feed,
    // no banners, hash "0", no delegate call.
    prefs_->setIntForKey(4, PREFS_BANNERSYSTEM_VERSION, true);
    for (const auto& c : cases) {
        lftest::writeFile(internalPath("banner_config.xml"), c.bytes);
        BannerSystemManager* m = newManager();
        EXPECT_EQ(m->getFeed(), nullptr) << c.what;
        CurtainBannerSystem* curtain = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
        m->addBannerSystem(curtain);
        EXPECT_EQ(curtain->bannerCount(), 0) << c.what;
        EXPECT_EQ(m->getHash(), "0") << c.what;
        EXPECT_EQ(delegate_.calls, 0) << c.what;
    }
}

TEST_F(BannerManagerTest, NoServerSettingMeansNoRequest) {
    unsetenv("LF_BANNER_SERVER");
    BannerSystemManager* m = newManager();
    EXPECT_TRUE(m->isRoundOver());
    EXPECT_FALSE(m->isLoading());
    EXPECT_EQ(m->getLastRequestUrl(), "");
    // A file address is refused as a server setting, so no request goes out.
    setenv("LF_BANNER_SERVER", "file:///etc/passwd", 1);
    m->fetchXml();
    EXPECT_FALSE(m->isLoading());
    EXPECT_TRUE(server_.requests().empty());

    // Systems hear of a new session, newest registration first.
    struct Recorder : CurtainBannerSystem {
        void onNewSession() override {
            order->push_back(getLocation());
            CurtainBannerSystem::onNewSession();
        }
        std::vector<int>* order;
    };
    std::vector<int> order;
    for (BannerSystemLocation l : {BANNER_LOCATION_MAIN_MENU, BANNER_LOCATION_PAUSE_MENU}) {
        Recorder* r = new Recorder;
        ASSERT_NE(r->initWithLocation(l), nullptr);
        r->order = &order;
        m->addBannerSystem(r);
        r->release();
    }
    // Registering again under the same place replaces the earlier system.
    Recorder* r = new Recorder;
    r->initWithLocation(BANNER_LOCATION_MAIN_MENU);
    r->order = &order;
    m->addBannerSystem(r);
    r->release();
    m->onNewSession();
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    EXPECT_EQ(m->getSystems()->count(), 2);
}

TEST_F(BannerManagerTest, BigFeedCostsTheMainThreadLittleBesideParsingIt) {
    // A changed feed of nearly the largest size accepted, naming pictures.
    std::string banners;
    // Grows to within 4096 bytes of kMaxFeedBytes, with ids from 100, pictures cycling 11, 12, 13,
    // types alternating and every fifth banner at main_menu.
    for (int i = 0; banners.size() < Banners::kMaxFeedBytes - 4096; ++i)
        banners += banner(100 + i, 11 + i % 3, i % 2 ? "curtain" : "interstitial", i % 5 ? "pause_menu" : "main_menu");
    const std::string feed = changeFeed(banners);
    ASSERT_LE(feed.size(), Banners::kMaxFeedBytes);
    server_.setFeed(feed);
    server_.setImage(11, png1_);
    server_.setImage(12, png2_);
    server_.setImage(13, png3_);

    // What parsing the answer alone costs this thread (best of three).
    double parse = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = lftest::threadSeconds();
        XMLDocument* doc = XMLDocument::create();
        ASSERT_TRUE(doc->parseBytes(feed.data(), feed.size()));
        parse = std::min(parse, lftest::threadSeconds() - start);
        LAutoReleasePool::instance()->performAutorelease();
    }

    // Not waiting lets the loop below time each drain of the round.
    BannerSystemManager* m = newManager(false);
    utility::shared<CurtainBannerSystem> curtain = CurtainBannerSystem::createWithLocation(BANNER_LOCATION_MAIN_MENU);
    m->addBannerSystem(curtain.get());
    // The round, one drain of the main-thread queue per frame; the longest
    // frame is what a player would see. Processor time and elapsed time are
    // both kept: waiting for a disk costs frames but no processor time.
    double longest = 0, total = 0, longestWall = 0, totalWall = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lftest::kHangTimeoutMs);
    // Each drain is one frame; the deadline ends the loop if the round hangs, and the next ASSERT
    // then fails.
    while (m->isLoading() && std::chrono::steady_clock::now() < deadline) {
        const double start = lftest::threadSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        const int ran = LNative::MainQueue::drain();
        const double cpu = lftest::threadSeconds() - start;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        longest = std::max(longest, cpu);
        total += cpu;
        longestWall = std::max(longestWall, wall);
        totalWall += wall;
        // Sleeping 2 ms when nothing ran keeps the loop from spinning.
        if (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(m->isLoading());

    // The round did all it does with a smaller feed.
    EXPECT_EQ(lftest::readFile(internalPath("banner_config.xml")), feed);
    EXPECT_EQ(lftest::readFile(picturePath(11)), png1_);
    EXPECT_EQ(lftest::readFile(picturePath(13)), png3_);
    EXPECT_EQ(m->getDownloaded(), (std::vector<int>{11, 12, 13}));
    // More main-menu curtains than the per-system limit, so the count stops at
    // kMaxBannersPerSystem.
    EXPECT_EQ(curtain->bannerCount(), Banners::kMaxBannersPerSystem);
    EXPECT_EQ(delegate_.calls, 1);
    // No frame of it costs the main thread half of what the parse costs
    // (parsing there made one frame cost more than the whole parse).
    std::printf("feed of %zu bytes: parse %.2f ms, longest main-thread frame %.2f ms\n", feed.size(), parse * 1e3,
                longest * 1e3);
    std::printf("main thread over the round: processor %.2f ms (longest frame %.2f ms), elapsed %.2f ms (longest "
                "frame %.2f ms)\n",
                total * 1e3, longest * 1e3, totalWall * 1e3, longestWall * 1e3);
    // Processor time only, so waiting on the disk does not count against a frame.
    EXPECT_LT(longest, parse / 2) << "longest frame " << longest << " s, parse " << parse << " s";
}
