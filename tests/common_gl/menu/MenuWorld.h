#pragma once
// A world for the menu tests: the built bundle's common, menu and font packs
// loaded through the game's resource manager, fresh preferences and data
// folders, a sound manager that records what is played, the box manager
// and the box store over a configuration made in the test, and a root view
// that records what the menu asks of it.

#include <string>
#include <vector>

#include "classes/base/LTPreferences.h"
#include "classes/base/LTResourceMgr.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/PurchaseManager.h"
#include "classes/menu/MenuView.h"
#include "core/View.h"
#include "media/SoundMgr.h"
#include "support_gl/GLTestSupport.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/LButton.h"

namespace menutest {

class RecordingSoundMgr : public SoundMgr {
public:
    void play(int id, int loops, float volume) override {
        (void)loops;
        (void)volume;
        played.push_back(id);
    }
    void stop(int id, int count) override {
        (void)count;
        stopped.push_back(id);
    }
    std::vector<int> played;
    std::vector<int> stopped;
};

struct LoadRequest {
    int view;
    int pack;
    int level;
};

// The root view as the menu sees it.
class FakeRoot : public View, public MenuViewRoot {
public:
    void loadView(int viewId, LDictionary* parameters) override;
    void setupManualSocial() override { ++signIns; }
    void openUrl(LString* url) override { urls.push_back(url ? url->asUtf8() : ""); }
    BoxManager* getBoxManager() override { return boxes; }
    PurchaseManager* getPurchaseManager() override { return store; }
    void quitApplication() override { ++quits; }

    std::vector<LoadRequest> loads;
    std::vector<std::string> urls;
    int signIns = 0;
    int quits = 0;
    BoxManager* boxes = nullptr;     // not retained
    PurchaseManager* store = nullptr;  // not retained
};

class MenuWorldTest : public lftest::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Box prices (coins) and the store's price tier of the configuration.
    void configure(int coinsMin, int coinsMiddle, int tier);
    // The menu as the root view shows it (view 1, activated).
    MenuView* openMenu();
    // Updates the root view (when the menu was opened) for the seconds in
    // steps of 1/60 s, draining the main-thread queue after each step.
    void run(float seconds);
    // Draws a frame of the root view.
    void frame();
    // Writes the frame to $LF_MENU_SHOTS/<name>.png when that folder is set.
    void shot(const std::string& name);
    // Runs the press handlers of a button as a finished press does.
    static void press(Button* b);
    static void press(LButton* b);
    // The button (either kind) with that id among the element's
    // descendants, or null.
    static Button* findButton(BaseElement* e, int id);
    static LButton* findLButton(BaseElement* e, int id);
    // The descendant named name, or null.
    static BaseElement* findNamed(BaseElement* e, const char* name);
    int taps() const;
    int count(const std::vector<int>& ids, int id) const;

    FakeRoot* root = nullptr;
    MenuView* menu = nullptr;  // held by the root
    LTResourceMgr* res = nullptr;
    RecordingSoundMgr* sound = nullptr;
    LTPreferences* prefs = nullptr;
    BoxManager* boxes = nullptr;
    PurchaseManager* store = nullptr;
    std::string dir;
};

}  // namespace menutest
