// The input manager: id filter, pixel-to-logic conversion, rebinding and
// hardware buttons, reached through the default facade.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "core/InputManager.h"
#include "gfx/ScreenSizeMgr.h"
#include "media/MovieMgr.h"
#include "native/MainQueue.h"
#include "support/TestDirs.h"

#include <cstdlib>

using apptest::hookLog;
using apptest::RecordingView;
using Log = std::vector<std::string>;

namespace {

// Counts calls to platformCancelAllTouches(), which the rebinding test checks.
int gPlatformCancels = 0;

class CountingInputManager : public LF::InputManager {
public:
    void platformCancelAllTouches() override { ++gPlatformCancels; }
    void platformStopAccelerometer() override {}
};

// Installed before any test makes the single instance.
const bool gFactoryInstalled = [] {
    LF::InputManager::setPlatformFactory([]() -> LF::InputManager* { return new CountingInputManager; });
    return true;
}();

class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gFactoryInstalled);
        apptest::resetApplication();
        ScreenSizeMgr::reset();
        facade = std::make_shared<LF::DefaultApplicationFacade>();
        LF::ApplicationFacade::activeFacade_ = facade;
        // After a 1280 x 2000 launch, the scale and offset are overwritten so the mapping is easy
        // to trace: logical = pixel / 2 minus the offset (0, 40), so (100, 200) becomes (50, 60).
        facade->onApplicationDidFinishLaunching(1280, 2000);
        ScreenSizeMgr::ASPECT_RATIO = Vector{2, 2};
        ScreenSizeMgr::SCREEN_OFFSET = Vector{0, 40};
        root = static_cast<RecordingView*>(LF::Application::instance()->getRootView());
        root->takeTouches = true;
        hookLog().clear();
        gPlatformCancels = 0;
    }
    void TearDown() override {
        LF::ApplicationFacade::activeFacade_.reset();
        apptest::resetApplication();
    }
    std::shared_ptr<LF::ApplicationFacade> facade;
    RecordingView* root = nullptr;
};

TEST_F(InputManagerTest, ConvertsPixelsToLogicAndFiltersExtraFingers) {
    EXPECT_EQ(LF::InputManager::instance(), LF::InputManager::instance());
    facade->onTouchBegan(0, 100, 200);
    facade->onTouchMoved(0, 102, 204);
    facade->onTouchEnded(0, 104, 208);
    facade->onTouchCancelled(0, 0, 80);
    // A second finger is dropped while the root is not in multi-touch mode, and so is its move.
    facade->onTouchBegan(1, 100, 200);  // no multi-touch on the root: dropped
    facade->onTouchMoved(1, 100, 200);
    EXPECT_EQ(hookLog(), (Log{"root.touchDown 50 60 0", "root.touchMove 51 62 0", "root.touchUp 52 64 0",
                              "root.touchCancel 0 0 0"}));
    hookLog().clear();
    root->setTouchMode(TOUCH_MULTITOUCH, true);
    facade->onTouchBegan(1, 10, 80);
    // (10, 80) maps to (5, 40 - 40 = 0), and the finger keeps its id 1 as the index.
    EXPECT_EQ(hookLog(), (Log{"root.touchDown 5 0 1"}));
}

TEST_F(InputManagerTest, ConvertRefusesWithoutAView) {
    float x = 10, y = 20;
    // With no view, conversion refuses and leaves x and y untouched; with the root, (10, 20)
    // becomes (5, 10 - 40 = -30).
    EXPECT_FALSE(LF::InputManager::instance()->convertTouchCoordinates(nullptr, 0, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_TRUE(LF::InputManager::instance()->convertTouchCoordinates(root, 0, x, y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -30);
}

// Laid out on 640 x 960 and shown in a 1000 x 960 window: the picture is
// drawn from x 180 to 820, with bars at the sides.
TEST_F(InputManagerTest, AfterAResizeTouchesMapToWhatIsDrawnAndOnesBegunInTheBarsGoNowhere) {
    ScreenSizeMgr::layOut(640, 960);
    facade->onPhysicalSizeChanged(1000, 960);
    root->setTouchMode(TOUCH_MULTITOUCH, true);
    // At scale 1 with a 180-pixel bar on the left, pixel x 190 becomes logical x 10.
    facade->onTouchBegan(0, 190, 100);
    facade->onTouchBegan(1, 170, 100);  // on the left bar
    facade->onTouchMoved(1, 200, 100);  // into the picture: still nowhere
    // A finger begun in the picture keeps reporting after it leaves it: x 100 becomes -80.
    facade->onTouchMoved(0, 100, 110);  // a finger in the picture dragged onto the bar
    facade->onTouchEnded(1, 200, 100);
    facade->onTouchEnded(0, 100, 110);
    // Pixel 819 is the picture's last column, 180 + 639; pixel 820 begins the right bar, so that
    // touch and its cancel go nowhere.
    facade->onTouchBegan(1, 819, 959);  // the picture's last pixel
    facade->onTouchCancelled(1, 819, 959);
    facade->onTouchBegan(0, 820, 500);  // on the right bar
    facade->onTouchCancelled(0, 820, 500);
    // Pixel y 960 is not a bar, since there is no vertical bar in this window, so it maps to 960
    // and is delivered.
    facade->onTouchBegan(0, 500, 960);  // at the bottom edge: no bar there
    facade->onTouchEnded(0, 500, 960);
    EXPECT_EQ(hookLog(), (Log{"app.size 1000 960", "root.touchDown 10 100 0", "root.touchMove -80 110 0", "root.touchUp -80 110 0",
                              "root.touchDown 639 959 1", "root.touchCancel 639 959 1", "root.touchDown 320 960 0",
                              "root.touchUp 320 960 0"}));
    hookLog().clear();
    // The ids of the bars' touches are free again.
    facade->onTouchBegan(1, 500, 480);
    facade->onTouchBegan(0, 500, 480);
    EXPECT_EQ(hookLog(), (Log{"root.touchDown 320 480 1", "root.touchDown 320 480 0"}));

    // Taller: 0.9375 of the size, 200 pixels of bar above.
    hookLog().clear();
    // A 600 x 1300 window scales the 640 x 960 layout by 600 / 640 = 0.9375, which makes it 900
    // pixels tall with 200-pixel bars above and below: y 199 is in the bar, and (300, 650) maps to
    // (320, (650 - 200) / 0.9375 = 480).
    facade->onPhysicalSizeChanged(600, 1300);
    facade->onTouchBegan(0, 300, 199);
    facade->onTouchBegan(1, 300, 650);
    EXPECT_EQ(hookLog(), (Log{"app.size 600 1300", "root.touchDown 320 480 1"}));
}

TEST_F(InputManagerTest, DuringRebindingTouchesAreDroppedOrCancelledAndButtonsConsumed) {
    // During rebinding a new touch is dropped without a platform cancel, while each of the move,
    // end and cancel that follow asks the platform to cancel all touches, giving 3.
    facade->onShouldStartRebinding();
    facade->onTouchBegan(0, 100, 200);
    EXPECT_EQ(gPlatformCancels, 0);
    facade->onTouchMoved(0, 100, 200);
    facade->onTouchEnded(0, 100, 200);
    facade->onTouchCancelled(0, 100, 200);
    EXPECT_EQ(gPlatformCancels, 3);
    // Both buttons report consumed while rebinding, yet nothing reaches the root.
    EXPECT_TRUE(LF::InputManager::instance()->onHardwareBackButtonPressed());
    EXPECT_TRUE(LF::InputManager::instance()->onHardwareMenuButtonPressed());
    EXPECT_EQ(hookLog(), Log{});
}

TEST_F(InputManagerTest, ButtonsReachTheRootWithTheirEvents) {
    // With takeButtons false the root does not take the back button, so it reports not consumed;
    // the log shows menu sent as event 1 and back as event 0.
    EXPECT_FALSE(LF::InputManager::instance()->onHardwareBackButtonPressed());
    root->takeButtons = true;
    EXPECT_TRUE(LF::InputManager::instance()->onHardwareMenuButtonPressed());
    facade->onHardwareBackButtonPressed();
    EXPECT_EQ(hookLog(), (Log{"root.button 0", "root.button 1", "root.button 0"}));
}

TEST_F(InputManagerTest, AccelerationIsStoredAsGiven) {
    facade->onAccelerometerUpdated(0.5f, -1.0f, 9.8f);
    LF::InputManager* im = LF::InputManager::instance();
    EXPECT_FLOAT_EQ(im->accelerationX(), 0.5f);
    EXPECT_FLOAT_EQ(im->accelerationY(), -1.0f);
    EXPECT_FLOAT_EQ(im->accelerationZ(), 9.8f);
}

}  // namespace

TEST_F(InputManagerTest, APlayingMovieTakesTheTouchThatSkipsIt) {
    std::string bundle = lftest::makeTempDir("movie-bundle");
    lftest::writeFile(bundle + "/intro.mov", "frames");
    // The movie is looked up in the bundle directory named by LF_BUNDLE_DIR, which points at the
    // temporary directory holding intro.mov.
    setenv("LF_BUNDLE_DIR", bundle.c_str(), 1);
    MovieMgr* movies = LF::Application::instance()->getMovieMgr();
    ASSERT_NE(movies, nullptr);
    ASSERT_EQ(MovieMgr::current(), movies);
    movies->playURL(LString::createWithUtf8("intro.mov"));
    LNative::MainQueue::drain();  // the load report starts playback
    facade->onTouchBegan(0, 100, 200);
    // The touch that skips the playing movie is consumed and clears the movie's url, so the next
    // touch reaches the root at (50, 60).
    EXPECT_EQ(hookLog(), Log{});  // the movie took it
    EXPECT_EQ(movies->url, nullptr);
    facade->onTouchBegan(0, 100, 200);  // the movie is gone: the game gets it
    EXPECT_EQ(hookLog(), (Log{"root.touchDown 50 60 0"}));
    unsetenv("LF_BUNDLE_DIR");
    // Unsets the bundle variable and clears the pool, so later tests see neither the movie's
    // bundle directory nor objects left in the pool.
    LAutoReleasePool::instance()->clearPool(true);
}
