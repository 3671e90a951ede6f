// The application object through a test subclass: launch order, the frame
// with its autorelease drains, rebinding, lifecycle, and the default facade.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include "AppTestSupport.h"
#include "core/RootViewProxy.h"
#include "core/View.h"
#include "prefs/Preferences.h"
#include "gfx/ElementBlend.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/linux/GLSurface.h"

using apptest::hookLog;
using apptest::hooksWith;
using apptest::RecordingView;
using apptest::TestApplication;
using Log = std::vector<std::string>;

namespace {

// Counts objects that are autoreleased but not yet released by a drain; the tests expect 0 after a
// drain and 1 after one leaveOneInPool() with no drain.
size_t pending() { return LAutoReleasePool::instance()->pendingCount(); }

// An object waiting in the pool, so a drain can be seen.
void leaveOneInPool() {
    // The object is autoreleased right away, so pending() goes up by one until the next drain
    // releases it.
    LObject* o = new LObject;
    o->autorelease();
}

// The process's GL surface (the one the shell uses), made current.
bool makeContextCurrent() {
    // Asks for a 64 x 96 surface, the size the context tests pass to launch(); false means no
    // surface could be had, and SDL_GL_MakeCurrent returns 0 on success.
    LF::Linux::GLSurfaceRequest request;
    request.width = 64;
    request.height = 96;
    LF::Linux::GLSurface surface;
    if (!LF::Linux::processGLSurface(request, &surface)) return false;
    return SDL_GL_MakeCurrent(surface.window, static_cast<SDL_GLContext>(surface.context)) == 0;
}

class ApplicationTest : public ::testing::Test {
protected:
    // Each test starts with no application and default screen sizes, so layout and hooks from one
    // test do not leak into the next.
    void SetUp() override {
        apptest::resetApplication();
        ScreenSizeMgr::reset();
    }
    void TearDown() override {
        // The facade is dropped before the application is deleted, so no facade is left holding
        // the application that is about to go.
        LF::ApplicationFacade::activeFacade_.reset();
        apptest::resetApplication();
    }
    // Creates the application through instance(), launches it, drains the pool and empties the
    // hook log, so a test's expectations see only the calls it makes itself.
    TestApplication* launch(float w = 640, float h = 960) {
        auto* app = static_cast<TestApplication*>(LF::Application::instance());
        app->onApplicationDidFinishLaunching(w, h);
        LAutoReleasePool::instance()->performAutorelease();
        hookLog().clear();
        return app;
    }
    // The cast holds because the test applications build RecordingView roots (ProbeView below
    // derives from RecordingView too), which log under the tag "root".
    RecordingView* root(LF::Application* app) { return static_cast<RecordingView*>(app->getRootView()); }
};

TEST_F(ApplicationTest, LaunchBuildsTheManagersInOrderAndFitsTheScreen) {
    EXPECT_EQ(LF::Application::existingInstance(), nullptr);
    LF::Application* app = LF::Application::instance();
    EXPECT_EQ(LF::Application::instance(), app);
    // The expected order shows preferences are built first and the banner controller last, with
    // the proxy just before the root view.
    app->onApplicationDidFinishLaunching(750, 1334);
    EXPECT_EQ(hooksWith("create."), (Log{"create.preferences", "create.resources", "create.proxy", "create.rootView",
                                         "create.movie", "create.sound", "create.banner"}));
    ASSERT_NE(app->getRootView(), nullptr);
    ASSERT_NE(app->getRootViewProxy(), nullptr);
    // Widgets find the root view without the application.
    EXPECT_EQ(View::applicationRootView(), app->getRootView());
    LF::Application::destroyInstance();
    EXPECT_EQ(View::applicationRootView(), nullptr);
    app = LF::Application::instance();
    app->onApplicationDidFinishLaunching(750, 1334);
    // A 750 x 1334 launch is laid out on 640 x 960: the scale is 750 / 640 = 1.171875 on both
    // axes, the 1334 pixels hold 1334 / 1.171875 = 1138.35 logical units, and half the 178.35
    // extra, 89.17, becomes the vertical offset.
    EXPECT_EQ(ScreenSizeMgr::SCREEN, (Vector{640, 960}));
    EXPECT_FLOAT_EQ(ScreenSizeMgr::ASPECT_RATIO.x, 1.171875f);
    EXPECT_FLOAT_EQ(ScreenSizeMgr::ASPECT_RATIO.y, 1.171875f);
    EXPECT_NEAR(ScreenSizeMgr::SCREEN_OFFSET.y, 89.1733f, 1e-3);
    // The root view has no parent: activating it switches nothing.
    EXPECT_EQ(hooksWith("root.transition"), Log{});
    EXPECT_TRUE(app->isInForeground());
}

TEST_F(ApplicationTest, FrameUpdatesAndDrawsTheRootAndDrainsThePool) {
    TestApplication* app = launch();
    leaveOneInPool();
    // Both update() and drawRootView() drain the pool, so an object left before either one is gone
    // after it; the log shows customUpdate running before the root's update, and customDraw before
    // the root's draw.
    app->update(0.016f);
    EXPECT_EQ(pending(), 0u);
    leaveOneInPool();
    app->drawRootView();
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(hookLog(), (Log{"app.customUpdate 0.016", "root.update 0.016", "app.customDraw", "root.draw"}));
}

TEST_F(ApplicationTest, CustomUpdateAndDrawReplaceTheRootButStillDrain) {
    TestApplication* app = launch();
    // With both custom hooks returning true, the root gets neither update nor draw, yet each call
    // still drains the pool.
    app->customUpdateResult = true;
    app->customDrawResult = true;
    leaveOneInPool();
    app->update(0.02f);
    EXPECT_EQ(pending(), 0u);
    leaveOneInPool();
    app->drawRootView();
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(hookLog(), (Log{"app.customUpdate 0.02", "app.customDraw"}));
}

TEST_F(ApplicationTest, RequestedRebindingStopsUpdatesWithoutDrainingAndWaitsForAContext) {
    // Unbinds any context left current by an earlier test, so this test really runs with no
    // graphics context.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    TestApplication* app = launch();
    LF::ApplicationFacade::activeFacade_ = std::make_shared<LF::DefaultApplicationFacade>();
    LF::ApplicationFacade::activeFacade_->onShouldStartRebinding();
    ASSERT_TRUE(app->isRebindingRequested());
    leaveOneInPool();
    app->update(0.016f);
    // While a rebinding is requested, update() skips the drain and the root's update.
    EXPECT_EQ(pending(), 1u);
    // No graphics context is current here: the rebinding waits, the draw
    // still drains.
    app->drawRootView();
    EXPECT_EQ(pending(), 0u);
    EXPECT_TRUE(app->isRebindingRequested());
    EXPECT_FALSE(app->isRebindingInProgress());
    EXPECT_EQ(hooksWith("root."), Log{});
    EXPECT_EQ(hooksWith("app.rebind"), Log{});
}

TEST_F(ApplicationTest, RebindingRunsOneTexturePerFrameOnceAContextExists) {
    ASSERT_TRUE(makeContextCurrent());
    TestApplication* app = launch(64, 96);
    // Each rebind() result is consumed once: 1 keeps the rebinding going, and the final 0 ends it.
    app->rebindResults = {1, 1, 0};
    app->requestRebinding();
    // The first draw initiates the rebinding and runs the first rebind(); the log shows customDraw
    // before rebind, and the root is neither updated nor drawn until rebind returns 0 on the third
    // draw.
    app->drawRootView();
    EXPECT_FALSE(app->isRebindingRequested());
    EXPECT_TRUE(app->isRebindingInProgress());
    // During rebinding, update() still calls customUpdate but not the root's update.
    app->update(0.016f);  // nothing while rebinding
    app->drawRootView();
    app->drawRootView();
    EXPECT_FALSE(app->isRebindingInProgress());
    EXPECT_EQ(hookLog(), (Log{"app.rebindingInitiated", "app.customDraw", "app.rebind", "app.customUpdate 0.016",
                              "app.customDraw", "app.rebind", "app.customDraw", "app.rebind"}));
    hookLog().clear();
    app->update(0.016f);
    app->drawRootView();
    EXPECT_EQ(hooksWith("root."), (Log{"root.update 0.016", "root.draw"}));

    // Leaves no context current for the tests that follow.
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
}

TEST_F(ApplicationTest, TheProxyClearsToOpaqueBlackAndDrawsTheRootPremultiplied) {
    ASSERT_TRUE(makeContextCurrent());
    // Records the blend state and viewport the root view is drawn in.
    class ProbeView : public RecordingView {
    public:
        void draw() override {
            GLint viewport[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_VIEWPORT, viewport);
            hookLog().push_back("probe blend " + std::to_string(int(glIsEnabled(GL_BLEND))) + " mode " +
                                std::to_string(ElementBlend::currentMode()) + " viewport " +
                                std::to_string(viewport[2]) + "x" + std::to_string(viewport[3]));
        }
    };
    class ProbeApp : public TestApplication {
        View* createRootView() override {
            auto* v = new ProbeView;
            v->init();
            return v;
        }
    };
    apptest::applicationFactory = [] { return new ProbeApp; };
    TestApplication* app = launch(64, 96);
    // The buffer is first filled with a colour that is neither black nor opaque, so the opaque
    // black read back below must come from the proxy's own clear.
    glClearColor(0.2f, 0.4f, 0.6f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    app->drawRootView();
    // While the root draws, blending is on, ElementBlend reports mode 1 and the viewport is the
    // launch size; afterwards, blending is off again.
    EXPECT_EQ(hooksWith("probe"), (Log{"probe blend 1 mode 1 viewport 64x96"}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The pixel starts at non-zero values, so a read that writes nothing could not pass as black.
    unsigned char px[4] = {1, 1, 1, 1};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
}

TEST_F(ApplicationTest, ResigningDisablesTheRootOnceAndBecomingActiveEnablesItOnce) {
    TestApplication* app = launch();
    RecordingView* r = root(app);
    app->notifyWillResignActive();
    // The second resign still reaches the hook but does not call setEnabled again, so the count
    // stays at 1; the same holds below for the second notifyDidBecomeActive.
    app->notifyWillResignActive();
    EXPECT_FALSE(r->isEnabled());
    EXPECT_EQ(r->setEnabledCalls, 1);
    app->notifyDidEnterBackground();
    EXPECT_FALSE(app->isInForeground());
    app->notifyWillEnterForeground();
    EXPECT_TRUE(app->isInForeground());
    app->notifyDidBecomeActive();
    EXPECT_TRUE(r->isEnabled());
    EXPECT_EQ(r->setEnabledCalls, 2);
    app->notifyDidBecomeActive();
    EXPECT_EQ(r->setEnabledCalls, 2);
    app->notifyWillTerminate();
    EXPECT_EQ(hooksWith("app."), (Log{"app.resign", "app.resign", "app.background", "app.foreground", "app.active",
                                      "app.active", "app.terminate"}));
}

TEST_F(ApplicationTest, SizeChangesReachTheScreenSizeManagerThenTheHook) {
    TestApplication* app = launch(750, 1334);
    // The layout made at launch is kept and the new surface draws it scaled: 2048 / 1334 makes the
    // 750-wide picture about 1151 pixels wide, leaving (1536 - 1151) / 2, about 192 pixels, of bar
    // on each side, and one logical unit of the 1138.35-tall layout spans 2048 / 1138.35 pixels.
    app->notifyPhysicalSizeChanged(1536, 2048);
    // The launch's layout stays; the launch surface is drawn scaled to fit,
    // 2048 / 1334 of its size, between side bars.
    EXPECT_EQ(ScreenSizeMgr::PHYSICAL_SCREEN, (Vector{750, 1334}));
    EXPECT_NEAR(ScreenSizeMgr::SCREEN_OFFSET.y, 89.17333f, 1e-3);
    EXPECT_EQ(ScreenSizeMgr::SURFACE, (Vector{1536, 2048}));
    EXPECT_EQ(ScreenSizeMgr::DRAWN_ORIGIN, (Vector{192, 0}));
    EXPECT_NEAR(ScreenSizeMgr::drawnRatio().y, 2048 / 1138.3467f, 1e-4);
    EXPECT_EQ(hookLog(), (Log{"app.size 1536 2048"}));
}

TEST_F(ApplicationTest, TheProxyWrapsTheRootDrawAndLeavesTheMeterOffInThisBuild) {
    class RecordingProxy : public LF::RootViewProxy {
    public:
        void onBeforeDraw() override {
            hookLog().push_back("proxy.before");
            RootViewProxy::onBeforeDraw();
        }
        void onAfterDraw() override {
            hookLog().push_back("proxy.after");
            RootViewProxy::onAfterDraw();
        }
        // Both meter calls are recorded, so their absence from the log shows that, with the meter
        // off, a frame calls neither.
        void calculateFPS(float) override { hookLog().push_back("proxy.calculateFPS"); }
        void drawFPS() override { hookLog().push_back("proxy.drawFPS"); }
    };
    class ProxyApp : public TestApplication {
        LF::RootViewProxy* createRootViewProxy() override { return new RecordingProxy; }
    };
    apptest::applicationFactory = [] { return new ProxyApp; };
    TestApplication* app = launch();
    EXPECT_FALSE(app->getRootViewProxy()->fpsMeterEnabled());
    app->update(0.1f);
    app->drawRootView();
    // customDraw runs before the proxy's wrap; only the root's draw falls between onBeforeDraw and
    // onAfterDraw.
    EXPECT_EQ(hookLog(), (Log{"app.customUpdate 0.1", "root.update 0.1", "app.customDraw", "proxy.before", "root.draw",
                              "proxy.after"}));
}

TEST_F(ApplicationTest, DefaultFacadeCreatesTheApplicationOnLaunchAndForwards) {
    prepareApplicationFacade();
    auto first = LF::ApplicationFacade::activeFacade_;
    // Preparing again replaces the active facade, and use_count 1 shows the facade slot no longer
    // holds the first one.
    prepareApplicationFacadeWithArguments(0, nullptr);
    auto facade = LF::ApplicationFacade::activeFacade_;
    ASSERT_NE(facade, nullptr);
    EXPECT_NE(facade, first);
    EXPECT_EQ(first.use_count(), 1);  // only this test holds the old one now

    facade->onApplicationDidFinishLaunching(640, 960);
    // The application exists only once the facade has forwarded the launch; the facade's update
    // and draw then reach the application's frame, as the customUpdate and customDraw lines show.
    ASSERT_NE(LF::Application::existingInstance(), nullptr);
    facade->onPhysicalSizeChanged(640, 960);
    facade->update(0.05f);
    facade->draw();
    facade->onApplicationWillResignActive();
    facade->onApplicationDidEnterBackground();
    facade->onApplicationWillEnterForeground();
    facade->onApplicationDidBecomeActive();
    facade->onApplicationWillTerminate();
    EXPECT_EQ(hooksWith("app."), (Log{"app.launch 640 960", "app.size 640 960", "app.customUpdate 0.05",
                                      "app.customDraw", "app.resign", "app.background", "app.foreground", "app.active",
                                      "app.terminate"}));
}

TEST_F(ApplicationTest, ASecondApplicationObjectStopsTheProgram) {
    launch();
    // The death message must match the text of the check that rejects a second application object.
    EXPECT_DEATH({ new TestApplication; }, "applicationInstance == nullptr");
}

TEST_F(ApplicationTest, LaunchStoresTheDefaultLocaleAndKeepsAStoredOne) {
    struct Case {
        const char* stored;  // null: nothing stored
        const char* want;
    } cases[] = {{nullptr, "en"}, {"", "en"}, {"ru", "ru"}};
    for (const auto& c : cases) {
        {
            // The preferences are written and released before launch, so the application's own
            // Preferences object must find the value written here.
            Preferences* p = Preferences::alloc();
            ASSERT_TRUE(p->init());
            if (c.stored)
                p->setStringForKey(LString::createWithAscii(c.stored), PREFS_LOCALE, true);
            else
                p->deleteKey(PREFS_LOCALE, true);
            p->release();
        }
        LF::Application* app = LF::Application::instance();
        app->onApplicationDidFinishLaunching(640, 960);
        ASSERT_NE(app->getPreferences(), nullptr);
        LString* locale = app->getPreferences()->getStringForKey(PREFS_LOCALE);
        ASSERT_NE(locale, nullptr) << (c.stored ? c.stored : "none");
        EXPECT_TRUE(locale->isEqualToString(LString::createWithAscii(c.want))) << (c.stored ? c.stored : "none");
        apptest::resetApplication();
    }
}

TEST_F(ApplicationTest, LaunchOpensANewAdSessionOnlyFromTheSecondOn) {
    struct Case {
        int stored, want;
    } cases[] = {{1, 1}, {2, 3}, {5, 6}};
    for (const auto& c : cases) {
        {
            Preferences* p = Preferences::alloc();
            ASSERT_TRUE(p->init());
            p->setIntForKey(c.stored, PREFS_ADS_SESSION_NUMBER, true);
            p->release();
        }
        LF::Application* app = LF::Application::instance();
        app->onApplicationDidFinishLaunching(640, 960);
        EXPECT_EQ(app->getPreferences()->getCurrentAdSession(), c.want) << c.stored;
        // Entering the foreground opens one more.
        app->notifyWillEnterForeground();
        EXPECT_EQ(app->getPreferences()->getCurrentAdSession(), c.want + 1) << c.stored;
        apptest::resetApplication();
    }
}

}  // namespace
