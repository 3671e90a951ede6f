/*
 * Forwards the analytics logger's events of type 0, by name, to the test manager as autotest
 * events.
 */
#include "classes/helpers/Analytics2TestEventsBridge.h"

#include <utility>

#include "autotest/Control.h"
#include "autotest/TestManager.h"

Analytics2TestEventsBridge::Analytics2TestEventsBridge(std::shared_ptr<LF::Autotest::TestManager> manager)
    : manager_(std::move(manager)) {}

void Analytics2TestEventsBridge::processEvent(const LF::Analytics::Event& event) {
    // Other event types are dropped, and so is every event when no manager was given.
    if (event.type != 0 || !manager_) return;
    manager_->onEventArrived(LF::Autotest::Event(event.name, false));
}
