/*
 * Test doubles for the application layer: a facade that logs each call it receives, an application
 * subclass whose hooks and factory methods append to a shared hook log around the base-class
 * behaviour, and views and elements that record updates, draws and input. The hook log is a
 * function-local static shared by every double, and resetApplication destroys the application
 * instance, drains the autorelease pool, and clears the log and the factory, so no state carries
 * over from one test to the next. At static initialisation a factory function is registered with
 * LF::Application; it builds through applicationFactory when that is set, and otherwise builds a
 * plain TestApplication.
 */
#include "AppTestSupport.h"

#include <cstdio>

#include "core/RootViewProxy.h"

namespace apptest {

// When set, supplies the application returned by the registered factory; resetApplication clears
// it again.
std::function<LF::Application*()> applicationFactory;

std::string num(double v) {
    char buf[64];
    // %g keeps log entries short and stable: 0.5 prints as "0.5", 640 as "640", and 1.0/60 as
    // "0.0166667".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void RecordingFacade::update(float dt) { log.push_back("update " + num(dt)); }

void RecordingFacade::onPhysicalSizeChanged(float w, float h) { log.push_back("size " + num(w) + " " + num(h)); }

void RecordingFacade::onApplicationDidFinishLaunching(float w, float h) {
    log.push_back("launch " + num(w) + " " + num(h));
}

void RecordingFacade::touch(const char* what, int id, float x, float y) {
    log.push_back(std::string(what) + " " + std::to_string(id) + " " + num(x) + " " + num(y));
}

std::vector<std::string> RecordingFacade::only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

std::vector<std::string>& hookLog() {
    // A function-local static is created on first use and shared by all the doubles, whatever
    // order their files are initialised in.
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string> hooksWith(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& l : hookLog())
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

// ---- TestApplication ----

void TestApplication::onApplicationDidFinishLaunching(float w, float h) {
    // Logs before delegating, so the launch entry comes before anything the base launch logs.
    hookLog().push_back("app.launch " + num(w) + " " + num(h));
    LF::Application::onApplicationDidFinishLaunching(w, h);
}

void TestApplication::onPhysicalSizeChanged(float w, float h) {
    hookLog().push_back("app.size " + num(w) + " " + num(h));
}

void TestApplication::onApplicationWillEnterForeground() {
    LF::Application::onApplicationWillEnterForeground();
    // Logs after the base call, so any entries the base produces come first.
    hookLog().push_back("app.foreground");
}

int TestApplication::rebind() {
    hookLog().push_back("app.rebind");
    // Queued results are handed out front first, and 0 once none are left: {2, 5} gives 2, then 5,
    // then 0.
    if (rebindResults.empty()) return 0;
    int r = rebindResults.front();
    rebindResults.erase(rebindResults.begin());
    return r;
}

View* TestApplication::createRootView() {
    hookLog().push_back("create.rootView");
    RecordingView* v = RecordingView::make("root");
    // make returns an autoreleased view, so this extra retain keeps the root alive once the pool
    // drains.
    v->retain();  // the application owns the root view
    return v;
}

LF::RootViewProxy* TestApplication::createRootViewProxy() {
    hookLog().push_back("create.proxy");
    return LF::Application::createRootViewProxy();
}

ResourceMgr* TestApplication::createResourceManager() {
    hookLog().push_back("create.resources");
    return LF::Application::createResourceManager();
}

SoundMgr* TestApplication::createSoundManager() {
    hookLog().push_back("create.sound");
    return LF::Application::createSoundManager();
}

MovieMgr* TestApplication::createMovieManager() {
    hookLog().push_back("create.movie");
    return LF::Application::createMovieManager();
}

Preferences* TestApplication::createPreferences() {
    hookLog().push_back("create.preferences");
    return LF::Application::createPreferences();
}

BannerController* TestApplication::createBannerController() {
    hookLog().push_back("create.banner");
    return LF::Application::createBannerController();
}

bool TestApplication::customUpdate(float dt) {
    hookLog().push_back("app.customUpdate " + num(dt));
    return customUpdateResult;
}

bool TestApplication::customDraw() {
    hookLog().push_back("app.customDraw");
    return customDrawResult;
}

void resetApplication() {
    // The instance is destroyed first, then pending autoreleases are drained, then the log and
    // factory are cleared for the next test.
    LF::Application::destroyInstance();
    LAutoReleasePool::instance()->performAutorelease();
    hookLog().clear();
    applicationFactory = nullptr;
}

// ---- RecordingView ----

RecordingView* RecordingView::make(const std::string& tag, View* parent) {
    RecordingView* v = new RecordingView;
    v->tag = tag;
    // The view is autoreleased before it is returned, so any caller that must keep it has to
    // retain it, as createRootView does.
    if (parent)
        v->initWithParent(parent);
    else
        v->init();
    v->autorelease();
    return v;
}

std::string viewName(View* v) {
    if (!v) return "null";
    // Only RecordingView has a tag; no view gives "null" and any other view gives "?".
    if (auto* r = dynamic_cast<RecordingView*>(v)) return r->tag;
    return "?";
}

void RecordingView::onTransitionStarted(View* from, View* to) {
    rec("transitionStarted " + viewName(from) + ">" + viewName(to));
}

void RecordingView::onTransitionFinished(View* from, View* to) {
    rec("transitionFinished " + viewName(from) + ">" + viewName(to));
}

void RecordingView::update(float dt) {
    rec("update " + num(dt));
    View::update(dt);
}

void RecordingView::draw() {
    rec("draw");
    View::draw();
}

bool RecordingView::processTouchDown(float x, float y, int index) {
    rec("touchDown " + num(x) + " " + num(y) + " " + std::to_string(index));
    // The base handler always runs first, and takeTouches lets the view claim a touch the base
    // declined.
    return View::processTouchDown(x, y, index) || takeTouches;
}

bool RecordingView::processTouchUp(float x, float y, int index) {
    rec("touchUp " + num(x) + " " + num(y) + " " + std::to_string(index));
    return View::processTouchUp(x, y, index) || takeTouches;
}

bool RecordingView::processTouchMove(float x, float y, int index) {
    rec("touchMove " + num(x) + " " + num(y) + " " + std::to_string(index));
    return View::processTouchMove(x, y, index) || takeTouches;
}

bool RecordingView::processTouchCancel(float x, float y, int index) {
    rec("touchCancel " + num(x) + " " + num(y) + " " + std::to_string(index));
    return View::processTouchCancel(x, y, index) || takeTouches;
}

bool RecordingView::processButtonDown(L_BASE_BUTTON_EVENT event) {
    rec("button " + std::to_string(int(event)));
    // As with touches, takeButtons claims a button the base declined.
    return View::processButtonDown(event) || takeButtons;
}

// ---- RecordingElement ----

RecordingElement* RecordingElement::make(const std::string& tag) {
    RecordingElement* e = new RecordingElement;
    e->tag = tag;
    e->init();
    e->autorelease();
    return e;
}

void RecordingElement::update(float dt) {
    // Elements write straight into the shared hook log with their tag as prefix, while views
    // record through rec.
    hookLog().push_back(tag + ".update " + num(dt));
    BaseElement::update(dt);
}

void RecordingElement::draw() {
    hookLog().push_back(tag + ".draw");
    BaseElement::draw();
}

bool RecordingElement::processTouchDown(float x, float y, int index) {
    hookLog().push_back(tag + ".touchDown");
    return BaseElement::processTouchDown(x, y, index);
}

bool RecordingElement::processButtonDown(L_BASE_BUTTON_EVENT event) {
    hookLog().push_back(tag + ".button " + std::to_string(int(event)));
    return BaseElement::processButtonDown(event);
}

}  // namespace apptest

namespace {

LF::Application* makeApplication() {
    // Uses the test's applicationFactory when one is set, and otherwise a plain TestApplication.
    if (apptest::applicationFactory) return apptest::applicationFactory();
    return new apptest::TestApplication;
}

// Registered as the process starts: every application test makes its
// application through applicationFactory.
[[maybe_unused]] const bool factoryRegistered = (LF::Application::setFactory(&makeApplication), true);

}  // namespace
