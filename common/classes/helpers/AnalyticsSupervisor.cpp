/*
 * Defines the game's analytics events and sends each one to the channels its flags name. TO_USAGE
 * sends the caller's own parameters to usage analytics. TO_EVENTS_WITH_GLOBALS first adds the
 * player's global parameters (session, advertising id, records, coins, counts) and then logs to
 * event analytics. The singleton, the event names and the advertising id are allocated once and
 * never freed. The box manager behind the unlocked count is a plain pointer set from outside and
 * cleared by resetForTesting.
 */
#include "classes/helpers/AnalyticsSupervisor.h"

#include "analytics/AnalyticsEvents.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/GameInfo.h"
#include "ios/LNumber.h"
#include "native/Device.h"

namespace {

LString* makeName(const char* text) {
    LString* s = new LString;
    s->initWithUtf8(text);
    return s;  // kept for the process
}

// 31 sets both flags tested below, so every event defined here goes to usage analytics and also,
// with globals, to event analytics.
constexpr int kAllChannels = 31;

// Not retained; set by setBoxManager. While it is null, "boxes_unlocked" is logged as 0.
BoxManager* g_boxManager = nullptr;

// The advertising id once asked for. Never destroyed: an event logged by
// another object's clean-up at exit still finds it.
utility::shared<LString>& advertisingIdSlot() {
    static utility::shared<LString>& id = *new utility::shared<LString>;
    return id;
}

void put(LDictionary* d, const char* key, LObject* value) {
    d->setObjectforKey(value, LString::createWithUtf8(key));
}
void putInt(LDictionary* d, const char* key, int value) { put(d, key, LNumber::numberWithInt(value)); }

LString* advertisingId() {
    utility::shared<LString>& slot = advertisingIdSlot();
    // The device is asked only while the slot is empty. An absent or empty identifier is stored as
    // "undefined", so the device is not asked again until resetForTesting clears the slot.
    if (!slot) {
        LString* id = Device::getIdentifierForAdvertising();
        if (!id || id->length() == 0) id = LString::createWithUtf8("undefined");
        slot = id;
    }
    return slot.get();
}

}  // namespace

// The names are heap strings made during static initialisation, before any event can be logged.
const AnalyticsEvent LAUNCH_FIRST_TIME = {makeName("LAUNCH_FIRST_TIME"), kAllChannels};
const AnalyticsEvent LAUNCH_SESSION_START = {makeName("LAUNCH_SESSION_START"), kAllChannels};
const AnalyticsEvent GAME_LEVEL_STARTED = {makeName("GAME_LEVEL_STARTED"), kAllChannels};
const AnalyticsEvent GAME_REVIVE_USED = {makeName("GAME_REVIVE_USED"), kAllChannels};
const AnalyticsEvent GAME_LEVEL_COMPLETED = {makeName("GAME_LEVEL_COMPLETED"), kAllChannels};
const AnalyticsEvent BOX_NEW_UNLOCKED = {makeName("BOX_NEW_UNLOCKED"), kAllChannels};
const AnalyticsEvent ADS_AD_SHOWN = {makeName("ADS_AD_SHOWN"), kAllChannels};
const AnalyticsEvent ADS_AD_PRESSED = {makeName("ADS_AD_PRESSED"), kAllChannels};
const AnalyticsEvent ADS_MOREGAMES_PRESSED = {makeName("ADS_MOREGAMES_PRESSED"), kAllChannels};

AnalyticsSupervisor* AnalyticsSupervisor::instance() {
    // The lambda runs once, on the first call, so init has finished before any caller gets the
    // pointer.
    static AnalyticsSupervisor* supervisor = [] {
        AnalyticsSupervisor* s = new AnalyticsSupervisor;
        s->init();
        return s;  // kept for the process
    }();
    return supervisor;
}

void AnalyticsSupervisor::setBoxManager(BoxManager* manager) { g_boxManager = manager; }

void AnalyticsSupervisor::resetForTesting() {
    // After this, the next advertisingId call asks the device again.
    advertisingIdSlot() = nullptr;
    g_boxManager = nullptr;
}

LString* AnalyticsSupervisor::reasonName(int startReason) {
    switch (startReason) {
        case START_GAME_REASON_START: return LString::createWithUtf8("start");
        case START_GAME_REASON_RESTART: return LString::createWithUtf8("restart");
        case START_GAME_REASON_REVIVE: return LString::createWithUtf8("revive");
        // An unknown reason still gives a string, never null.
        default: return LString::createWithUtf8("");
    }
}

// Each call gets a fresh dictionary, so globals added for one event never carry over to another.
void AnalyticsSupervisor::log(const AnalyticsEvent* event) { collectGlobalParametersAndLogEvent(event, LDictionary::create()); }

void AnalyticsSupervisor::log(const AnalyticsEvent* event, LDictionary* params) {
    collectGlobalParametersAndLogEvent(event, params);
}

void AnalyticsSupervisor::collectGlobalParametersAndLogEvent(const AnalyticsEvent* event, LDictionary* params) {
    // A nameless event is dropped. A null params is replaced by an empty dictionary, so both
    // channels can still log.
    if (!event || !event->name) return;
    if (!params) params = LDictionary::create();
    // Usage analytics is called before any global is added, so at that moment the dictionary holds
    // only the caller's keys.
    if (event->flags & AnalyticsEvent::TO_USAGE)
        AnalyticsEvents::logEventWithParams(event->name, params, AnalyticsEvents::USAGE_ANALYTICS);
    if (event->flags & AnalyticsEvent::TO_EVENTS_WITH_GLOBALS) {
        putInt(params, "session", GameInfo::getSessionNumber());
        put(params, "uuid", advertisingId());
        putInt(params, "cohort_day", GameInfo::getCohortDay());
        LString* config = GameInfo::getConfigName();
        // A null config name is logged as "default".
        put(params, "config", config ? config : LString::createWithUtf8("default"));
        putInt(params, "first_box_max_score", GameInfo::getLevelRecord(0));
        putInt(params, "second_box_max_score", GameInfo::getLevelRecord(1));
        putInt(params, "third_box_max_score", GameInfo::getLevelRecord(2));
        putInt(params, "total_candies", GameInfo::getTotalCollectedCoins());
        putInt(params, "current_candies", GameInfo::getTotalCoins());
        LString* build = Device::getAppVersion();
        put(params, "build_revision", build ? build : LString::createWithUtf8(""));
        // Calling getUnlockedBoxesCount may create the manager's boxes and read their stored
        // statuses on first use.
        putInt(params, "boxes_unlocked", g_boxManager ? g_boxManager->getUnlockedBoxesCount() : 0);
        putInt(params, "games_played", GameInfo::getGamesPlayed());
        putInt(params, "boxes_bought", GameInfo::getBoxesBought());
        putInt(params, "full_ads_seen", GameInfo::getFullAdsSeen());
        putInt(params, "banner_ads_seen", GameInfo::getBannerAdsSeen());
        // The caller's dictionary is logged here, now holding the globals as well.
        AnalyticsEvents::logEventWithParams(event->name, params, AnalyticsEvents::EVENT_ANALYTICS);
    }
}
