#include "core/InputManager.h"

#include <algorithm>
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
    const Vector logic = ScreenSizeMgr::pixelToLogic(Vector{x, y});
    x = logic.x;
    y = logic.y;
    return true;
}

bool InputManager::droppedInBars(int id) const {
    return std::find(barTouches_.begin(), barTouches_.end(), id) != barTouches_.end();
}

bool InputManager::endBarTouch(int id) { return std::erase(barTouches_, id) > 0; }

void InputManager::onTouchBegan(int id, float x, float y) {
    if (rebindingBlocksInput()) return;
    // A finger that comes down on the bars around the drawn area touches
    // nothing drawn; elements kept off the logic screen lie there and must
    // not take it. Its moves and its end go nowhere either.
    endBarTouch(id);  // an id used again is a new touch
    if (ScreenSizeMgr::isOnBar(Vector{x, y})) {
        barTouches_.push_back(id);
        return;
    }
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
    if (droppedInBars(id)) return;
    View* view = rootView();
    if (!convertTouchCoordinates(view, id, x, y)) return;
    view->processTouchMove(x, y, id);
}

void InputManager::onTouchEnded(int id, float x, float y) {
    if (rebindingBlocksInput()) {
        platformCancelAllTouches();
        return;
    }
    if (endBarTouch(id)) return;
    View* view = rootView();
    if (!convertTouchCoordinates(view, id, x, y)) return;
    view->processTouchUp(x, y, id);
}

void InputManager::onTouchCancelled(int id, float x, float y) {
    if (rebindingBlocksInput()) {
        platformCancelAllTouches();
        return;
    }
    if (endBarTouch(id)) return;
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
