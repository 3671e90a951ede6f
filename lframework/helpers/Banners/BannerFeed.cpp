/*
 * Builds the banner feed request and reads its answer, with no I/O of its own beyond the
 * environment lookup in serverBase. serverBase gives the base that feedBaseUrl and picturesBaseUrl
 * extend. A request URL comes from buildFeedUrl over FeedRequestFacts, whose sizes come from
 * sizeDescriptors and whose hash comes from readHash on the previous answer. An answer root is
 * read by isChangeAnswer, readParameters, readAppList and readImageIds, all through childNamed and
 * attribute. Each function works alone and keeps no state between calls, and
 * UriEncoding::encodeBytes percent-encodes every free-text query value.
 */
#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BannerTypes.h"

#include <cstdio>
#include <cstdlib>

#include "net/HttpTransport.h"

namespace Banners {

namespace {

LString* key(const char* text) { return LString::createWithUtf8(text); }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string serverBase() {
    const char* value = std::getenv(kServerVariable);
    if (!value || !*value) return std::string();
    std::string base(value);
    while (!base.empty() && base.back() == '/') base.pop_back();
    // feedBaseUrl and picturesBaseUrl append a path, so a base holding "?" or "#" would put that
    // path inside a query or fragment.
    if (base.empty() || !LNet::isFetchableUrl(base) || base.find_first_of("?#") != std::string::npos)
        return std::string();
    return base;
}

std::string feedBaseUrl(const std::string& server) { return server + "/feeder/csp?"; }

std::string picturesBaseUrl(const std::string& server) { return server + "/feeder/images?"; }

std::string pictureFileName(int imageId) {
    if (imageId < 0) return std::string();
    return "bannerimage_" + std::to_string(imageId);
}

bool parseId(const std::string& text, int* out) {
    // Ten digits bound the value at 9999999999, which fits in int64_t, so the loop cannot overflow
    // before the INT32_MAX check. "2147483648" is refused, and "007" reads as 7.
    if (text.empty() || text.size() > 10) return false;
    int64_t value = 0;
    for (char c : text) {
        if (!isAsciiDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return false;
    if (out) *out = int(value);
    return true;
}

bool parseId(const LString* text, int* out) {
    // Text longer than ten units is refused before it is converted to UTF-8.
    if (!text || text->length() > 10) return false;
    return parseId(text->asUtf8(), out);
}

int parseWeight(const LString* text) {
    if (!text) return 0;
    const std::string s = text->asUtf8();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t value = 0;
    bool any = false;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
        any = true;
        // Digits stop accumulating once the value passes kMaxWeight, so any number of digits is
        // safe. "99999999" stops at 9999999 and is clamped to 1000000.
        if (value <= kMaxWeight) value = value * 10 + (s[i] - '0');
    }
    // A sign with no digits reads as 0, and so does any negative value such as "-5".
    if (!any || negative) return 0;
    return value > kMaxWeight ? kMaxWeight : int(value);
}

std::set<int> parseIdList(const std::string& text) {
    std::set<int> ids;
    size_t start = 0;
    // The "<=" visits the empty part after a trailing comma, and the empty text, as one empty part
    // that parseId skips. The cap counts distinct ids kept, so repeats do not use it up.
    while (start <= text.size() && int(ids.size()) < kMaxPendingIds) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        int id = 0;
        if (parseId(text.substr(start, comma - start), &id)) ids.insert(id);
        start = comma + 1;
    }
    return ids;
}

std::string formatIdList(const std::set<int>& ids) {
    std::string out;
    // std::set iterates in ascending order, so {3, 1} gives "1,3".
    for (int id : ids) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

XMLNode* childNamed(XMLNode* node, const char* name) {
    if (!node || !name) return nullptr;
    return node->findChildWithTagNameRecursively(key(name), false);
}

LString* childText(XMLNode* node, const char* name) {
    XMLNode* c = childNamed(node, name);
    return c ? c->text.get() : nullptr;
}

LString* attribute(XMLNode* node, const char* name) {
    if (!node || !name) return nullptr;
    LDictionary* attrs = node->attributes();
    return attrs ? attrs->stringForKey(key(name)) : nullptr;
}

bool isChangeAnswer(XMLNode* root) {
    LString* response = childText(root, "response");
    return response && response->isEqualToString(key("change"));
}

namespace {

// "value" attribute, else the text, read as the word true.
bool readFlag(XMLNode* node) {
    if (!node) return false;
    LString* v = attribute(node, "value");
    // The "value" attribute is used when present, and only otherwise the element text.
    if (!v) v = node->text.get();
    return v && v->boolValue();
}

bool readPeriod(XMLNode* root, const char* name, int* out) {
    XMLNode* c = childNamed(root, name);
    if (!c) return false;
    *out = LString::toInt(c->text.get(), 0);
    return true;
}

}  // namespace

FeedParameters readParameters(XMLNode* root) {
    FeedParameters p;
    if (!root) return p;
    p.hideSocialNetworks = readFlag(childNamed(root, "hidesocialnetworks"));
    XMLNode* coppa = childNamed(root, "hide-coppa-popup");
    // Presence is kept apart from the value, so a missing element can be told from an explicit
    // false.
    p.hasHideCoppaPopup = coppa != nullptr;
    p.hideCoppaPopup = readFlag(coppa);
    int v = 0;
    if (readPeriod(root, "bms_game_parameter_interstitials_period", &v)) {
        p.hasInterstitialPeriod = true;
        p.interstitialPeriod = v;
    }
    // The newer name wins when both are present.
    if (readPeriod(root, "bms_game_parameter_interstitial_frequency", &v)) {
        p.hasInterstitialPeriod = true;
        p.interstitialPeriod = v;
    }
    if (readPeriod(root, "bms_game_parameter_interstitial_cp_frequency", &v)) {
        p.hasCrossPromotionPeriod = true;
        p.crossPromotionPeriod = v;
    }
    return p;
}

std::vector<std::string> readAppList(XMLNode* root, bool* present) {
    std::vector<std::string> apps;
    XMLNode* list = childNamed(root, "app_list");
    if (present) *present = list != nullptr;
    if (!list) return apps;
    LArray<XMLNode>* children = list->children();
    if (!children) return apps;
    // Only entries that are kept count toward kMaxAppListEntries, and skipped ones do not.
    for (int i = 0; i < children->count() && int(apps.size()) < kMaxAppListEntries; ++i) {
        XMLNode* c = children->objectAtIndex(i);
        if (!c || !c->text || c->text->length() > kMaxAppIdLength) continue;
        apps.push_back(c->text->asUtf8());
    }
    return apps;
}

std::vector<int> readImageIds(XMLNode* root) {
    std::vector<int> ids;
    if (!root) return ids;
    LArray<XMLNode>* children = root->children();
    if (!children) return ids;
    LString* bannerName = key("banner");
    std::set<int> seen;
    for (int i = 0; i < children->count() && int(ids.size()) < kMaxPictureIds; ++i) {
        XMLNode* c = children->objectAtIndex(i);
        if (!c || !c->name || !c->name->isEqualToString(bannerName)) continue;
        int id = 0;
        if (!parseId(attribute(c, "image_id"), &id)) continue;
        // The set drops repeats while the vector keeps document order; only distinct ids count
        // toward kMaxPictureIds.
        if (seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

std::string readHash(XMLNode* root, int buildTarget) {
    // With build target 0 the hash is never read, and "0" is sent.
    if (buildTarget == 0) return "0";
    LString* hash = childText(root, "hash");
    if (!hash || hash->length() == 0 || hash->length() > kMaxHashLength) return "0";
    return hash->getStdString();
}

PictureLimit pictureLimit(int systemType) {
    // The largest request of each type (see sizeDescriptors).
    PictureLimit asked;
    switch (systemType) {
    case BANNER_SYSTEM_CURTAIN: asked = {768, 400}; break;
    case BANNER_SYSTEM_MORE_GAMES: asked = {150, 150}; break;
    // This case also serves -1 from largestPictureLimit. 768 x 1136 is the larger of each
    // dimension over both interstitial requests (768 x 1024 and 640 x 1136), so the limit is 1536
    // x 2272.
    default: asked = {768, 1136}; break;  // the interstitial, the largest shown
    }
    return PictureLimit{asked.width * kPictureMargin, asked.height * kPictureMargin};
}

PictureLimit largestPictureLimit() { return pictureLimit(-1); }

std::string sizeDescriptors(int r, float physicalWidth, float physicalHeight) {
    // "type:WxH" entries, comma-separated.
    std::string out;
    auto add = [&out](const char* type, int w, int h) {
        if (!out.empty()) out += ',';
        out += type;
        out += ':';
        out += std::to_string(w);
        out += 'x';
        out += std::to_string(h);
    };
    // curtain
    if (r == 1)
        add("curtain", 320, 200);
    else if (r == 2)
        add("curtain", 640, 400);
    else
        add("curtain", 768, 400);
    // interstitial: tall screens (14:9 or taller) get the tall picture.
    const bool tall = physicalWidth > 0.0f && double(physicalHeight) / double(physicalWidth) >= 1.5555555555555556;
    if (tall)
        add("interstitial", 640, 1136);
    else
        add("interstitial", 768, 1024);
    // more_games
    const int side = r == 1 ? 60 : r == 2 ? 90 : 150;
    // For r = 1 on a screen that is not tall, the output is
    // "curtain:320x200,interstitial:768x1024,more_games:60x60,daily_gift:320x480,sponsorship:320x480,mission:320x480".
    add("more_games", side, side);
    // daily_gift, sponsorship and mission share their sizes.
    int w = 1536, h = 2048;
    if (r == 1) {
        w = 320;
        h = 480;
    } else if (r == 2 || r == 3) {
        w = 640;
        h = 960;
    } else if (r == 4) {
        w = 1200;
        h = 1600;
    }
    for (const char* type : {"daily_gift", "sponsorship", "mission"}) add(type, w, h);
    return out;
}

bool isPlainAppId(const std::string& id) {
    if (id.empty() || id.size() > size_t(kMaxAppIdLength)) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isAsciiDigit(c) || c == '.' ||
                        c == '_' || c == '-' || c == ':';
        if (!ok) return false;
    }
    return true;
}

std::string buildFeedUrl(const std::string& feedBase, const FeedRequestFacts& f) {
    auto enc = [](const std::string& s) { return UriEncoding::encodeBytes(s); };
    std::string hash = enc(f.hash);
    // An empty hash encodes to an empty string and goes out as "0".
    if (hash.empty()) hash = "0";
    std::string sisters;
    for (const std::string& id : f.sisterApps) {
        // Identifiers go out unencoded, so only plain ones are sent.
        if (!isPlainAppId(id)) continue;
        if (!sisters.empty()) sisters += ',';
        sisters += id;
    }
    std::string url = feedBase;
    url += "app=" + enc(f.app);
    url += "&platform=" + enc(f.platform);
    url += "&d=" + enc(f.sizes);
    url += "&fv=" + std::to_string(kFeedProtocolVersion);
    url += "&locale=" + enc(f.locale);
    url += "&lang=" + enc(f.lang);
    url += "&store=" + enc(f.store);
    url += "&osversion=" + enc(f.osVersion);
    url += "&version=" + enc(f.version);
    url += "&tz=" + enc(f.timeZone);
    url += "&net=" + std::to_string(f.net);
    url += "&model=" + enc(f.model);
    url += "&hash=" + hash;
    // The key is sent even when no sister identifier passes isPlainAppId.
    url += "&sister_apps=" + sisters;
    return url;
}

}  // namespace Banners

std::string UriEncoding::encodeBytes(const std::string& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Only these bytes pass, so '-', '.' and '_' are escaped as well: "a.b" becomes "a%2Eb".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '\'' || c == '(' || c == ')' || c == '*' || c == '!' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            // The unsigned byte keeps both halves in 0..15, so a UTF-8 byte such as 0xC3 becomes
            // "%C3".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

LString* UriEncoding::encode(const LString* text) {
    if (!text) return nullptr;
    // createWithAscii can take the result because encodeBytes outputs only ASCII.
    return LString::createWithAscii(encodeBytes(text->getStdString()).c_str());
}
