#pragma once
// Receives the touches, hardware buttons and acceleration that the platform
// shell reports through the application facade, drops what must not reach
// the game (touches while the graphics context is rebound, touches that
// begin on the bars around the drawn area, extra fingers on a root view that
// takes one finger), converts pixels to logic coordinates and hands the rest
// to the application's root view.

#include <vector>

class View;

namespace LF {

class InputManager {
public:
    using Factory = InputManager* (*)();

    // The single instance, made on first use by the platform factory (see
    // setPlatformFactory) or, without one, as a manager with no platform
    // behind it; it lives until process exit.
    static InputManager* instance();
    // Installs the function that makes the platform's input manager. Takes
    // effect only before the first instance() call.
    static void setPlatformFactory(Factory factory);

    virtual ~InputManager() = default;

    // Positions in physical pixels; ids numbered by the shell.
    void onTouchBegan(int id, float x, float y);
    void onTouchMoved(int id, float x, float y);
    void onTouchEnded(int id, float x, float y);
    void onTouchCancelled(int id, float x, float y);
    // True when the button was consumed.
    bool onHardwareMenuButtonPressed();
    bool onHardwareBackButtonPressed();

    // Refuses (false) without a view, or for an id other than 0 when the
    // view does not take several touches; otherwise turns drawable pixels
    // into logic coordinates (ScreenSizeMgr::pixelToLogic).
    bool convertTouchCoordinates(View* view, int id, float& x, float& y);

    void setAcceleration(float x, float y, float z) {
        accelerationX_ = x;
        accelerationY_ = y;
        accelerationZ_ = z;
    }
    float accelerationX() const { return accelerationX_; }
    float accelerationY() const { return accelerationY_; }
    float accelerationZ() const { return accelerationZ_; }

    // Platform part: forget every touch the shell is tracking, and start or
    // stop acceleration updates (the second value is not read).
    virtual void platformCancelAllTouches() {}
    virtual void platformStartAccelerometer(float frequency, float second) {
        (void)frequency;
        (void)second;
    }
    virtual void platformStopAccelerometer() = 0;

protected:
    InputManager() = default;

private:
    static bool rebindingBlocksInput();
    // Whether the touch began on the bars; endBarTouch also forgets it.
    bool droppedInBars(int id) const;
    bool endBarTouch(int id);

    // Ids of the touches down now that began on the bars.
    std::vector<int> barTouches_;

    float accelerationX_ = 0.0f;
    float accelerationY_ = 0.0f;
    float accelerationZ_ = 0.0f;
};

}  // namespace LF
