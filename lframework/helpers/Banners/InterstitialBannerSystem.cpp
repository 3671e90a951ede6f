/*
 * Picks which interstitial banner to show while keeping three caps: shows per process (a static
 * counter), shows per rolling day and shows per banner over its lifetime (both kept in the
 * preferences). cacheWithXMLNode reads the caps from the feed and then refreshes the counters.
 * pickBannerToShow refreshes the counters, checks the caps and picks a banner (the heaviest on the
 * first pick, then a weighted random one through bannerForDraw). It returns a PendingShow that
 * holds one place in showsPending. Its shown() gives up that place and records the show through
 * countShow; destroying it without shown() only gives up the place.
 */
#include "helpers/Banners/InterstitialBannerSystem.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BannerPrefs.h"
#include "math/LRandom.h"
#include "native/DateTime.h"

int InterstitialBannerSystem::showsThisSession = 0;
// Raised by each PendingShow constructor and lowered once by its release(), so it equals the
// PendingShow objects still holding a place.
int InterstitialBannerSystem::showsPending = 0;
const char* const InterstitialBannerSystem::kLastDayKey = "KEY_INTERSTITIALS_LAST_DAY";
const char* const InterstitialBannerSystem::kShowsDayKey = "KEY_INTERSTITIALS_SHOWS_DAY";

// Separate per banner and per system type: banner 7 with type 2 gives
// "KEY_INTERSTITIAL_TIMES_SHOWN_7_2".
std::string InterstitialBannerSystem::timesShownKey(int bannerId, int t) {
    return "KEY_INTERSTITIAL_TIMES_SHOWN_" + std::to_string(bannerId) + "_" + std::to_string(t);
}

InterstitialBannerSystem* InterstitialBannerSystem::createWithLocation(BannerSystemLocation location) {
    InterstitialBannerSystem* s = new InterstitialBannerSystem;
    if (!s->initWithLocation(location)) {
        s->release();
        return nullptr;
    }
    return LAutorelease(s);
}

InterstitialBannerSystem* InterstitialBannerSystem::initWithLocation(BannerSystemLocation l) {
    if (!initWithTypeLocation(BANNER_SYSTEM_INTERSTITIAL, l)) return nullptr;
    maxPerSession = 1;
    maxPerDay = 2;
    maxLifetime = -1;
    picks = 0;
    return this;
}

void InterstitialBannerSystem::cacheWithXMLNode(XMLNode* root) {
    BaseBannerSystem::cacheWithXMLNode(root);
    // A cap missing from the feed keeps its value. A cap of 0 blocks every show (day and session)
    // or drops every banner (lifetime).
    if (XMLNode* c = Banners::childNamed(root, "bms_game_parameter_interstitials_max_per_session"))
        maxPerSession = LString::toInt(c->text.get(), 0);
    if (XMLNode* c = Banners::childNamed(root, "bms_game_parameter_interstitials_max_per_day"))
        maxPerDay = LString::toInt(c->text.get(), 0);
    if (XMLNode* c = Banners::childNamed(root, "bms_game_parameter_interstitials_max_lifetime"))
        maxLifetime = LString::toInt(c->text.get(), 0);
    recalculateShowCounts();
}

void InterstitialBannerSystem::recalculateShowCounts() {
    const double now = LNative::DateTime::getAsDouble();
    // The day is a rolling 86400-second window counted from its stored start, not a calendar day.
    // A call at start + 86401 zeroes the day count and starts a new window at now.
    if (now - double(Banners::prefs::getFloat(kLastDayKey)) > 86400.0) {
        Banners::prefs::setFloat(kLastDayKey, float(now), false);
        Banners::prefs::setInt(kShowsDayKey, 0, false);
    }
    if (maxLifetime == -1) return;
    // Walks backwards so that removing index i does not shift the banners not yet visited.
    for (int i = bannerCount() - 1; i >= 0; --i) {
        BaseBanner* b = banners->objectAtIndex(i);
        if (Banners::prefs::getInt(timesShownKey(b->id, type)) >= maxLifetime) banners->removeObjectAtIndex(i);
    }
}

bool InterstitialBannerSystem::canShow() {
    // Widened to int64_t so that adding showsPending cannot overflow. With maxPerDay 2, one stored
    // show and one pending show, 2 >= 2 refuses.
    if (maxPerDay != -1 && int64_t(Banners::prefs::getInt(kShowsDayKey)) + showsPending >= maxPerDay) return false;
    // Strict comparison: with maxPerSession 1, no shows and nothing pending pass, but a single
    // pending pick already blocks.
    return maxPerSession == -1 || int64_t(showsThisSession) + showsPending < maxPerSession;
}

BaseBanner* InterstitialBannerSystem::bannerForDraw(uint32_t draw) const {
    const int n = bannerCount();
    uint64_t sum = 0;
    // Negative weights count as 0, and the 64-bit sum cannot overflow however many int weights are
    // added.
    for (int i = 0; i < n; ++i) sum += uint64_t(std::max(banners->objectAtIndex(i)->weight, 0));
    if (sum == 0) return nullptr;
    // In whole numbers: target = floor(draw * sum / 2^32) lies in 0..sum-1
    // for every draw. (In single precision a draw near 2^32 rounded up to
    // the sum itself and picked nothing.)
    const uint64_t target = uint64_t((static_cast<unsigned __int128>(draw) * sum) >> 32);
    // Weights 3, 0, 5 give sum 8. A draw of 2^31 gives target 4. reached goes 3, 3, 8, so the
    // third banner is picked. A zero weight never raises reached, so its banner is never picked.
    uint64_t reached = 0;
    for (int i = 0; i < n; ++i) {
        BaseBanner* b = banners->objectAtIndex(i);
        reached += uint64_t(std::max(b->weight, 0));
        if (target < reached) return b;
    }
    return nullptr;
}

std::unique_ptr<InterstitialBannerSystem::PendingShow> InterstitialBannerSystem::pickBannerToShow() {
    if (bannerCount() == 0) return nullptr;
    // Must run before canShow and before n is read: it may zero the day count and remove banners
    // that reached the lifetime cap.
    recalculateShowCounts();
    if (!canShow()) return nullptr;

    const int n = bannerCount();
    BaseBanner* picked = nullptr;
    if (picks == 0) {
        // The first pick of the system is the heaviest banner.
        int best = 0;
        for (int i = 0; i < n; ++i) {
            BaseBanner* b = banners->objectAtIndex(i);
            // Strictly greater: of equal weights the earliest wins. When no weight is above 0,
            // nothing is picked, yet picks still becomes 1.
            if (b->weight > best) {
                best = b->weight;
                picked = b;
            }
        }
        picks = 1;
    } else {
        picked = bannerForDraw(LRandom::next32());
        if (picks < INT32_MAX) ++picks;
    }
    // Nothing holds a place when null is returned, because the PendingShow is only made on
    // success.
    if (!picked || picked->placeholder || !picked->checkValid()) return nullptr;
    return std::make_unique<PendingShow>(this, picked);
}

void InterstitialBannerSystem::countShow(BaseBanner* banner) {
    if (showsThisSession < INT32_MAX) ++showsThisSession;
    const std::string shownKey = timesShownKey(banner->id, type);
    Banners::prefs::setInt(shownKey, Banners::prefs::getInt(shownKey) + 1, true);
    Banners::prefs::setInt(kShowsDayKey, Banners::prefs::getInt(kShowsDayKey) + 1, true);
}

// ---- PendingShow ----

InterstitialBannerSystem::PendingShow::PendingShow(InterstitialBannerSystem* system, BaseBanner* banner)
    : system_(system), banner_(banner) {
    ++showsPending;
}

InterstitialBannerSystem::PendingShow::~PendingShow() { release(); }

void InterstitialBannerSystem::PendingShow::release() {
    // Makes release idempotent, so showsPending drops at most once per object, whether through
    // shown() or the destructor.
    if (!holding_) return;
    holding_ = false;
    --showsPending;
}

void InterstitialBannerSystem::PendingShow::shown() {
    if (!holding_) return;
    release();
    // Trades the pending place for a counted show, so the totals canShow compares stay the same
    // across this call.
    if (system_ && banner_) system_->countShow(banner_.get());
}
