// Recording a scripted session through the recording facade into a real
// application, then playing the serialised record into a fresh application:
// the test passes when the application reports the recorded events and
// fails when one differs, is missing or is unexpected.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analytics/AnalyticsLogger.h"
#include "autotest/AutotestFacade.h"
#include "autotest/TestManager.h"
#include "core/Application.h"
#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "core/View.h"
#include "ios/LObject.h"

using namespace LF::Autotest;

namespace {

// How the application under test reports what reaches it; the knobs make
// it report something other than a recorded session expects.
struct Behaviour {
    bool renameBack = false;        // "BACK_PRESSED" instead of "BACK"
    bool silentFrames = false;      // no frame events
    bool extraOnTouchDown = false;  // one more event on every touch-down
};
// This state is shared with ReportingView. reset() restores the defaults, and each play case sets
// its own knobs before the application runs.
Behaviour behaviour;

// Every report has null params and type 0, the only kind that EventsBridge passes to the test
// manager.
void report(const std::string& name) { LF::Analytics::Logger::instance().logEvent(name, nullptr, 0); }

// Rounds to the nearest whole number as text, so small float differences do not change event
// names; for example, 0.25f * 100 gives "25" and -0.5f * 100 gives "-50".
std::string rounded(float v) { return std::to_string(static_cast<long>(std::lround(v))); }

// Reports touches (in logic coordinates), the back button, every third frame
// and changes of the acceleration as analytics events of the test kind.
class ReportingView : public View {
public:
    // Frames are counted from 1, and every third frame is reported (FRAME 3, FRAME 6).
    // Acceleration is reported only when a component has changed since the last update, so one
    // reading gives one ACCEL event on the next frame.
    void update(float dt) override {
        View::update(dt);
        ++frames_;
        if (!behaviour.silentFrames && frames_ % 3 == 0) report("FRAME " + std::to_string(frames_));
        LF::InputManager* in = LF::InputManager::instance();
        float ax = in->accelerationX(), ay = in->accelerationY(), az = in->accelerationZ();
        // The stored values start at 0, matching the acceleration that reset() sets, so no ACCEL
        // appears until a real reading arrives.
        if (ax != ax_ || ay != ay_ || az != az_) {
            ax_ = ax;
            ay_ = ay;
            az_ = az;
            report("ACCEL " + rounded(ax * 100) + " " + rounded(ay * 100) + " " + rounded(az * 100));
        }
    }
    void draw() override {}
    bool processTouchDown(float x, float y, int index) override {
        report("DOWN " + std::to_string(index) + " " + rounded(x) + " " + rounded(y));
        if (behaviour.extraOnTouchDown) report("SURPRISE");
        return true;
    }
    bool processTouchMove(float x, float y, int index) override {
        report("MOVE " + std::to_string(index) + " " + rounded(x) + " " + rounded(y));
        return true;
    }
    bool processTouchUp(float x, float y, int index) override {
        report("UP " + std::to_string(index) + " " + rounded(x) + " " + rounded(y));
        return true;
    }
    bool processTouchCancel(float x, float y, int index) override {
        report("CANCEL " + std::to_string(index) + " " + rounded(x) + " " + rounded(y));
        return true;
    }
    // Only the back button, like the game; the menu button is not recorded.
    bool processButtonDown(L_BASE_BUTTON_EVENT event) override {
        // Returning false leaves every other button unhandled by this view.
        if (event != BASE_BUTTON_BACK) return false;
        report(behaviour.renameBack ? "BACK_PRESSED" : "BACK");
        return true;
    }

private:
    int frames_ = 0;
    float ax_ = 0, ay_ = 0, az_ = 0;
};

// Passes the logger's test-kind events to the test manager, value false.
class EventsBridge : public LF::Analytics::Consumer {
public:
    explicit EventsBridge(std::shared_ptr<TestManager> manager) : manager_(std::move(manager)) {}
    void processEvent(const LF::Analytics::Event& event) override {
        // Every forwarded event carries value false, which is why failure messages read "(false)".
        if (event.type == 0) manager_->onEventArrived(Event(event.name, false));
    }

private:
    std::shared_ptr<TestManager> manager_;
};

// Builds no managers (no files, sound or graphics); draws nothing.
class ReportingApplication : public LF::Application {
public:
    void onApplicationDidFinishLaunching(float w, float h) override {
        LF::Application::onApplicationDidFinishLaunching(w, h);
        // Reports the size passed at launch, for example "LAUNCHED 640x960".
        report("LAUNCHED " + rounded(w) + "x" + rounded(h));
    }
    void onPhysicalSizeChanged(float w, float h) override { report("RESIZED " + rounded(w) + "x" + rounded(h)); }
    void onApplicationWillRunInTestMode(const std::shared_ptr<TestManager>& manager) override {
        // Test mode starts here, so every report made from this point on reaches the manager
        // through the bridge.
        LF::Analytics::Logger::instance().registerConsumer(std::make_shared<EventsBridge>(manager));
    }
    View* createRootView() override {
        auto* v = new ReportingView;
        v->init();
        return v;  // owned by the application
    }
    // Each factory returns null, and the tests depend on the application running without any of
    // these managers.
    ResourceMgr* createResourceManager() override { return nullptr; }
    SoundMgr* createSoundManager() override { return nullptr; }
    MovieMgr* createMovieManager() override { return nullptr; }
    Preferences* createPreferences() override { return nullptr; }
    BannerController* createBannerController() override { return nullptr; }
    bool customDraw() override { return true; }
};

// Counts passes and keeps every failure reason; each play below expects exactly one pass or
// exactly one failure.
struct RecordingListener : TestManager::Listener {
    int passed = 0;
    std::vector<std::string> failures;
    void onTestFailed(const std::string& reason) override { failures.push_back(reason); }
    void onTestPassed() override { ++passed; }
};

// The scripted session: what a player would do in a short run.
void script(LF::ApplicationFacade& f) {
    // The launch size 640x960 becomes the logic resolution. After the resize to 1280x1920, a touch
    // at 640,960 reaches the view as 320,480, as the record test expects.
    f.onApplicationDidFinishLaunching(640, 960);
    for (int i = 0; i < 3; ++i) f.update(1.0f / 60);
    f.onTouchBegan(0, 100, 200);
    f.update(1.0f / 60);
    f.onTouchMoved(0, 120, 260);
    f.onTouchEnded(0, 130, 270);
    f.onAccelerometerUpdated(0.25f, -0.5f, 0.75f);
    f.update(1.0f / 60);
    f.onHardwareMenuButtonPressed();  // forwarded, not recorded, reports nothing
    f.onHardwareBackButtonPressed();
    f.onPhysicalSizeChanged(1280, 1920);
    f.onTouchBegan(0, 640, 960);
    f.onTouchCancelled(0, 640, 960);
    f.update(1.0f / 60);
    f.update(1.0f / 60);
}

class AutotestRecordPlay : public testing::Test {
protected:
    // Clears whatever an earlier test left behind, then makes the factory build
    // ReportingApplication.
    void SetUp() override {
        reset();
        LF::Application::setFactory([]() -> LF::Application* { return new ReportingApplication; });
    }
    void TearDown() override { reset(); }

    // Acceleration returns to 0,0,0 so that the view's stored zero matches and no stray ACCEL
    // opens the next session; behaviour returns to its defaults for the same reason.
    static void reset() {
        LF::Application::destroyInstance();
        LF::Analytics::Logger::instance().resetForTesting();
        LF::ApplicationFacade::activeFacade_.reset();
        LF::InputManager::instance()->setAcceleration(0, 0, 0);
        behaviour = Behaviour{};
    }

    // Records the script into a new application; returns the record.
    static std::string recordSession() {
        // Record mode replaces the active facade with a RecordingFacade. The script drives that
        // wrapper, so each call is recorded and then forwarded to the application.
        auto manager = std::make_shared<TestManager>(TestManager::MODE_RECORD);
        prepareApplicationFacade();
        EXPECT_TRUE(startTestMode(manager));
        auto* facade = dynamic_cast<RecordingFacade*>(LF::ApplicationFacade::activeFacade_.get());
        EXPECT_NE(facade, nullptr);
        // On a missing facade the result is empty, so callers' emptiness checks fail instead of
        // crashing.
        if (!facade) return {};
        script(*facade);
        std::string out;
        EXPECT_TRUE(manager->serializeRecord(&out));
        // Reset runs after serialising, so the recording application and its consumers are gone
        // before any play starts.
        reset();
        return out;
    }

    // Plays the record into a new application.
    static std::shared_ptr<TestManager> playSession(const std::string& record, RecordingListener& listener,
                                                    std::string* printed) {
        // In play mode the manager feeds the record's controls into the default facade itself.
        // Stdout is captured because the pass or fail banner is printed there.
        auto manager = std::make_shared<TestManager>(TestManager::MODE_PLAY, record);
        manager->setListener(&listener);
        prepareApplicationFacade();
        EXPECT_TRUE(startTestMode(manager));
        // Play mode drives the application itself: no recording facade.
        EXPECT_NE(dynamic_cast<LF::DefaultApplicationFacade*>(LF::ApplicationFacade::activeFacade_.get()), nullptr);
        testing::internal::CaptureStdout();
        manager->play(*LF::ApplicationFacade::activeFacade_);
        *printed = testing::internal::GetCapturedStdout();
        return manager;
    }
};

// Gives a short form of one control for comparisons. A touch shows its phase as the enum number,
// the accelerometer as y * 100 rounded, a launch by its width and a resize by its height. Any
// other type falls through to the resize branch.
std::string describe(const Proto::Control& c) {
    switch (c.type()) {
        case Proto::Control::INPUT:
            if (c.input().type() == Proto::Input::TOUCH)
                return "touch " + std::to_string(c.input().touch().type()) + " " + rounded(c.input().touch().x()) +
                       " " + rounded(c.input().touch().y());
            if (c.input().type() == Proto::Input::ACCELEROMETER)
                return "accel " + rounded(c.input().accelerometer().y() * 100);
            return "button";
        case Proto::Control::UPDATE_DELTA:
            return "step";
        case Proto::Control::EVENT:
            return "event " + c.event().name();
        case Proto::Control::LAUNCHING_FINISHED:
            return "launch " + rounded(c.launching_finished().screen_size().width());
        default:
            return "size " + rounded(c.screen_size_changed().screen_size().height());
    }
}

}  // namespace

TEST_F(AutotestRecordPlay, RecordsInputsAndEventsInArrivalOrder) {
    std::string bytes = recordSession();
    Record record(bytes);
    ASSERT_TRUE(record.loadError().empty()) << record.loadError();
    std::vector<std::string> got;
    // Each recorded control must be fully initialised, and its short form is collected in record
    // order.
    for (const Proto::Control& c : record.message().controls()) {
        EXPECT_TRUE(c.IsInitialized());
        got.push_back(describe(c));
    }
    // The logic resolution is the surface's at launch (640 x 960), and
    // half of it after the surface doubles.
    const std::vector<std::string> expected = {
        "launch 640",  "event LAUNCHED 640x960",
        "step",        "step",
        "step",        "event FRAME 3",
        "touch 1 100 200", "event DOWN 0 100 200",
        "step",
        "touch 2 120 260", "event MOVE 0 120 260",
        "touch 3 130 270", "event UP 0 130 270",
        "accel -50",
        "step",        "event ACCEL 25 -50 75",
        "button",      "event BACK",
        "size 1920",   "event RESIZED 1280x1920",
        "touch 1 640 960", "event DOWN 0 320 480",
        "touch 4 640 960", "event CANCEL 0 320 480",
        "step",        "event FRAME 6",
        "step",
    };
    // Each input is followed by the events it caused, while steps with nothing reported stand
    // alone. Touch phases 1 to 4 appear for began, moved, ended and cancelled, and the menu press
    // leaves no entry.
    EXPECT_EQ(got, expected);
    // Serialising the parsed record gives the same bytes.
    std::string again;
    ASSERT_TRUE(record.serialize(&again));
    EXPECT_EQ(again, bytes);
}

// Installs Inner as the active facade. Record mode then wraps it, which is why the pointers
// differ, and the wrapper passes every call through in order after first telling Inner that test
// mode has started.
TEST_F(AutotestRecordPlay, RecordingFacadeForwardsEveryCall) {
    struct Inner : LF::ApplicationFacade {
        std::vector<std::string> calls;
        void update(float) override { calls.push_back("update"); }
        void draw() override { calls.push_back("draw"); }
        void onPhysicalSizeChanged(float, float) override { calls.push_back("size"); }
        void onApplicationDidFinishLaunching(float, float) override { calls.push_back("launch"); }
        void onApplicationWillTerminate() override { calls.push_back("terminate"); }
        void onApplicationWillResignActive() override { calls.push_back("resign"); }
        void onApplicationDidEnterBackground() override { calls.push_back("background"); }
        void onApplicationWillEnterForeground() override { calls.push_back("foreground"); }
        void onApplicationDidBecomeActive() override { calls.push_back("active"); }
        void onApplicationDidReceiveMemoryWarning() override { calls.push_back("memory"); }
        void onApplicationWillRunInTestMode(const std::shared_ptr<TestManager>&) override {
            calls.push_back("testmode");
        }
        void onSignificantTimeChange() override { calls.push_back("time"); }
        void onTouchBegan(int, float, float) override { calls.push_back("began"); }
        void onTouchMoved(int, float, float) override { calls.push_back("moved"); }
        void onTouchEnded(int, float, float) override { calls.push_back("ended"); }
        void onTouchCancelled(int, float, float) override { calls.push_back("cancelled"); }
        void onAccelerometerUpdated(float, float, float) override { calls.push_back("accel"); }
        void onHardwareMenuButtonPressed() override { calls.push_back("menu"); }
        void onHardwareBackButtonPressed() override { calls.push_back("back"); }
        void onShouldStartRebinding() override { calls.push_back("rebind"); }
    };
    auto inner = std::make_shared<Inner>();
    LF::ApplicationFacade::activeFacade_ = inner;
    auto manager = std::make_shared<TestManager>(TestManager::MODE_RECORD);
    ASSERT_TRUE(startTestMode(manager));
    LF::ApplicationFacade& f = *LF::ApplicationFacade::activeFacade_;
    ASSERT_NE(&f, inner.get());
    f.update(0.5f);
    f.draw();
    f.onPhysicalSizeChanged(1, 2);
    f.onApplicationDidFinishLaunching(1, 2);
    f.onApplicationWillTerminate();
    f.onApplicationWillResignActive();
    f.onApplicationDidEnterBackground();
    f.onApplicationWillEnterForeground();
    f.onApplicationDidBecomeActive();
    f.onApplicationDidReceiveMemoryWarning();
    f.onSignificantTimeChange();
    f.onTouchBegan(0, 1, 1);
    f.onTouchMoved(0, 1, 1);
    f.onTouchEnded(0, 1, 1);
    f.onTouchCancelled(0, 1, 1);
    f.onAccelerometerUpdated(0, 0, 1);
    f.onHardwareMenuButtonPressed();
    f.onHardwareBackButtonPressed();
    f.onShouldStartRebinding();
    const std::vector<std::string> calls = {"testmode", "update", "draw",   "size",      "launch", "terminate",
                                            "resign",   "background", "foreground", "active", "memory",
                                            "time",     "began",  "moved",  "ended",     "cancelled", "accel",
                                            "menu",     "back",   "rebind"};
    EXPECT_EQ(inner->calls, calls);
    // Only what the record format can carry was recorded.
    ASSERT_NE(manager->record(), nullptr);
    std::vector<std::string> recorded;
    for (const Proto::Control& c : manager->record()->message().controls()) recorded.push_back(describe(c));
    // Only update, size, launch, the four touch phases, the accelerometer and back produce
    // controls; draw, the lifecycle calls, menu and rebind leave no trace.
    const std::vector<std::string> expected = {"step",      "size 2",    "launch 1",  "touch 1 1 1", "touch 2 1 1",
                                               "touch 3 1 1", "touch 4 1 1", "accel 0", "button"};
    EXPECT_EQ(recorded, expected);

    // A null manager is refused.
    EXPECT_FALSE(startTestMode(nullptr));
}

// Each case plays into a fresh application. Play must end idle, with either one pass or exactly
// one failure that names the first mismatch.
TEST_F(AutotestRecordPlay, PlayingTheRecordPassesOrFailsAtTheFirstDifference) {
    const std::string recorded = recordSession();
    ASSERT_FALSE(recorded.empty());

    // Changes the value or the position in one control of the record.
    auto edited = [&](auto&& change) {
        Record r(recorded);
        change(*r.protoRecord());
        std::string out;
        EXPECT_TRUE(r.serialize(&out));
        return out;
    };
    struct Case {
        const char* what;
        Behaviour app;
        std::string record;
        const char* failure;  // null: passes
    } cases[] = {
        {"the same application", {}, recorded, nullptr},
        {"an event renamed", {.renameBack = true}, recorded, "\"BACK_PRESSED\" (false) arrived where the record has event \"BACK\""},
        {"frame events missing", {.silentFrames = true}, recorded, "event \"FRAME 3\" (false) did not arrive"},
        {"an unexpected event", {.extraOnTouchDown = true}, recorded, "\"SURPRISE\" (false) arrived where the record has"},
        {"an event value differs", {},
         edited([](Proto::Record& m) { m.mutable_controls(1)->mutable_event()->set_value(true); }),
         "\"LAUNCHED 640x960\" (false) arrived where the record has event \"LAUNCHED 640x960\" (true)"},
        {"a touch moved", {},
         edited([](Proto::Record& m) { m.mutable_controls(6)->mutable_input()->mutable_touch()->set_x(300); }),
         "\"DOWN 0 300 200\" (false) arrived"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        behaviour = c.app;
        RecordingListener listener;
        std::string printed;
        auto manager = playSession(c.record, listener, &printed);
        // Play ends in idle mode whether it passed or failed.
        EXPECT_EQ(manager->mode(), TestManager::MODE_IDLE);
        if (!c.failure) {
            EXPECT_TRUE(manager->hasPassed());
            EXPECT_EQ(listener.passed, 1);
            EXPECT_TRUE(listener.failures.empty()) << listener.failures[0];
            EXPECT_NE(printed.find("\n!!!___   TEST PASSED   ___!!!\n"), std::string::npos);
            EXPECT_TRUE(manager->player().isFinished());
            // The events the application reported, by name.
            EXPECT_EQ(manager->falseEvents().count(Event("RESIZED 1280x1920", false)), 1u);
            EXPECT_EQ(manager->falseEvents().count(Event("FRAME 6", false)), 1u);
            // The replayed reading reached the input manager.
            EXPECT_FLOAT_EQ(LF::InputManager::instance()->accelerationZ(), 0.75f);
        } else {
            EXPECT_FALSE(manager->hasPassed());
            EXPECT_EQ(listener.passed, 0);
            ASSERT_EQ(listener.failures.size(), 1u);
            // The failure text must contain the case's expected message, which starts at the first
            // mismatch.
            EXPECT_NE(listener.failures[0].find(c.failure), std::string::npos) << listener.failures[0];
            EXPECT_NE(printed.find("TEST FAILED"), std::string::npos);
            EXPECT_EQ(printed.find("TEST PASSED"), std::string::npos);
        }
    }
}

TEST_F(AutotestRecordPlay, RecordThatDoesNotParseIsRefusedBeforeTheApplicationGetsAnything) {
    const std::string recorded = recordSession();
    const std::string broken[] = {
        recorded.substr(0, recorded.size() / 2),
        std::string("\x0a\x80\x80\x80\x80\x10", 6),  // length varint too long
    };
    // Resetting first means existingInstance reflects only the application built for this play. A
    // null root view then shows that launch was never replayed.
    for (const std::string& record : broken) {
        reset();
        RecordingListener listener;
        std::string printed;
        auto manager = playSession(record, listener, &printed);
        EXPECT_FALSE(manager->hasPassed());
        ASSERT_EQ(listener.failures.size(), 1u);
        // Both broken inputs must give exactly one failure, reported as "does not parse".
        EXPECT_NE(listener.failures[0].find("does not parse"), std::string::npos) << listener.failures[0];
        // Nothing was replayed: the application never launched.
        ASSERT_NE(LF::Application::existingInstance(), nullptr);
        EXPECT_EQ(LF::Application::existingInstance()->getRootView(), nullptr);
    }
}
