/*
 * Routes every call of the platform shell to one of two singletons: lifecycle, frame and rebinding
 * calls go to the Application object, and touch, acceleration and hardware-button calls go to the
 * InputManager. Application::instance() builds the application with the registered factory when
 * none exists yet, so whichever forwarding call comes first creates it. The start-up functions at
 * the end install a DefaultApplicationFacade as the active facade before the shell makes any of
 * these calls.
 */
#include "core/ApplicationFacade.h"

#include "core/Application.h"
#include "core/InputManager.h"

namespace LF {

// Stays empty until prepareApplicationFacade fills it.
std::shared_ptr<ApplicationFacade> ApplicationFacade::activeFacade_;

// Each Application call here needs a registered factory or an existing instance, because
// instance() returns null when it has neither.
void DefaultApplicationFacade::update(float dt) { Application::instance()->update(dt); }
void DefaultApplicationFacade::draw() { Application::instance()->drawRootView(); }
void DefaultApplicationFacade::onPhysicalSizeChanged(float w, float h) {
    Application::instance()->notifyPhysicalSizeChanged(w, h);
}
void DefaultApplicationFacade::onApplicationWillFinishLaunching(float w, float h) {
    Application::instance()->onApplicationWillFinishLaunching(w, h);
}
void DefaultApplicationFacade::onApplicationDidFinishLaunching(float w, float h) {
    // The launch step builds the preferences, the managers and the root view, in the fixed order
    // that Application defines.
    Application::instance()->onApplicationDidFinishLaunching(w, h);
}
void DefaultApplicationFacade::onApplicationWillTerminate() { Application::instance()->notifyWillTerminate(); }
void DefaultApplicationFacade::onApplicationWillResignActive() { Application::instance()->notifyWillResignActive(); }
void DefaultApplicationFacade::onApplicationDidEnterBackground() { Application::instance()->notifyDidEnterBackground(); }
void DefaultApplicationFacade::onApplicationWillEnterForeground() {
    Application::instance()->notifyWillEnterForeground();
}
void DefaultApplicationFacade::onApplicationDidBecomeActive() { Application::instance()->notifyDidBecomeActive(); }
void DefaultApplicationFacade::onApplicationDidReceiveMemoryWarning() {
    Application::instance()->onApplicationDidReceiveMemoryWarning();
}
void DefaultApplicationFacade::onApplicationWillRunInTestMode(const std::shared_ptr<Autotest::TestManager>& tm) {
    Application::instance()->onApplicationWillRunInTestMode(tm);
}
void DefaultApplicationFacade::onSignificantTimeChange() { Application::instance()->onSignificantTimeChange(); }
// Touch positions reach the input manager in physical pixels, unchanged.
void DefaultApplicationFacade::onTouchBegan(int id, float x, float y) { InputManager::instance()->onTouchBegan(id, x, y); }
void DefaultApplicationFacade::onTouchMoved(int id, float x, float y) { InputManager::instance()->onTouchMoved(id, x, y); }
void DefaultApplicationFacade::onTouchEnded(int id, float x, float y) { InputManager::instance()->onTouchEnded(id, x, y); }
void DefaultApplicationFacade::onTouchCancelled(int id, float x, float y) {
    InputManager::instance()->onTouchCancelled(id, x, y);
}
void DefaultApplicationFacade::onAccelerometerUpdated(float x, float y, float z) {
    InputManager::instance()->setAcceleration(x, y, z);
}
void DefaultApplicationFacade::onHardwareMenuButtonPressed() { InputManager::instance()->onHardwareMenuButtonPressed(); }
void DefaultApplicationFacade::onHardwareBackButtonPressed() { InputManager::instance()->onHardwareBackButtonPressed(); }
// Only sets a flag; the rebinding itself starts in a later draw, once the GL context is usable.
void DefaultApplicationFacade::onShouldStartRebinding() { Application::instance()->requestRebinding(); }

}  // namespace LF

void prepareApplicationFacade() {
    // Replaces any facade installed before; the old facade is destroyed once no other shared_ptr
    // still holds it.
    LF::ApplicationFacade::activeFacade_ = std::make_shared<LF::DefaultApplicationFacade>();
}

void prepareApplicationFacadeWithArguments(int argc, char** argv) {
    (void)argc;
    (void)argv;
    prepareApplicationFacade();
}
