#pragma once
// Shared pieces of the banner tests: a local banner server (python3,
// banner_feed_server.py) serving files of a folder the test fills, a PNG
// maker, and a fixture with fresh preferences, an empty main-thread queue,
// no banner files and the banner settings pointing at nothing.

#include "support/ServerProcess.h"
#include "support/TestPictures.h"
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "prefs/Preferences.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"

namespace bannertest {

class FeedServer {
public:
    // Starts the server over a new folder; false when it does not report
    // its port within a few seconds.
    bool start();
    void stop();
    ~FeedServer() { stop(); }

    // "http://127.0.0.1:<port>"
    std::string base() const;
    const std::string& folder() const { return folder_; }
    // Sets the answer of the feed request (removes it for an empty text
    // when missing is true).
    void setFeed(const std::string& xml);
    void removeFeed();
    void setImage(int id, const std::string& bytes);
    void removeImage(int id);
    // The logged requests, "feed <query>" / "image <id>", and a reset.
    std::vector<std::string> requests() const;
    void clearRequests();

private:
    lftest::ServerProcess process_;
    int port_ = 0;
    std::string folder_;
};

// Drains the main-thread queue until done() holds or the time runs out.
inline bool drainUntil(const std::function<bool()>& done, int timeoutMs = lftest::kHangTimeoutMs) {
    return lftest::drainMainQueueUntil(done, timeoutMs);
}

// Pictures made at test time.
using lftest::makeLargePng;
using lftest::makePng;
using lftest::makePngHeader;

// Serves the feed of a whole promotion: two curtains on the menu and the
// pause screen (pictures 11, 12), a promotion after loading (21) and a
// more-games list of two (31, 32), with hash as the feed's version. The
// pictures are plain colours, or the files named by picture id in
// drawnDir when it is given and holds them.
void servePromotionFeed(FeedServer& server, const std::string& hash, const char* drawnDir = nullptr);
// The ids of the pictures servePromotionFeed serves.
inline constexpr int kPromotionPictureIds[] = {11, 12, 21, 31, 32};

// The internal path of a name.
std::string internalPath(const std::string& name);
bool fileExists(const std::string& path);

// Parses XML text; the document stays alive until the next autorelease drain.
XMLNode* parseXml(const std::string& text);

inline LString* S(const std::string& utf8) { return LString::createFromStdString(utf8); }

class CountingDelegate : public BannerSystemManager::Delegate {
public:
    void bannerSystemsLoaded() override { ++calls; }
    int calls = 0;
};

class BannerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new manager (retained by the fixture, released in TearDown) with
    // the counting delegate; the initial round is driven to its end.
    BannerSystemManager* newManager(bool waitForRound = true);
    // Waits until the manager's round is over.
    bool waitIdle(BannerSystemManager* m);
    void useServer(const FeedServer& server);
    void setNetwork(bool up);

    Preferences* prefs_ = nullptr;
    CountingDelegate delegate_;
    std::vector<BannerSystemManager*> managers_;
};

}  // namespace bannertest
