#include "core/InputManager.h"

#include <memory>

#include "core/Application.h"
#include "core/View.h"
#include "gfx/ScreenSizeMgr.h"
#include "media/MovieMgr.h"
#include "visual/ElementTypes.h"

namespace LF {

namespace {

// Without a platform behind it: nothing to cancel, no accelerometer.
class HeadlessInputManager : public InputManager {
public:
    void platformStopAccelerometer() override {}
};

InputManager::Factory gPlatformFactory = nullptr;

View* rootView() {
    Application* app = Application::instance();
    return app ? app->getRootView() : nullptr;
}

}  // namespace

void InputManager::setPlatformFactory(Factory factory) { gPlatformFactory = factory; }

InputManager* InputManager::instance() {
    static std::unique_ptr<InputManager> manager(gPlatformFactory ? gPlatformFactory() : new HeadlessInputManager);
    return manager.get();
}

bool InputManager::rebindingBlocksInput() {
    Application* app = Application::instance();
    return app && (app->isRebindingRequested() || app->isRebindingInProgress());
}

bool InputManager::convertTouchCoordinates(View* view, int id, float& x, float& y) {
    if (!view) return false;
    if (id != 0 && !view->getTouchModeValue(TOUCH_MULTITOUCH)) return false;
    x = x / ScreenSizeMgr::ASPECT_RATIO.x - ScreenSizeMgr::SCREEN_OFFSET.x;
    y = y / ScreenSizeMgr::ASPECT_RATIO.y - ScreenSizeMgr::SCREEN_OFFSET.y;
    return true;
}

void InputManager::onTouchBegan(int id, float x, float y) {
    if (rebindingBlocksInput()) return;
    // A playing movie covers the screen: its touch overlay takes the touch
    // (and skips the movie) before the game sees it.
    if (MovieMgr* movies = MovieMgr::current(); movies && movies->handleTouch()) return;
    View* view = rootView();
    if (!convertTouchCoordinates(view, id, x, y)) return;
    view->processTouchDown(x, y, id);
}

void InputManager::onTouchMoved(int id, float x, float y) {
    if (rebindingBlocksInput()) {
        platformCancelAllTouches();
        return;
    }
    View* view = rootView();
    if (!convertTouchCoordinates(view, id, x, y)) return;
    view->processTouchMove(x, y, id);
}

void InputManager::onTouchEnded(int id, float x, float y) {
    if (rebindingBlocksInput()) {
        platformCancelAllTouches();
        return;
    }
    View* view = rootView();
    if (!convertTouchCoordinates(view, id, x, y)) return;
    view->processTouchUp(x, y, id);
}

void InputManager::onTouchCancelled(int id, float x, float y) {
    if (rebindingBlocksInput()) {
        platformCancelAllTouches();
        return;
    }
    View* view = rootView();
    if (!convertTouchCoordinates(view, id, x, y)) return;
    view->processTouchCancel(x, y, id);
}

bool InputManager::onHardwareMenuButtonPressed() {
    if (rebindingBlocksInput()) return true;
    View* view = rootView();
    return view ? view->processButtonDown(BASE_BUTTON_MENU) : false;
}

bool InputManager::onHardwareBackButtonPressed() {
    if (rebindingBlocksInput()) return true;
    View* view = rootView();
    return view ? view->processButtonDown(BASE_BUTTON_BACK) : false;
}

}  // namespace LF
