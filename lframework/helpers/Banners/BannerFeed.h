#pragma once
// The cross-promotion feed as data: the settings of the banner server, the
// limits put on what it sends, and the pure readers of a feed answer (which
// is also the cache file "banner_config.xml"). Everything here is free of
// network, files and preferences, so it can be tested and fuzzed alone.
//
// The feed is outside data: numbers are read strictly and bounded, lists
// are capped, and file names are made from validated numbers only.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"

namespace Banners {

// ---- limits on outside data ----
// Largest feed answer (and cache file) accepted.
inline constexpr uint64_t kMaxFeedBytes = 1u * 1024u * 1024u;
// Largest banner picture accepted.
inline constexpr uint64_t kMaxPictureBytes = 4u * 1024u * 1024u;
// The largest banner picture a slot shows, in pixels: twice the largest
// size the feed request asks for the slot's type (sizeDescriptors, over
// every resolution class and screen shape), a margin for large screens. A
// picture whose header states more is refused before it is decoded.
struct PictureLimit {
    int width = 0;
    int height = 0;
    bool fits(int w, int h) const { return w > 0 && h > 0 && w <= width && h <= height; }
};
inline constexpr int kPictureMargin = 2;
// By BannerSystemType: curtain 1536 x 800, interstitial 1536 x 2272, more
// games 300 x 300; any other value (a banner of no system) the largest
// of these, which is also the limit of a download.
PictureLimit pictureLimit(int systemType);
PictureLimit largestPictureLimit();
// Banners one system keeps from a feed; further ones are ignored.
inline constexpr int kMaxBannersPerSystem = 256;
// Distinct picture ids one feed may name; further ones are ignored.
inline constexpr int kMaxPictureIds = 64;
// Ids kept in the pending-removal list.
inline constexpr int kMaxPendingIds = 1024;
// Entries of the feed's application list, and the longest one.
inline constexpr int kMaxAppListEntries = 32;
inline constexpr int kMaxAppIdLength = 128;
// Longest hash kept from the feed; a longer one counts as none.
inline constexpr int kMaxHashLength = 256;
// Weights are read into 0..kMaxWeight.
inline constexpr int kMaxWeight = 1000000;

// ---- protocol and build settings ----
inline constexpr int kCacheFormatVersion = 4;
inline constexpr int kFeedProtocolVersion = 3;
// The edition name the banner server knows this build by.
inline constexpr const char* kEditionName = "nibblo";
// The store name sent with each request.
inline constexpr const char* kStoreName = "AppleAppStore";
// The build target of this build (0 keeps no hash between requests).
inline constexpr int kBuildTarget = 2;
// Time-out of feed and picture requests, in seconds.
inline constexpr float kRequestTimeout = 60.0f;

inline constexpr const char* kCacheFileName = "banner_config.xml";
inline constexpr const char* kServerVariable = "LF_BANNER_SERVER";

// The banner server from LF_BANNER_SERVER ("http://host:port", a trailing
// "/" dropped); empty when unset, empty or not an http(s) address, in
// which case no feed is requested.
std::string serverBase();
// The feed and picture bases: server + "/feeder/csp?" / "/feeder/images?".
std::string feedBaseUrl(const std::string& server);
std::string picturesBaseUrl(const std::string& server);

// The name of a picture file, "bannerimage_<id>", for ids 0 or more; empty
// for a negative id.
std::string pictureFileName(int imageId);

// ---- numbers ----
// Strict id: one to ten ASCII digits (no sign, no blanks) worth at most
// INT32_MAX. False for anything else (null included).
bool parseId(const std::string& text, int* out);
bool parseId(const LString* text, int* out);
// A weight: a decimal integer with an optional sign; negative, missing or
// unreadable values read as 0, large ones as kMaxWeight.
int parseWeight(const LString* text);
// Comma-separated ids (the pending-removal preference): parts that are not
// ids are skipped; at most kMaxPendingIds are kept.
std::set<int> parseIdList(const std::string& text);
// Ascending, joined by ","; empty for none.
std::string formatIdList(const std::set<int>& ids);

// ---- reading a feed root ----
// The direct child with that name, or null.
XMLNode* childNamed(XMLNode* node, const char* name);
// The text of the direct child with that name, or null.
LString* childText(XMLNode* node, const char* name);
// The attribute's value, or null.
LString* attribute(XMLNode* node, const char* name);

// Whether the root has a direct child "response" whose text is "change".
bool isChangeAnswer(XMLNode* root);

struct FeedParameters {
    bool hideSocialNetworks = false;
    bool hideCoppaPopup = false;
    bool hasHideCoppaPopup = false;
    bool hasInterstitialPeriod = false;
    int interstitialPeriod = 0;
    bool hasCrossPromotionPeriod = false;
    int crossPromotionPeriod = 0;
};
// The server flags and the two full-screen ad periods.
FeedParameters readParameters(XMLNode* root);

// The texts of the children of "app_list" (bounded; entries that are too
// long or not text are skipped); present is false when there is no list.
std::vector<std::string> readAppList(XMLNode* root, bool* present);

// The picture ids of the direct "banner" children that carry an "image_id"
// attribute, in document order, without repeats; attributes that are not
// ids are skipped, and at most kMaxPictureIds are given.
std::vector<int> readImageIds(XMLNode* root);

// The hash to send back: the text of the direct child "hash"; "0" when
// there is none, it is too long or empty, or the build target is 0.
std::string readHash(XMLNode* root, int buildTarget = kBuildTarget);

// The six size descriptors joined by ",": the resolution class of the
// resource manager and the physical screen size in pixels.
std::string sizeDescriptors(int resolutionClass, float physicalWidth, float physicalHeight);

// Every fact of a feed request, before encoding.
struct FeedRequestFacts {
    std::string app, platform, sizes, locale, lang, store, osVersion, version, timeZone, model, hash;
    int net = 0;
    // Identifiers of installed sister applications.
    std::vector<std::string> sisterApps;
};
// feedBase + the fourteen query keys, in the protocol's order.
std::string buildFeedUrl(const std::string& feedBase, const FeedRequestFacts& facts);

// Whether an application identifier may be sent as it is: 1..kMaxAppIdLength
// characters among letters, digits and ". _ - :".
bool isPlainAppId(const std::string& id);

}  // namespace Banners

// The query-value encoder of the feed protocol: the text narrowed to single
// bytes; ASCII letters and digits and ' ( ) * ! ~ pass, every other byte
// becomes "%" and two upper-case hexadecimal digits.
class UriEncoding {
public:
    // Autoreleased; null for null.
    static LString* encode(const LString* text);
    static std::string encodeBytes(const std::string& bytes);
};
