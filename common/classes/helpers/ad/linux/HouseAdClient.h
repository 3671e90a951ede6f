#pragma once
// The ad clients on this system: the game's own house ads, no ad network.
// Full-screen ads and bottom-banner views are elements added to an overlay
// host element (the root view in the game); a "video" is an overlay that
// closes itself after a set time. Whether each kind of ad loads is set by
// a settings file (LF_ADS_SETTINGS, read on first use) or by tests, and
// every call the bridges make is recorded.
//
// Settings file: one "key = value" per line, '#' starts a comment.
//   interstitial, video, rewarded, direct, network, native: 1 / 0 (fill)
//   video_seconds: seconds a video overlay stays (default 3, 0.1 to 120)
//   native_title, native_action: the native ad's texts
//   native_icon: 1 / 0, rich_media: 1 / 0
//   partner_id, rewarded_game_id: identifiers answered to the clients
// Loads and closes are reported through LNative::MainQueue, so they reach
// the bridges on the main thread at the next drain.

#include <string>
#include <vector>

class BaseElement;

namespace HouseAdClient {

struct Settings {
    bool interstitialFill = false;
    bool videoFill = false;
    bool rewardedFill = false;
    bool directFill = false;
    bool networkFill = false;
    bool nativeFill = false;
    bool nativeIcon = true;
    bool richMedia = false;
    float videoSeconds = 3.0f;
    // Tests only: a loaded video then fails to display (as a network ad
    // client's may): its show answers false and no close is reported.
    bool videoDisplayFails = false;
    std::string nativeTitle = "Nibblo house ad";
    std::string nativeAction = "Play";
    std::string partnerId = "0000000000000000";
    std::string rewardedGameId = "00000";
};

// Parses a settings text over the defaults; unknown keys and bad values
// are skipped.
Settings parseSettings(const std::string& text);
// The settings in force (LF_ADS_SETTINGS when first asked, else defaults).
Settings settings();
void setSettings(const Settings& s);

// Where overlays and banner views go (kept; null: nowhere).
void setOverlayHost(BaseElement* host);
BaseElement* overlayHost();
// The full-screen overlay showing now, or null.
BaseElement* currentOverlay();
// Closes the open full-screen ad as a tap on its close area would.
void closeFullScreenAd();

// Every call recorded so far, in order ("interstitial.prepare", ...).
std::vector<std::string> calls();
void clearCalls();
// Number of recorded calls equal to the name.
int callCount(const std::string& name);

// Back to defaults: settings, log, overlay host, controller states (tests).
void resetForTesting();

}  // namespace HouseAdClient
