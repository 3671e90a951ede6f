/*
 * Implements the event bus. logEvent copies the caller's parameters and, when global parameters
 * are set, merges in the global and provider data. It then either delivers the event to a snapshot
 * of the consumers or queues it in pending_. resetForTesting restores the state the logger had at
 * creation.
 */
#include "analytics/AnalyticsLogger.h"

namespace LF::Analytics {

Logger& Logger::instance() {
    static Logger* logger = new Logger;  // kept for the process
    return *logger;
}

void Logger::logEvent(const std::string& name, LDictionary* params, Event::Type type) {
    Event event;
    event.name = name;
    event.type = type;
    if (params) event.params = LDictionary::dictionaryWithDictionary(params);
    if (globalParams_) {
        LDictionary* extra = getAdditionalDataForCurrentEvent();
        if (event.params) {
            event.params->addEntriesFromDictionary(extra);
        } else {
            // Without caller parameters, the extra dictionary itself becomes the event's
            // parameters.
            event.params = extra;
        }
    }
    if (directDelivery_) {
        // A consumer may register another while an event is delivered.
        std::vector<std::shared_ptr<Consumer>> consumers = consumers_;
        for (const auto& c : consumers)
            if (c) c->processEvent(event);
    } else {
        pending_.push_back(std::move(event));
    }
}

LDictionary* Logger::getAdditionalDataForCurrentEvent() {
    LDictionary* data = globalParams_ ? LDictionary::dictionaryWithDictionary(globalParams_.get())
                                      : LDictionary::dictionary();
    for (const DataProvider& provider : providers_) {
        // Empty providers and providers returning null add nothing.
        LDictionary* more = provider ? provider() : nullptr;
        if (more) data->addEntriesFromDictionary(more);
    }
    return data;
}

// A null consumer may be registered; delivery in logEvent skips it.
void Logger::registerConsumer(std::shared_ptr<Consumer> consumer) { consumers_.push_back(std::move(consumer)); }

void Logger::addDataProvider(DataProvider provider) { providers_.push_back(std::move(provider)); }

void Logger::setGlobalParameters(LDictionary* params) { globalParams_ = params; }

void Logger::resetForTesting() {
    pending_.clear();
    consumers_.clear();
    providers_.clear();
    directDelivery_ = true;
    globalParams_ = static_cast<LDictionary*>(nullptr);
}

}  // namespace LF::Analytics
