#pragma once
// The world of the promotion element tests: the screens' made-up atlases
// plus the curtain's, the default banner's and the menu's (every quad a
// solid colour), a stand-in for the pull tab's element tree, the banner
// feed's manager fed by a local banner server, and records of the links
// handed to the desktop's opener and of the ad analytics events.

#include <string>
#include <utility>
#include <vector>

#include "common_gl/classes/common/ScreenWorld.h"
#include "helpers/Banners/BannerSystemManager.h"
#include "lframework/helpers/Banners/BannerTestSupport.h"
#include "support/TestDirs.h"

namespace promotest {

using lftest::Rgba;
using screentest::colourOf;

// One banner of a feed.
struct FeedBanner {
    int id;
    int imageId;
    const char* type;      // "curtain", "more_games", "interstitial"
    const char* location;  // "main_menu", ...
    std::string url;
    std::string text;      // English text; empty: no text element
    int weight = 1;
};

std::string feedXml(const std::vector<FeedBanner>& banners, const std::string& extra = "");

class PromoWorldTest : public screentest::ScreenWorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves the feed and pictures of the given colours (image id, rgb),
    // runs a feed round of the shared manager and waits for its end.
    void serveFeed(const std::vector<FeedBanner>& banners, const std::vector<std::pair<int, Rgba>>& pictures,
                   const std::string& extra = "");
    // Steps the root element by seconds in 1/60 s frames, drawing each.
    void run(float seconds);
    // Centre of an element as last drawn (logic units).
    static Vector centreOf(BaseElement* e);
    // The addresses handed to the desktop's opener, in order.
    const std::vector<std::string>& opened() const { return opened_; }
    // Ad events seen: (event name, type, place, ad id).
    struct AdEvent {
        std::string event, type, place;
        int id;
    };
    const std::vector<AdEvent>& adEvents() const { return adEvents_; }

    BannerSystemManager* manager = nullptr;
    bannertest::FeedServer server;

private:
    std::vector<std::string> opened_;
    std::vector<AdEvent> adEvents_;
    BaseElement* arrowTree_ = nullptr;
};

}  // namespace promotest
