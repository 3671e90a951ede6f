#pragma once
// Passes the framework logger's events to the test harness in test mode:
// each event of kind 0 arrives at the test manager as an event control.

#include <memory>

#include "analytics/AnalyticsLogger.h"

namespace LF::Autotest {
class TestManager;
}

class Analytics2TestEventsBridge : public LF::Analytics::Consumer {
public:
    explicit Analytics2TestEventsBridge(std::shared_ptr<LF::Autotest::TestManager> manager);

    void processEvent(const LF::Analytics::Event& event) override;

private:
    std::shared_ptr<LF::Autotest::TestManager> manager_;
};
