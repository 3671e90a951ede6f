/*
 * Builds and dismantles the world each menu test runs in. SetUp makes a 640x960 surface, temporary
 * data and cache folders, network and store variables, fresh preferences, the common and menu
 * resources, a recording sound manager, and then the boxes and store through configure. openMenu
 * hands the root the current boxes and store and shows a new menu as view 1, so any configure call
 * must come before it. run advances the root at 60 steps a second and drains the main queue after
 * each step. press stands in for a finished press. TearDown drains the autorelease pool around
 * releasing the root before it releases store and boxes, which the root does not retain.
 */
#include "MenuWorld.h"

#include <cstdlib>

#include "classes/helpers/ConfigManager.h"
#include "classes/helpers/GameInfo.h"
#include "common/support/ButtonSearch.h"
#include "common/support/GameTestSupport.h"
#include "core/linux/PngWriter.h"
#include "prefs/linux/PreferencesFile.h"
#include "helpers/cloud/CloudStorage.h"
#include "ios/LDictionary.h"
#include "ios/LNumber.h"
#include "native/MainQueue.h"
#include "res_gen/Resources.h"
#include "support/TestDirs.h"

namespace menutest {

namespace {
// What a finished press of either kind of button does: its listeners, then
// its delegate.
template <class ButtonT>
void runPressHandlers(ButtonT* b) {
    // ASSERT_NE in a void function returns at once, so a missing button fails the test without
    // running anything.
    ASSERT_NE(b, nullptr);
    // A copy: a handler may change the set.
    const auto listeners = b->listeners;
    // Null and empty listeners are skipped; the delegate is told only after every listener has
    // run.
    for (const auto& l : listeners)
        if (l && *l) (*l)(b);
    if (b->delegate) b->delegate->onButtonPressed(b->buttonID);
}

int intOf(LDictionary* d, const char* key) {
    auto* n = dynamic_cast<LNumber*>(d ? d->objectForKey(LString::createWithAscii(key)) : nullptr);
    // Gives -1 when the dictionary is null, the key is missing or the value is not a number; for
    // example, a load request without "level" is recorded with level -1.
    return n ? n->intValue() : -1;
}
}  // namespace

void FakeRoot::loadView(int viewId, LDictionary* parameters) {
    loads.push_back(LoadRequest{viewId, intOf(parameters, "pack"), intOf(parameters, "level")});
}

void MenuWorldTest::SetUp() {
    GLTest::SetUp();
    useSurface(640, 960);
    setUpScreen(640, 960);
    // Every setup gets a new folder, so data and cache paths never leak from one test or case into
    // the next.
    dir = lftest::makeTempDir("menu-world");
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    setenv("LF_NETWORK", "up", 1);
    // The store stays off unless a test writes a products file and sets this variable.
    unsetenv("LF_STORE_PRODUCTS");
    LNative::PreferencesStore::instance().reset();
    LNative::MainQueue::clear();
    GameInfo::setCurrentBox(nullptr);
    MenuView::resetForTesting();
    prefs = LTPreferences::alloc();
    prefs->init();

    res = LTResourceMgr::create();
    // Retained here and released only in TearDown.
    res->retain();
    // The pictures the program picks for this surface.
    const LTResourceMgr::ResolutionChoice choice = LTResourceMgr::chooseResolution(640, 960);
    res->setResolution(choice.resolution);
    res->setFallBackRes(choice.fallbacks);
    res->initLoading();
    for (const int* pack : {PACK_COMMON, PACK_MENU})
        for (const int* id = pack; *id != -1; ++id) res->addResourceToLoadQueue(*id);
    res->loadFonts();
    res->loadImmediately(true);

    sound = new RecordingSoundMgr;
    // If the sound manager cannot start, sound stays null and taps() reports 0.
    if (!sound->init()) {
        sound->release();
        sound = nullptr;
    }
    // Defaults: first unlock 100 coins, middle 300, store tier 0.
    configure(100, 300, 0);
}

void MenuWorldTest::configure(int coinsMin, int coinsMiddle, int tier) {
    if (boxes) boxes->release();
    if (store) store->release();
    // The old store front stops hearing the store now, not at the next drain.
    LAutoReleasePool::instance()->performAutorelease();
    XMLNode* config = gametest::parseXml(
        "<config><box_unlock_coins_min>" + std::to_string(coinsMin) + "</box_unlock_coins_min><box_unlock_coins_middle>" +
        std::to_string(coinsMiddle) + "</box_unlock_coins_middle><box_unlock_price_tariff>" + std::to_string(tier) +
        "</box_unlock_price_tariff></config>");
    boxes = BoxManager::createWithConfigXml(config);
    boxes->retain();
    store = PurchaseManager::createWithConfigXml(config);
    store->retain();
    store->setBoxManager(boxes);
    // The root keeps plain pointers, so it must be pointed at the new objects once the old ones
    // are released.
    if (root) {
        root->boxes = boxes;
        root->store = store;
    }
}

MenuView* MenuWorldTest::openMenu() {
    // The root is made once and reused; each call creates a new menu.
    if (!root) {
        root = LAlloc<FakeRoot>();
        root->init();
    }
    root->boxes = boxes;
    root->store = store;
    menu = MenuView::create(root, root, LDictionary::dictionary());
    if (!menu) return nullptr;
    root->addViewWithID(menu, 1);
    root->showView(1);
    // About three frames so the freshly shown menu lays itself out.
    run(0.05f);
    return menu;
}

void MenuWorldTest::run(float seconds) {
    // Fixed steps of 1/60 s: run(0.6f) takes about 36 steps. The float sum may add one more.
    // Without a root, each step only drains the queue.
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
        if (root) {
            frame();
            root->update(1.0f / 60.0f);
        }
        LNative::MainQueue::drain();
    }
}

void MenuWorldTest::frame() {
    setUpScreen(640, 960);
    if (root) root->draw();
}

void MenuWorldTest::shot(const std::string& name) {
    const char* folder = std::getenv("LF_MENU_SHOTS");
    // An unset or empty folder skips drawing as well as writing.
    if (!folder || !*folder) return;
    frame();
    const std::vector<uint8_t> px = readPixels();
    LF::Linux::writePngFile(std::string(folder) + "/" + name + ".png", px.data(), width(), height());
}

void MenuWorldTest::press(Button* b) { runPressHandlers(b); }
void MenuWorldTest::press(LButton* b) { runPressHandlers(b); }

LButton* MenuWorldTest::findLButton(BaseElement* e, int id) { return gametest::findButtonWithId<LButton>(e, id); }
Button* MenuWorldTest::findButton(BaseElement* e, int id) { return gametest::findButtonWithId<Button>(e, id); }

BaseElement* MenuWorldTest::findNamed(BaseElement* e, const char* name) {
    return e ? e->getChildWithName(LString::createWithAscii(name)) : nullptr;
}

int MenuWorldTest::count(const std::vector<int>& ids, int id) const {
    int n = 0;
    for (int x : ids) n += x == id ? 1 : 0;
    return n;
}

int MenuWorldTest::taps() const {
    if (!sound) return 0;
    // Counts plays of sound ids 49 and 50 together; without a sound manager the count is 0.
    return count(sound->played, 49) + count(sound->played, 50);
}

void MenuWorldTest::TearDown() {
    // Draining before and after releasing the root lets the menu and anything it autoreleased go
    // while the store and boxes it points at still exist.
    LAutoReleasePool::instance()->performAutorelease();
    if (root) root->release();
    root = nullptr;
    menu = nullptr;
    LAutoReleasePool::instance()->performAutorelease();
    if (store) store->release();
    if (boxes) boxes->release();
    store = nullptr;
    boxes = nullptr;
    res->release();
    res = nullptr;
    if (sound) sound->release();
    sound = nullptr;
    prefs->release();
    // Shared singletons are reset so the next SetUp starts with no stored preferences, cloud
    // state, current box or queued work.
    LNative::PreferencesStore::instance().reset();
    CloudAccessor::resetForTesting();
    CloudStorage::resetForTesting(nullptr);
    GameInfo::setCurrentBox(nullptr);
    LNative::MainQueue::clear();
    unsetenv("LF_NETWORK");
    unsetenv("LF_STORE_PRODUCTS");
    LAutoReleasePool::instance()->performAutorelease();
    GLTest::TearDown();
}

}  // namespace menutest
