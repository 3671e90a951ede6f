/*
 * Both public log calls go through logEvent, which builds a new dictionary of type, place and
 * ad_id, passes it to AnalyticsSupervisor, then to the observer if one is set.
 */
#include "classes/helpers/ad/AdAnalyticsHelper.h"

#include "classes/helpers/AnalyticsSupervisor.h"
#include "ios/LNumber.h"

namespace {
// A function-local static, so setObserver works before or after any event; it holds an empty
// function until then.
AdAnalyticsHelper::Observer& observer() {
    static AdAnalyticsHelper::Observer o;
    return o;
}

void logEvent(const AnalyticsEvent* event, LString* type, LString* place, int adId) {
    LDictionary* params = LDictionary::dictionary();
    // A null type or place is sent as an empty string, so every event carries all three keys.
    params->setObjectforKey(type ? type : LString::createWithUtf8(""), LString::createWithUtf8("type"));
    params->setObjectforKey(place ? place : LString::createWithUtf8(""), LString::createWithUtf8("place"));
    params->setObjectforKey(LNumber::numberWithInt(adId), LString::createWithUtf8("ad_id"));
    AnalyticsSupervisor::instance()->log(event, params);
    // The observer gets the same dictionary after the supervisor has logged it.
    if (observer()) observer()(event->name, params);
}
}  // namespace

void AdAnalyticsHelper::logShowEvent(LString* type, LString* place, int adId) {
    logEvent(&ADS_AD_SHOWN, type, place, adId);
}

void AdAnalyticsHelper::logPressedEvent(LString* type, LString* place, int adId) {
    logEvent(&ADS_AD_PRESSED, type, place, adId);
}

void AdAnalyticsHelper::setObserver(Observer o) { observer() = std::move(o); }
