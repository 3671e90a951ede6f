/*
 * SetUp puts the ad singletons into a known state and installs two test hooks that share state
 * with the fixture: an analytics observer that appends to events_, and a clock that reads clock_.
 * Tests then move clock_ with advance, parse switches with switchesOn and count what the observer
 * logged with eventsNamed. TearDown first waits for the ad workers and empties the main queue, and
 * only then removes the hooks and resets the singletons, so a late callback cannot reach a fixture
 * that is being torn down.
 */
#pragma once
// Shared set-up of the ad tests: fresh game preferences, the house-ad
// client reset, a host element for its overlays, the switches read from a
// configuration text, the main-thread queue drained by hand, and the ad
// analytics events recorded.

#include <cstdlib>
#include <string>
#include <vector>

#include "classes/helpers/ad/AdAnalyticsHelper.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "classes/helpers/ad/AdsParameters.h"
#include "classes/helpers/ad/linux/HouseAdClient.h"
#include "common/support/GameTestSupport.h"
#include "ios/LNumber.h"
#include "ios/LTimer.h"
#include "native/MainQueue.h"
#include "support/HangTimeout.h"
#include "visual/BaseElement.h"

namespace adtest {

// An "ad-configuration" with the given switches set to "true".
inline std::string configWith(const std::vector<const char*>& on) {
    // Each name becomes an element whose text is exactly true, so {"a", "b"} gives
    // <config><ad-configuration><a>true</a><b>true</b></ad-configuration></config>; an empty list
    // leaves ad-configuration without children.
    std::string xml = "<config><ad-configuration>";
    for (const char* name : on) xml += std::string("<") + name + ">true</" + name + ">";
    xml += "</ad-configuration></config>";
    return xml;
}

struct LoggedEvent {
    std::string name, type, place;
    // Set to -1 when ad_id is absent or is not a number; type and place are empty strings in the
    // same cases.
    int adId;
};

class AdFixture : public gametest::GamePrefsFixture {
protected:
    void SetUp() override {
        GamePrefsFixture::SetUp();
        launch();
        setenv("LF_NETWORK", "up", 1);
        LNative::MainQueue::clear();
        HouseAdClient::resetForTesting();
        host_ = BaseElement::create();
        // The fixture holds its own reference to the host, and TearDown releases it after the
        // house-ad client has been reset.
        host_->retain();
        HouseAdClient::setOverlayHost(host_);
        AdsParameters::instance()->parse(nullptr);
        AdSystemManager::instance()->delegate = nullptr;
        AdSystemManager::instance()->setCrossPromoSource(nullptr);
        events_.clear();
        // The observer captures this, so TearDown must clear it before the fixture goes away.
        AdAnalyticsHelper::setObserver([this](LString* name, LDictionary* params) {
            auto text = [&](const char* key) {
                LObject* o = params->objectForKey(LString::createWithUtf8(key));
                auto* s = dynamic_cast<LString*>(o);
                return s ? s->asUtf8() : std::string();
            };
            LObject* id = params->objectForKey(LString::createWithUtf8("ad_id"));
            auto* v = dynamic_cast<LNumber*>(id);
            events_.push_back({name->asUtf8(), text("type"), text("place"), v ? v->intValue() : -1});
        });
        clock_ = 1000000000ull;
        // clock_ counts microseconds, the unit advance adds in; it starts above zero and changes
        // only when a test advances it, e.g. advance(1.5) adds 1500000.
        LTimer::setClockForTesting([this] { return clock_; });
    }
    void TearDown() override {
        AdSystemManager::waitForWorkers(lftest::kHangTimeoutMs);
        LNative::MainQueue::drain();
        LNative::MainQueue::clear();
        AdAnalyticsHelper::setObserver(nullptr);
        AdSystemManager::instance()->delegate = nullptr;
        AdSystemManager::instance()->setCrossPromoSource(nullptr);
        HouseAdClient::resetForTesting();
        AdsParameters::instance()->parse(nullptr);
        LTimer::setClockForTesting(nullptr);
        host_->release();
        unsetenv("LF_NETWORK");
        GamePrefsFixture::TearDown();
    }

    void switchesOn(const std::vector<const char*>& on) {
        AdsParameters::instance()->parse(gametest::parseXml(configWith(on)));
    }
    void advance(double seconds) { clock_ += uint64_t(seconds * 1e6); }
    int eventsNamed(const std::string& name) const {
        int n = 0;
        for (const auto& e : events_)
            if (e.name == name) ++n;
        return n;
    }

    BaseElement* host_ = nullptr;
    std::vector<LoggedEvent> events_;
    uint64_t clock_ = 0;
};

}  // namespace adtest
