#include "shell/linux/PlatformInputManager.h"

#include "shell/linux/Shell.h"

namespace LF::Linux {

void PlatformInputManager::platformCancelAllTouches() {
    if (Shell* shell = Shell::current()) shell->cancelAllTouches();
}

void PlatformInputManager::platformStartAccelerometer(float frequency, float second) {
    (void)frequency;
    (void)second;
    // No motion sensor: updates never come, the values read 0.
    platformStopAccelerometer();
    setAcceleration(0.0f, 0.0f, 0.0f);
}

}  // namespace LF::Linux
