/*
 * Runs the curtain's weighted rotation over the list filled by the base caching. Each accepted
 * banner is handed out weight times in a row before the index moves on. The index and count are
 * kept in the preferences under keys built from type and location. The filter set by the view
 * decides which banners count in the rotation, in stepping, in canChangeBanner and in
 * hasBannersToShow. A banner named by the feed's forceshow element is offered through
 * getForcedBanner and shouldForce until setForceShowed, and onNewSession clears that mark.
 */
#include "helpers/Banners/CurtainBannerSystem.h"

#include <string>

#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BannerPrefs.h"

namespace {

std::string positionKey(const char* name, int type, int location) {
    // Example: "KEY_CURRENT_BANNER_ID" for curtain (0) at pause_menu (1) gives
    // "KEY_CURRENT_BANNER_ID_0_1".
    return std::string(name) + "_" + std::to_string(type) + "_" + std::to_string(location);
}

}  // namespace

CurtainBannerSystem* CurtainBannerSystem::createWithLocation(BannerSystemLocation location) {
    CurtainBannerSystem* s = new CurtainBannerSystem;
    if (!s->initWithLocation(location)) {
        s->release();
        return nullptr;
    }
    return LAutorelease(s);
}

CurtainBannerSystem* CurtainBannerSystem::initWithLocation(BannerSystemLocation l) {
    if (!initWithTypeLocation(BANNER_SYSTEM_CURTAIN, l)) return nullptr;
    forceShown = false;
    curtainSessions = 1;
    currentIndex = Banners::prefs::getInt(positionKey("KEY_CURRENT_BANNER_ID", type, location));
    // At init the list is still empty (bannerCount 0), so a stored index of 0 or above is reset to
    // 0, and anything below -1 becomes -1. iterateBanner then returns at once and leaves the
    // stored weight count as it is.
    if (currentIndex > bannerCount() - 1) currentIndex = 0;
    if (currentIndex < -1) currentIndex = -1;
    weightCount = Banners::prefs::getInt(positionKey("KEY_CURRENT_WEIGHT", type, location));
    if (weightCount < 0) weightCount = 0;
    iterateBanner();
    forcedCampaignId = -1;
    forcedBannerId = -1;
    return this;
}

bool CurtainBannerSystem::accepts(BaseBanner* b) const {
    if (!b) return false;
    // With no filter set, any non-null banner is accepted.
    return !filter || filter(b);
}

void CurtainBannerSystem::setCurrent(BaseBanner* b) { currentBanner = b; }

void CurtainBannerSystem::storePosition() {
    Banners::prefs::setInt(positionKey("KEY_CURRENT_BANNER_ID", type, location), currentIndex, false);
    Banners::prefs::setInt(positionKey("KEY_CURRENT_WEIGHT", type, location), weightCount, false);
}

void CurtainBannerSystem::iterateBanner() {
    const int n = bannerCount();
    if (n == 0) return;
    // An index left invalid, by -1 or by a shorter new list, restarts the rotation at the first
    // banner with a fresh weight count.
    if (currentIndex > n - 1 || currentIndex < 0) {
        currentIndex = 0;
        weightCount = 0;
    }
    // The sum covers accepted banners only, in 64 bits. When none is accepted, or all their
    // weights are 0, the index becomes -1 and getCurrentBanner gives null.
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        BaseBanner* b = banners->objectAtIndex(i);
        if (accepts(b)) sum += b->weight;
    }
    if (sum < 1) {
        currentIndex = -1;
        return;
    }
    // Some accepted banner has a weight of 1 or more, so the search ends
    // within two rounds; the bound only guards the loop.
    for (int step = 0; step <= 2 * n + 1; ++step) {
        BaseBanner* b = banners->objectAtIndex(currentIndex);
        if (!accepts(b)) {
            currentIndex = (currentIndex + 1) % n;
            continue;
        }
        // Example: weights [2,1], index 0, count 0. The calls hand out banner 0 (count 1), banner
        // 0 (count 2), then banner 1 (count reset, then 1), then banner 0 again. A weight-0 banner
        // is always passed over, since 0 >= 0.
        if (weightCount >= b->weight) {
            // This banner had its turns (or has none): on to the next one.
            weightCount = 0;
            currentIndex = (currentIndex + 1) % n;
            continue;
        }
        ++weightCount;
        setCurrent(b);
        storePosition();
        return;
    }
}

void CurtainBannerSystem::cacheWithXMLNode(XMLNode* root) {
    BaseBannerSystem::cacheWithXMLNode(root);
    // The delegate is told before the sessions and forceshow values are read, so during that call
    // they still hold the previous feed's values. The rotation index is not adjusted here; the
    // next iterateBanner corrects it.
    if (delegate) delegate->bannerSystemUpdated(canChangeBanner());
    // A missing element keeps the previous session count. Unreadable text takes the 0 passed here,
    // and shouldForce then never forces.
    if (XMLNode* sessions = Banners::childNamed(root, "bms_game_parameter_curtain_sessions"))
        curtainSessions = LString::toInt(sessions->text.get(), 0);
    if (XMLNode* force = Banners::childNamed(root, "forceshow")) {
        LString* list = force->text.get();
        const std::string ids = list ? list->asUtf8() : std::string();
        // The forceshow text is a comma-separated list of banner ids matched as whole parts; for
        // example, "3,17" names banners 3 and 17. The first banner in list order that is named
        // becomes the forced one. The campaign id comes from forceshow's own id attribute, or 0
        // when it is absent.
        for (int i = 0; i < bannerCount(); ++i) {
            BaseBanner* b = banners->objectAtIndex(i);
            const std::string idText = std::to_string(b->id);
            bool listed = false;
            size_t start = 0;
            while (!listed && start <= ids.size()) {
                size_t comma = ids.find(',', start);
                if (comma == std::string::npos) comma = ids.size();
                listed = ids.compare(start, comma - start, idText) == 0;
                start = comma + 1;
            }
            if (listed) {
                forcedBannerId = b->id;
                LString* campaign = Banners::attribute(force, "id");
                forcedCampaignId = campaign ? campaign->intValue() : 0;
                break;
            }
        }
    }
}

BaseBanner* CurtainBannerSystem::getCurrentBanner() {
    // Does not advance the rotation. It only re-reads the index and holds that banner as current.
    if (currentIndex < 0 || currentIndex > bannerCount() - 1) return nullptr;
    BaseBanner* b = banners->objectAtIndex(currentIndex);
    setCurrent(b);
    return b;
}

BaseBanner* CurtainBannerSystem::getForcedBanner() {
    // The banner is found again by id, so a forced banner that has left the list gives null. A new
    // list brings new banner objects without the forced mark.
    if (forcedCampaignId == -1 || forcedBannerId == -1 || forceShown) return nullptr;
    for (int i = 0; i < bannerCount(); ++i) {
        BaseBanner* b = banners->objectAtIndex(i);
        if (b->id == forcedBannerId) {
            b->forced = true;
            return b;
        }
    }
    return nullptr;
}

void CurtainBannerSystem::showNextBanner() {
    const int n = bannerCount();
    if (n == 0) return;
    for (int step = 0; step < n; ++step) {
        // A -1 or out-of-range index starts from the first banner. If no banner passes the filter,
        // the loop ends after n steps without finding one. Neither stepping method resets the
        // weight count or stores the position.
        currentIndex = (currentIndex < 0 || currentIndex + 1 >= n) ? 0 : currentIndex + 1;
        if (accepts(banners->objectAtIndex(currentIndex))) return;
    }
}

void CurtainBannerSystem::showPrevBanner() {
    const int n = bannerCount();
    if (n == 0) return;
    for (int step = 0; step < n; ++step) {
        // The mirror of showNextBanner: from index 0, -1 or out of range it wraps to the last
        // banner.
        currentIndex = (currentIndex <= 0 || currentIndex > n - 1) ? n - 1 : currentIndex - 1;
        if (accepts(banners->objectAtIndex(currentIndex))) return;
    }
}

void CurtainBannerSystem::skipBanner() {
    const int n = bannerCount();
    if (n == 0) return;
    // The count is cleared even when no banner qualifies, so the next iterateBanner gives the
    // banner at the index its full weight again.
    weightCount = 0;
    bool any = false;
    for (int i = 0; i < n && !any; ++i) {
        BaseBanner* b = banners->objectAtIndex(i);
        any = b->weight > 0 && accepts(b);
    }
    if (!any) return;
    for (int step = 0; step < n; ++step) {
        currentIndex = (currentIndex < 0 || currentIndex + 1 >= n) ? 0 : currentIndex + 1;
        BaseBanner* b = banners->objectAtIndex(currentIndex);
        // Unlike showNextBanner, this skips weight-0 banners and makes the found banner current;
        // the index is not stored.
        if (b->weight > 0 && accepts(b)) {
            setCurrent(b);
            return;
        }
    }
}

bool CurtainBannerSystem::canChangeBanner() {
    int passing = 0;
    // Counting stops at two, since only "more than one" matters.
    for (int i = 0; i < bannerCount() && passing < 2; ++i)
        if (accepts(banners->objectAtIndex(i))) ++passing;
    return passing > 1;
}

bool CurtainBannerSystem::hasBannersToShow() {
    for (int i = 0; i < bannerCount(); ++i)
        if (accepts(banners->objectAtIndex(i))) return true;
    return false;
}

bool CurtainBannerSystem::shouldForce() {
    if (forcedCampaignId == -1 || forcedBannerId == -1 || forceShown) return false;
    const int s = Banners::prefs::currentAdSession();
    const int sessions = curtainSessions;
    // Example with curtainSessions 3: sessions 2, 5 and 8 give (s-1)%3 == 1 and force. With 1,
    // every session after the first forces. With 0 or below, none does.
    if (sessions == 1) return s > 1;
    if (sessions > 1) return (int64_t(s) - 1) % sessions == 1;
    return false;
}

void CurtainBannerSystem::setForceShowed() {
    // The banner is marked shown only when a campaign is set. onNewSession clears the mark, so the
    // forced banner can come again in the next session.
    if (forcedCampaignId != -1) forceShown = true;
}

void CurtainBannerSystem::onNewSession() { forceShown = false; }

void CurtainBannerSystem::setFilter(Filter f) {
    filter = std::move(f);
    // Narrowing the filter moves off a current index that the filter now rejects. An index of -1
    // is left alone, and currentBanner is not updated here.
    if (currentIndex >= 0 && currentIndex < bannerCount() && !accepts(banners->objectAtIndex(currentIndex)))
        showNextBanner();
}
