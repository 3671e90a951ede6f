/*
 * Implements the recording facade and the test-mode entry point. Each forwarding method that has a
 * control first hands it to the test manager through record, then forwards the call to the wrapped
 * facade. Either one may be null and is then skipped. startTestMode wraps the active facade only
 * in record mode, so in other modes the manager sees no controls from this facade.
 */
#include "autotest/AutotestFacade.h"

#include "autotest/TestManager.h"

namespace LF::Autotest {

RecordingFacade::RecordingFacade(std::shared_ptr<ApplicationFacade> inner, std::shared_ptr<TestManager> manager)
    : inner_(std::move(inner)), manager_(std::move(manager)) {}

// Every recorded call reaches the manager before the application, so that
// events the call causes follow it in the record.
void RecordingFacade::record(const Control& control) {
    if (manager_) manager_->onControlArrived(control);
}

void RecordingFacade::update(float dt) {
    // Of the frame steps, only update is recorded; draw passes straight through.
    record(Control::updateDelta(dt));
    if (inner_) inner_->update(dt);
}

void RecordingFacade::draw() {
    if (inner_) inner_->draw();
}

void RecordingFacade::onPhysicalSizeChanged(float w, float h) {
    record(Control::screenSizeChanged(w, h));
    if (inner_) inner_->onPhysicalSizeChanged(w, h);
}

// Only the finished-launching call is recorded; the will-finish call goes through unrecorded.
void RecordingFacade::onApplicationWillFinishLaunching(float w, float h) {
    if (inner_) inner_->onApplicationWillFinishLaunching(w, h);
}

void RecordingFacade::onApplicationDidFinishLaunching(float w, float h) {
    record(Control::launchingFinished(w, h));
    if (inner_) inner_->onApplicationDidFinishLaunching(w, h);
}

void RecordingFacade::onApplicationWillTerminate() {
    if (inner_) inner_->onApplicationWillTerminate();
}

void RecordingFacade::onApplicationWillResignActive() {
    if (inner_) inner_->onApplicationWillResignActive();
}

void RecordingFacade::onApplicationDidEnterBackground() {
    if (inner_) inner_->onApplicationDidEnterBackground();
}

void RecordingFacade::onApplicationWillEnterForeground() {
    if (inner_) inner_->onApplicationWillEnterForeground();
}

void RecordingFacade::onApplicationDidBecomeActive() {
    if (inner_) inner_->onApplicationDidBecomeActive();
}

void RecordingFacade::onApplicationDidReceiveMemoryWarning() {
    if (inner_) inner_->onApplicationDidReceiveMemoryWarning();
}

void RecordingFacade::onApplicationWillRunInTestMode(const std::shared_ptr<TestManager>& testManager) {
    if (inner_) inner_->onApplicationWillRunInTestMode(testManager);
}

void RecordingFacade::onSignificantTimeChange() {
    if (inner_) inner_->onSignificantTimeChange();
}

void RecordingFacade::onTouchBegan(int id, float x, float y) {
    // All four touch phases record the same kind of control, differing only in the Proto::Touch
    // phase.
    record(Control::touch(Proto::Touch::BEGAN, id, x, y));
    if (inner_) inner_->onTouchBegan(id, x, y);
}

void RecordingFacade::onTouchMoved(int id, float x, float y) {
    record(Control::touch(Proto::Touch::MOVED, id, x, y));
    if (inner_) inner_->onTouchMoved(id, x, y);
}

void RecordingFacade::onTouchEnded(int id, float x, float y) {
    record(Control::touch(Proto::Touch::ENDED, id, x, y));
    if (inner_) inner_->onTouchEnded(id, x, y);
}

void RecordingFacade::onTouchCancelled(int id, float x, float y) {
    record(Control::touch(Proto::Touch::CANCELLED, id, x, y));
    if (inner_) inner_->onTouchCancelled(id, x, y);
}

void RecordingFacade::onAccelerometerUpdated(float x, float y, float z) {
    record(Control::accelerometer(x, y, z));
    if (inner_) inner_->onAccelerometerUpdated(x, y, z);
}

void RecordingFacade::onHardwareMenuButtonPressed() {
    if (inner_) inner_->onHardwareMenuButtonPressed();
}

void RecordingFacade::onHardwareBackButtonPressed() {
    // Control::hardwareButton takes no argument, so the back button is the only hardware button
    // that records a control.
    record(Control::hardwareButton());
    if (inner_) inner_->onHardwareBackButtonPressed();
}

void RecordingFacade::onShouldStartRebinding() {
    if (inner_) inner_->onShouldStartRebinding();
}

#undef LF_AUTOTEST_RECORD

bool startTestMode(const std::shared_ptr<TestManager>& manager) {
    if (!manager) return false;
    if (!ApplicationFacade::activeFacade_) prepareApplicationFacade();
    // Calling startTestMode twice in record mode wraps the facade a second time, so each control
    // would then reach the manager twice.
    if (manager->mode() == TestManager::MODE_RECORD)
        ApplicationFacade::activeFacade_ =
            std::make_shared<RecordingFacade>(ApplicationFacade::activeFacade_, manager);
    // Held locally: the application may replace the active facade.
    std::shared_ptr<ApplicationFacade> facade = ApplicationFacade::activeFacade_;
    // Through a RecordingFacade this call reaches the application unrecorded, since
    // onApplicationWillRunInTestMode only forwards.
    facade->onApplicationWillRunInTestMode(manager);
    return true;
}

}  // namespace LF::Autotest
