#pragma once
// The framework's in-process event bus: an event (name, type, parameters)
// is handed to every registered consumer, in registration order. Extra
// parameters (global ones and those of data providers) are added when
// global parameters are set. Main thread only.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ios/LDictionary.h"
#include "ios/LObject.h"

namespace LF::Analytics {

struct Event {
    // What the event is for; 0: the test harness.
    using Type = int;

    std::string name;
    Type type = 0;
    // A copy of what the caller passed, or none.
    utility::shared<LDictionary> params;
};

class Consumer {
public:
    virtual void processEvent(const Event& event) = 0;
    virtual ~Consumer() = default;
};

class Logger {
public:
    using DataProvider = std::function<LDictionary*()>;

    // The process-wide logger, made on first use.
    static Logger& instance();

    // Makes the event (parameters copied; none for null), adds the extra
    // data when global parameters are set, then delivers it to every
    // consumer at once or, without direct delivery, queues it.
    void logEvent(const std::string& name, LDictionary* params, Event::Type type);
    // A new dictionary (autoreleased): the global parameters with each
    // provider's dictionary merged in, in provider order.
    LDictionary* getAdditionalDataForCurrentEvent();

    void registerConsumer(std::shared_ptr<Consumer> consumer);
    void addDataProvider(DataProvider provider);
    void setGlobalParameters(LDictionary* params);
    void setDirectDelivery(bool direct) { directDelivery_ = direct; }
    bool directDelivery() const { return directDelivery_; }
    const std::deque<Event>& pendingEvents() const { return pending_; }
    size_t consumerCount() const { return consumers_.size(); }

    // Back to the state at creation (tests).
    void resetForTesting();

private:
    Logger() = default;

    std::deque<Event> pending_;
    std::vector<std::shared_ptr<Consumer>> consumers_;
    std::vector<DataProvider> providers_;
    bool directDelivery_ = true;
    utility::shared<LDictionary> globalParams_;
};

}  // namespace LF::Analytics
