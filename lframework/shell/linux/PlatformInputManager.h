#pragma once
// The input manager's Linux part: cancelling touches reaches the running
// shell; there is no accelerometer, so acceleration stays where the facade
// puts it.

#include "core/InputManager.h"

namespace LF::Linux {

class PlatformInputManager : public LF::InputManager {
public:
    static LF::InputManager* make() { return new PlatformInputManager; }
    ~PlatformInputManager() override { PlatformInputManager::platformStopAccelerometer(); }

    void platformCancelAllTouches() override;
    void platformStartAccelerometer(float frequency, float second) override;
    void platformStopAccelerometer() override {}
};

}  // namespace LF::Linux
