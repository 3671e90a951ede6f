/*
 * Test support for the banner tests. FeedServer runs a python3 script over a fresh temporary
 * folder, and tests steer it only through files in that folder: feed.xml, images/<id>, and a
 * requests.log that the script writes. BannerFixture resets the environment, preferences, main
 * queue and internal files before each test. In TearDown it waits for every manager it created to
 * stop loading, then releases it. Managers must come from newManager so TearDown can see them.
 * useServer belongs after a successful start, because base() reads the port that start parsed.
 */
#include "BannerTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "prefs/linux/PreferencesFile.h"
#include "helpers/Banners/BannerPicture.h"
#include "helpers/Banners/InterstitialBannerSystem.h"
#include "native/ApplicationFunctionality.h"
#include "native/DateTime.h"
#include "native/FileManager.h"
#include "native/MainQueue.h"
#include "support/TestDirs.h"

extern char** environ;

namespace bannertest {

bool FeedServer::start() {
    // Stopping first lets start be called again on the same object, and each start gets a new
    // folder, so files set for an earlier run are not served.
    stop();
    folder_ = lftest::makeTempDir("bannerserver");
    ::mkdir((folder_ + "/images").c_str(), 0700);
    std::string line;
    // The server's first output line comes back in line; the script path is fixed at build time
    // through LF_TEST_SOURCE_DIR.
    if (!process_.start({"python3", LF_TEST_SOURCE_DIR "/lframework/helpers/Banners/banner_feed_server.py", folder_}, &line))
        return false;
    // The first line must read like "PORT 45123". Anything else, or a port of zero or below, stops
    // the process so no half-started server is left running.
    if (std::sscanf(line.c_str(), "PORT %d", &port_) != 1 || port_ <= 0) {
        stop();
        return false;
    }
    return true;
}

void FeedServer::stop() { process_.stop(); }

std::string FeedServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FeedServer::setFeed(const std::string& xml) { lftest::writeFile(folder_ + "/feed.xml", xml); }
// Deleting the file rather than writing an empty one lets a test serve no feed at all, as opposed
// to an empty feed.
void FeedServer::removeFeed() { std::remove((folder_ + "/feed.xml").c_str()); }
void FeedServer::setImage(int id, const std::string& bytes) {
    lftest::writeFile(folder_ + "/images/" + std::to_string(id), bytes);
}
void FeedServer::removeImage(int id) { std::remove((folder_ + "/images/" + std::to_string(id)).c_str()); }

// An absent log, before any request or after clearRequests, leaves the stream unopened and gives
// an empty vector.
std::vector<std::string> FeedServer::requests() const {
    std::vector<std::string> out;
    std::ifstream in(folder_ + "/requests.log");
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// The log is reset by deleting it, so requests() reads nothing until the server writes again.
void FeedServer::clearRequests() { std::remove((folder_ + "/requests.log").c_str()); }


std::string internalPath(const std::string& name) {
    return LNative::ApplicationFunctionality::getInternalPath(S(name))->asUtf8();
}

bool fileExists(const std::string& path) { return LNative::FileManager::isFileExists(path); }

// The created document is not retained here, so the returned root must not be used after the next
// autorelease drain, including the one in TearDown. Null when creation or parsing fails.
XMLNode* parseXml(const std::string& text) {
    XMLDocument* doc = XMLDocument::create();
    if (!doc || !doc->parseBytes(text.data(), text.size())) return nullptr;
    return doc->root();
}

void BannerFixture::SetUp() {
    setenv("XDG_DATA_HOME", lftest::makeTempDir("banners-data").c_str(), 1);
    // The banner server setting stays unset until a test calls useServer.
    unsetenv("LF_BANNER_SERVER");
    setNetwork(true);
    LNative::MainQueue::clear();
    // The shared store is reset before a new Preferences is made and initialised, so prefs_ is
    // built over a reset store.
    LNative::PreferencesStore::instance().reset();
    prefs_ = Preferences::alloc();
    prefs_->init();
    // Nothing of an earlier test in the internal folder.
    const std::string root = LNative::ApplicationFunctionality::getInternalRoot()->asUtf8();
    for (const std::string& name : LNative::FileManager::listFiles(root, "", ""))
        LNative::FileManager::remove(root + name);
    // These statics outlive a single test, so they are reset by hand.
    InterstitialBannerSystem::showsThisSession = 0;
    Banners::forgetUndecodablePicturesForTesting();
}

void BannerFixture::TearDown() {
    // Every picked interstitial banner was shown or dropped.
    EXPECT_EQ(InterstitialBannerSystem::showsPending, 0);
    // Each manager's round is driven to its end before it is released; the main queue is cleared
    // only after every manager is gone.
    for (BannerSystemManager* m : managers_) {
        drainUntil([m] { return !m->isLoading(); });
        m->release();
    }
    managers_.clear();
    LNative::MainQueue::clear();
    // Restores the normal clock in case a test replaced it.
    LNative::DateTime::setClockForTesting(nullptr);
    if (prefs_) prefs_->release();
    prefs_ = nullptr;
    LNative::PreferencesStore::instance().reset();
    // Drains pending autoreleases, such as documents made by parseXml.
    LAutoReleasePool::instance()->performAutorelease();
    unsetenv("LF_BANNER_SERVER");
    unsetenv("LF_NETWORK");
}

BannerSystemManager* BannerFixture::newManager(bool waitForRound) {
    BannerSystemManager* m = BannerSystemManager::create();
    if (!m) return nullptr;
    // The fixture's own reference, given back in TearDown; without it the manager would not
    // outlive an autorelease drain.
    m->retain();
    managers_.push_back(m);
    // One shared delegate, so calls counts bannerSystemsLoaded across every manager of the test.
    m->delegate = &delegate_;
    // With waitForRound false a test can look at the manager while its first round is still
    // running.
    if (waitForRound) waitIdle(m);
    return m;
}

bool BannerFixture::waitIdle(BannerSystemManager* m) {
    // False when the manager is still loading after kHangTimeoutMs.
    return drainUntil([m] { return !m->isLoading(); });
}

void BannerFixture::useServer(const FeedServer& server) { setenv("LF_BANNER_SERVER", server.base().c_str(), 1); }

void BannerFixture::setNetwork(bool up) { setenv("LF_NETWORK", up ? "up" : "down", 1); }

void servePromotionFeed(FeedServer& server, const std::string& hash, const char* drawnDir) {
    server.setFeed(
        "<?xml version=\"1.0\"?>\n<feed><response>change</response><hash>" + hash + "</hash>\n"
        "<banner id=\"1\" image_id=\"11\" weight=\"1\" type=\"curtain\" location=\"main_menu,pause_menu\">"
        "<url>https://example.org/hoppy</url><text><en>Play now</en></text></banner>\n"
        "<banner id=\"2\" image_id=\"12\" weight=\"1\" type=\"curtain\" location=\"main_menu,pause_menu\">"
        "<url>https://example.org/sunny</url><text><en>Get it free</en></text></banner>\n"
        "<banner id=\"3\" image_id=\"21\" weight=\"5\" type=\"interstitial\" location=\"after_load\">"
        "<url>https://example.org/sunny</url><text><en>Play Sunny Pop</en></text></banner>\n"
        "<banner id=\"4\" image_id=\"31\" weight=\"1\" type=\"more_games\" location=\"main_menu\">"
        "<url>https://example.org/hoppy</url><text><en>Hoppy Garden</en></text></banner>\n"
        "<banner id=\"5\" image_id=\"32\" weight=\"2\" type=\"more_games\" location=\"main_menu\">"
        "<url>https://example.org/sunny</url><text><en>Sunny Pop</en></text></banner>\n</feed>\n");
    // Each row gives a picture id, a width, a height and an RGB colour; makePng below makes it
    // fully opaque with alpha 255.
    const struct {
        int id, w, h;
        uint8_t r, g, b;
    } pictures[] = {{11, 640, 400, 120, 200, 250}, {12, 640, 400, 250, 160, 200}, {21, 640, 1136, 255, 210, 90},
                    {31, 150, 150, 140, 220, 120}, {32, 150, 150, 250, 200, 80}};
    for (const auto& p : pictures) {
        std::string bytes;
        // A drawn file is read only when drawnDir is non-empty; an empty read falls back to the
        // plain-colour PNG.
        if (drawnDir && *drawnDir) bytes = lftest::readFile(std::string(drawnDir) + "/" + std::to_string(p.id));
        server.setImage(p.id, bytes.empty() ? makePng(p.w, p.h, p.r, p.g, p.b, 255) : bytes);
    }
}

}  // namespace bannertest
