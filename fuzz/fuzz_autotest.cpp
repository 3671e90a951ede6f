// Test records come from files: reading one must refuse damaged bytes
// cleanly, whatever is accepted must write back stably, and a record that
// the player refuses must never reach the application.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "autotest/Control.h"
#include "autotest/TestManager.h"
#include "core/ApplicationFacade.h"

namespace {

using namespace LF::Autotest;

void require(bool ok) {
    if (!ok) std::abort();
}

// Stands in for the application: checks that only sane values arrive and
// reports an event on some inputs, so that play compares events too.
class FuzzFacade : public LF::ApplicationFacade {
public:
    TestManager* manager = nullptr;
    int calls = 0;

    void update(float dt) override { seen(dt >= 0 && std::isfinite(dt)); }
    void draw() override { ++calls; }
    void onPhysicalSizeChanged(float w, float h) override { size(w, h); }
    void onApplicationDidFinishLaunching(float w, float h) override {
        size(w, h);
        if (manager) manager->onEventArrived(Event("LAUNCHED", false));
    }
    void onApplicationWillTerminate() override { std::abort(); }
    void onApplicationWillResignActive() override { std::abort(); }
    void onApplicationDidEnterBackground() override { std::abort(); }
    void onApplicationWillEnterForeground() override { std::abort(); }
    void onApplicationDidBecomeActive() override { std::abort(); }
    void onApplicationDidReceiveMemoryWarning() override { std::abort(); }
    void onApplicationWillRunInTestMode(const std::shared_ptr<TestManager>&) override { std::abort(); }
    void onSignificantTimeChange() override { std::abort(); }
    void onTouchBegan(int, float x, float y) override {
        point(x, y);
        if (manager) manager->onEventArrived(Event("DOWN", false));
    }
    void onTouchMoved(int, float x, float y) override { point(x, y); }
    void onTouchEnded(int, float x, float y) override { point(x, y); }
    void onTouchCancelled(int, float x, float y) override { point(x, y); }
    void onAccelerometerUpdated(float x, float y, float z) override {
        seen(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
    }
    void onHardwareMenuButtonPressed() override { std::abort(); }
    void onHardwareBackButtonPressed() override { seen(true); }
    void onShouldStartRebinding() override { std::abort(); }

private:
    void seen(bool ok) {
        require(ok);
        ++calls;
    }
    void size(float w, float h) { seen(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0); }
    void point(float x, float y) { seen(std::isfinite(x) && std::isfinite(y)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // A whole record: refused ones are empty; accepted ones write back
    // stably.
    Record record;
    if (record.deserialize(bytes)) {
        std::string once, twice;
        require(record.serialize(&once));
        Record again(once);
        require(again.loadError().empty());
        require(again.size() == record.size());
        require(again.serialize(&twice));
        require(once == twice);
    } else {
        require(record.size() == 0 && !record.loadError().empty());
    }

    // One control, the same way.
    Control control(CONTROL_EVENT);
    if (control.deserialize(bytes)) {
        std::string once, twice;
        require(control.serialize(&once));
        Control again(CONTROL_UPDATE);
        require(again.deserialize(once));
        require(again.serialize(&twice));
        require(once == twice);
    }

    // Play it.
    TestManager manager(TestManager::MODE_PLAY, bytes);
    FuzzFacade facade;
    facade.manager = &manager;
    bool passed = manager.play(facade);
    require(manager.mode() == TestManager::MODE_IDLE);
    require(passed != manager.hasFailed());
    if (!manager.player().isPlayable()) require(!passed && facade.calls == 0);
    return 0;
}
