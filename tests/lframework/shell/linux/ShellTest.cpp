// The shell's call sequence through a recording facade, driven by pushed SDL
// events on the offscreen video driver and an injected clock.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "shell/linux/Shell.h"
#include "native/AlertPresenter.h"
#include "native/ApplicationFunctionality.h"
#include "native/Device.h"
#include "lframework/core/linux/PngCheck.h"
#include "lframework/core/AppTestSupport.h"
#include "support/TestDirs.h"

using apptest::RecordingFacade;
using LF::Linux::Shell;
using LF::Linux::ShellOptions;
using Log = std::vector<std::string>;

namespace {

// One fixed game step as the recording facade writes it.
const std::string kStep = "update " + apptest::num(1.0 / 60.0);

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        facade = std::make_shared<RecordingFacade>();
        // The facade has to be installed before the shell is built and started, because start()
        // already reports launch, size, the first update and draw, and active to whichever facade
        // is active at that moment; the launch test reads those entries straight from the log.
        LF::ApplicationFacade::activeFacade_ = facade;
        ShellOptions options;
        options.windowWidth = 200;
        options.windowHeight = 300;
        // The lambda captures this, so the shell's clock always reads the current value of the
        // member now; frame() moves it forward, which makes every step the shell computes an
        // exact, chosen difference.
        shell = std::make_unique<Shell>(options, [this] { return now; });
        ASSERT_TRUE(shell->start()) << SDL_GetError();
        int w = 0, h = 0;
        // The drawable size is checked rather than the window size: the touch and size numbers the
        // tests expect, such as 0.5 of 200 giving 100, are in drawable pixels, so a scaled
        // drawable would change all of that arithmetic.
        SDL_GL_GetDrawableSize(shell->window(), &w, &h);
        ASSERT_EQ(w, 200);
        ASSERT_EQ(h, 300);
    }
    void TearDown() override {
        // The shell goes first, so anything it reports while shutting down still reaches the
        // installed facade; the facade is cleared afterwards so the next test starts with none.
        shell.reset();
        LF::ApplicationFacade::activeFacade_.reset();
    }

    void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        // The window ID makes the shell take the event as one for its own window.
        e.window.windowID = SDL_GetWindowID(shell->window());
        SDL_PushEvent(&e);
    }
    // x and y are SDL's normalised 0 to 1 finger coordinates; the shell multiplies them by the
    // surface size, e.g. 0.5, 0.25 on 200 x 300 becomes "began 0 100 75". touchId is the same for
    // all fingers, so only fingerId tells them apart.
    void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void pushMouse(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // Motion and button events keep their coordinates in different members of the event union,
        // so the type decides which ones are filled; button is not used for motion.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void pushKey(SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        // A non-zero repeat marks an auto-repeat of a held key, which the shell should not treat
        // as a new press.
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    // Handles pending events and returns what the facade heard meanwhile.
    Log pump() {
        // Clearing first leaves in the returned log only the calls made while these events were
        // handled.
        facade->clear();
        shell->pumpEvents();
        return facade->log;
    }
    Log frame(double advance) {
        facade->clear();
        // The clock moves before renderFrame, so the shell measures advance as this frame's time
        // since the previous one.
        now += advance;
        shell->renderFrame();
        return facade->log;
    }

    // Only differences between readings matter; the starting value just keeps every reading
    // positive.
    double now = 100.0;
    std::shared_ptr<RecordingFacade> facade;
    std::unique_ptr<Shell> shell;
};

TEST_F(ShellTest, LaunchReportsPixelSizeThenDrawsTheFirstFrameWithStepZero) {
    // The launch already drew one frame with step 0, before the game heard it was active.
    EXPECT_EQ(facade->log, (Log{"launch 200 300", "size 200 300", "update 0", "draw", "active"}));
    // Becoming active starts the clock afresh: the next frame steps 0 too.
    EXPECT_EQ(frame(0.016), (Log{"update 0", "draw"}));
    // The game advances in steps of 1/60 s: a long frame is cut to 0.1 s,
    // six steps; 0.05 s is three.
    EXPECT_EQ(frame(0.25), (Log{kStep, kStep, kStep, kStep, kStep, kStep, "draw"}));
    // The long frame used exactly 0.1 s in six steps, leaving nothing pending, so 0.05 s is
    // exactly three steps of 1/60 s.
    EXPECT_EQ(frame(0.05), (Log{kStep, kStep, kStep, "draw"}));
    // Four frames: the one drawn at launch plus the three made with frame().
    EXPECT_EQ(shell->framesDrawn(), 4);
}

TEST_F(ShellTest, TheWindowsScreenScaleReachesTheDevice) {
    // Whatever was reported before is replaced by this window's scale, at
    // launch and whenever the surface is set up again.
    auto windowScale = [this] {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(shell->window(), &ww, &wh);
        SDL_GL_GetDrawableSize(shell->window(), &dw, &dh);
        return float(dw) / float(ww);
    };
    // A different value is set first, so the density checked below must have been written by
    // start() for this window and is not one left over from earlier.
    Device::setScreenScale(3.0f);
    shell.reset();
    ShellOptions options;
    options.windowWidth = 200;
    options.windowHeight = 300;
    shell = std::make_unique<Shell>(options, [this] { return now; });
    ASSERT_TRUE(shell->start());
    // The density is 64 times the drawable-to-window ratio: 64 when the two sizes match, 128 when
    // the drawable is twice as wide.
    EXPECT_EQ(Device::getDensity(), 64.0f * windowScale());
    // Overwritten again so the check below shows that the frame after focus returns reports the
    // scale anew, since it sets up the surface again.
    Device::setScreenScale(3.0f);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    frame(0.016);
    EXPECT_EQ(Device::getDensity(), 64.0f * windowScale());
}

// The scale is drawable pixels divided by window coordinates, e.g. 960 / 640 = 1.5; when either
// side is 0, as in {0, 400} and {200, 0}, the result is 1 rather than 0 or a division by zero.
TEST(ShellScale, DrawablePixelsPerWindowCoordinate) {
    struct Case {
        int window, drawable;
        float scale;
    } cases[] = {{200, 200, 1.0f}, {200, 400, 2.0f}, {640, 960, 1.5f}, {0, 400, 1.0f}, {200, 0, 1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(Shell::screenScale(c.window, c.drawable), c.scale) << c.window << " " << c.drawable;
}

TEST_F(ShellTest, FocusLostAndGainedRestartsTheStepAndReportsTheSizeAgain) {
    frame(0.016);
    frame(0.016);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(pump(), (Log{"resign"}));
    EXPECT_FALSE(shell->isActive());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(pump(), (Log{"active"}));
    // Three seconds have passed, yet the step is 0 rather than the 0.1 s cap, because becoming
    // active restarts the clock; the size is reported again before that update.
    EXPECT_EQ(frame(3.0), (Log{"size 200 300", "update 0", "draw"}));
    // 0.02 s holds one step of 1/60 s, with about 0.0033 s left pending for the next frame.
    EXPECT_EQ(frame(0.02), (Log{kStep, "draw"}));
}

TEST_F(ShellTest, EverySizeChangeIsReportedWhateverItsShape) {
    frame(0.016);
    // A portrait game in a landscape or square window is told too: it draws
    // its picture between bars, never a stale one.
    SDL_SetWindowSize(shell->window(), 400, 300);
    // Each frame of exactly 1/60 s is one step; the size line comes first, so that step already
    // runs at the new size.
    EXPECT_EQ(frame(1.0 / 60.0), (Log{"size 400 300", kStep, "draw"}));
    EXPECT_EQ(shell->surfaceWidth(), 400);
    SDL_SetWindowSize(shell->window(), 300, 300);
    EXPECT_EQ(frame(1.0 / 60.0), (Log{"size 300 300", kStep, "draw"}));
    SDL_SetWindowSize(shell->window(), 250, 400);
    EXPECT_EQ(frame(1.0 / 60.0), (Log{"size 250 400", kStep, "draw"}));
    // The same size again reports nothing.
    EXPECT_EQ(frame(1.0 / 60.0), (Log{kStep, "draw"}));
}

TEST_F(ShellTest, ASizeChangeIsTakenBeforeTheTouchesThatFollowIt) {
    frame(0.016);
    // A touch before the resize, then the resize and a touch in the new
    // window, all in one pump: the second touch is converted with the new
    // size, so the game hears the size between the two.
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
    SDL_SetWindowSize(shell->window(), 400, 300);
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 350, 20);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 350, 20);
    // Everything is handled in one pump, in queue order: the resize lands between the two touches,
    // so the second touch is already measured against the 400-wide surface.
    EXPECT_EQ(pump(), (Log{"began 0 10 10", "ended 0 10 10", "size 400 300", "began 0 350 20", "ended 0 350 20"}));
    EXPECT_EQ(shell->surfaceWidth(), 400);
    // The frame finds the size already taken.
    EXPECT_EQ(frame(1.0 / 60.0), (Log{kStep, "draw"}));
    // While the game is inactive its next frame tells it instead.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_SetWindowSize(shell->window(), 300, 300);
    // While inactive, the resize is not reported during the pump.
    EXPECT_EQ(pump(), (Log{"resign"}));
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(pump(), (Log{"active"}));
    // The first frame after becoming active reports the pending size, and its step is 0 because
    // the clock restarts.
    EXPECT_EQ(frame(1.0 / 60.0), (Log{"size 300 300", "update 0", "draw"}));
}

TEST_F(ShellTest, TouchIdsGrowWithinAGestureAndRestartWhenAllAreLifted) {
    pushFinger(SDL_FINGERDOWN, 11, 0.5f, 0.25f);
    pushFinger(SDL_FINGERDOWN, 12, 0.1f, 0.1f);
    pushFinger(SDL_FINGERUP, 11, 0.5f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 13, 0.2f, 0.2f);
    // Finger 11 gets id 0 and finger 12 gets id 1; after 11 lifts, 13 gets 2 rather than reusing
    // 0, because ids keep growing while any finger is down. 0.1 and 0.2 on 200 x 300 give 20 30
    // and 40 60.
    EXPECT_EQ(pump(), (Log{"began 0 100 75", "began 1 20 30", "ended 0 100 150", "began 2 40 60"}));
    pushFinger(SDL_FINGERMOTION, 13, 0.25f, 0.5f);
    pushFinger(SDL_FINGERUP, 12, 0.1f, 0.1f);
    pushFinger(SDL_FINGERUP, 13, 0.2f, 0.2f);
    pushFinger(SDL_FINGERDOWN, 14, 0.5f, 0.5f);
    // Each end uses its own event's position, e.g. finger 13 ends at 0.2, 0.2, giving 40 60. Once
    // every finger is up, finger 14 starts again at id 0.
    EXPECT_EQ(pump(), (Log{"moved 2 50 150", "ended 1 20 30", "ended 2 40 60", "began 0 100 150"}));
}

TEST_F(ShellTest, MovesAndEndsOfUnseenTouchesAreDropped) {
    pushFinger(SDL_FINGERMOTION, 40, 0.5f, 0.5f);
    pushFinger(SDL_FINGERUP, 40, 0.5f, 0.5f);
    pushMouse(SDL_MOUSEMOTION, 0, 10, 10);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
    EXPECT_EQ(pump(), Log{});
    // The counter is still 0, so the dropped events took no id.
    EXPECT_EQ(shell->nextTouchId(), 0);
}

TEST_F(ShellTest, CancelAllTouchesForgetsThemSilently) {
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);
    pump();
    shell->cancelAllTouches();
    pushFinger(SDL_FINGERMOTION, 1, 0.4f, 0.4f);
    pushFinger(SDL_FINGERUP, 1, 0.4f, 0.4f);
    pushFinger(SDL_FINGERUP, 2, 0.4f, 0.4f);
    // Once cancelled, the fingers' later moves and ends produce nothing at all, not even a
    // "cancelled" call.
    EXPECT_EQ(pump(), Log{});
    pushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    // The cancel also reset the ids, so the next finger is 0 again.
    EXPECT_EQ(pump(), (Log{"began 0 100 150"}));
}

TEST_F(ShellTest, LeftMouseButtonIsOneMoreFinger) {
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 60);
    pushFinger(SDL_FINGERDOWN, 9, 0.5f, 0.5f);
    pushMouse(SDL_MOUSEMOTION, 0, 55, 66);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 57, 70);
    pushFinger(SDL_FINGERUP, 9, 0.5f, 0.5f);
    // The right button is ignored. The left button takes id 0 before finger 9 takes 1, and mouse
    // positions pass through as they are because window and drawable are the same size here.
    EXPECT_EQ(pump(), (Log{"began 0 50 60", "began 1 100 150", "moved 0 55 66", "ended 0 57 70", "ended 1 100 150"}));
    // With the mouse and finger both up, ids restart from 0.
    EXPECT_EQ(shell->nextTouchId(), 0);
}

TEST_F(ShellTest, FocusLossCancelsFingersThatAreDownBeforeResigning) {
    pushFinger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    pump();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Log heard = pump();
    ASSERT_EQ(heard.size(), 2u);
    // Only the prefix is compared; the position that follows it is not checked.
    EXPECT_EQ(heard[0].rfind("cancelled 0 ", 0), 0u) << heard[0];
    // Fingers are cancelled before the game hears resign, and none stay tracked.
    EXPECT_EQ(heard[1], "resign");
    EXPECT_EQ(shell->trackedTouchCount(), 0u);
}

TEST_F(ShellTest, KeysBecomeHardwareButtons) {
    pushKey(SDLK_ESCAPE);
    pushKey(SDLK_AC_BACK);
    pushKey(SDLK_MENU);
    pushKey(SDLK_APPLICATION);
    pushKey(SDLK_ESCAPE, true);  // auto-repeat is not a new press
    pushKey(SDLK_a);
    // Escape and AC_BACK both give back, Menu and Application both give menu; the auto-repeat and
    // the letter a give nothing.
    EXPECT_EQ(pump(), (Log{"back", "back", "menu", "menu"}));
    // A mouse's back button is the back button once per press; it is no
    // finger and moves no finger that is down.
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    pushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 10, 20);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 10, 20);
    pushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
    // The left press becomes finger 0; the X1 press gives a single back between that finger's
    // began and ended and does not move it.
    EXPECT_EQ(pump(), (Log{"began 0 10 20", "back", "ended 0 10 20"}));
}

TEST_F(ShellTest, MinimiseAndRestoreGoThroughBackgroundAndForeground) {
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(pump(), (Log{"resign", "background"}));
    EXPECT_FALSE(shell->isInForeground());
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(pump(), (Log{"foreground", "active"}));
    // Restoring behaves like regaining focus: the next frame reports the size again and steps 0
    // despite the one-second gap.
    EXPECT_EQ(frame(1.0), (Log{"size 200 300", "update 0", "draw"}));
}

TEST_F(ShellTest, ClosingTheWindowResignsThenGoesToBackgroundThenTerminates) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    facade->clear();
    // The log holds only these three calls, so no frame was drawn before the queued quit ended the
    // loop.
    EXPECT_EQ(shell->run(), 0);
    EXPECT_EQ(facade->log, (Log{"resign", "background", "terminate"}));
    // After run returns, no shell is registered as current.
    EXPECT_EQ(Shell::current(), nullptr);
}

TEST_F(ShellTest, TerminatingWhileInactiveDoesNotResignTwice) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    facade->clear();
    shell->finish();
    // The shell was already inactive, so it goes straight to background and terminate.
    EXPECT_EQ(facade->log, (Log{"background", "terminate"}));
}

TEST_F(ShellTest, FrameLimitEndsTheLoop) {
    ShellOptions options;
    options.frameLimit = 5;
    options.fixedStep = 0.02;
    shell.reset();
    facade->clear();
    shell = std::make_unique<Shell>(options, [this] { return now; });
    // run returns 0 on its own once the fifth frame is drawn.
    EXPECT_EQ(shell->run(), 0);
    Log updates = facade->only("update");
    // 0.02 s a frame is 0.06 s of game time after the first two frames:
    // three steps of 1/60 s, and 0.01 s waits for the next frame.
    EXPECT_EQ(updates, (Log{"update 0", "update 0", kStep, kStep, kStep}));
    // Ending at the frame limit still finishes with terminate.
    EXPECT_EQ(facade->log.back(), "terminate");
}

// Paints the top ten rows red over black.
class StripeFacade : public RecordingFacade {
public:
    // These fields are only set by a size report, so draw relies on the shell reporting the size
    // before the first draw.
    int width = 0, height = 0;
    void onPhysicalSizeChanged(float w, float h) override {
        width = int(w);
        height = int(h);
    }
    void draw() override {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so y = height - 10 covers the top ten rows of the
        // picture.
        glScissor(0, height - 10, width, 10);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};

TEST_F(ShellTest, TheScreenshotIsTheLastFrameTopRowFirst) {
    shell.reset();
    auto stripes = std::make_shared<StripeFacade>();
    LF::ApplicationFacade::activeFacade_ = stripes;
    ShellOptions options;
    options.windowWidth = 40;
    options.windowHeight = 60;
    options.frameLimit = 2;
    options.screenshotPath = lftest::makeTempDir("shot") + "/shot.png";
    shell = std::make_unique<Shell>(options, [this] { return now; });
    ASSERT_EQ(shell->run(), 0);
    std::string bytes = lftest::readFile(options.screenshotPath);
    apptest::DecodedPng png = apptest::readShellPng(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(png.width, 40);
    ASSERT_EQ(png.height, 60);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &png.rgba[size_t(y * 40 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Rows 0 to 9 of the PNG are red, so the file's first row is the top of the screen: the shell
    // turns GL's bottom-up rows the other way round.
    for (int y : {0, 9}) EXPECT_EQ(pixel(20, y), (std::vector<int>{255, 0, 0, 255})) << y;
    for (int y : {10, 59}) EXPECT_EQ(pixel(20, y), (std::vector<int>{0, 0, 0, 255})) << y;
}

class AnswerLog : public SystemPopupDelegate {
public:
    std::vector<std::string> heard;
    void onPopupAnswered(bool ok) override { heard.push_back(ok ? "ok" : "cancel"); }
    void onPopupTextEntered(LString* text) override { heard.push_back("text " + text->asUtf8()); }
};

TEST_F(ShellTest, TheKeyboardAnswersTheNewestAlertAndTheAnswerArrivesWithTheNextFrame) {
    AnswerLog answers;
    AlertPresenter* question = LAutorelease(new AlertPresenter);
    question->showOKCancelWithTitle(LString::createWithAscii("Buy?"), LString::createWithAscii("Really?"),
                                    LString::createWithAscii("Yes"), LString::createWithAscii("No"), &answers);
    AlertPresenter* name = LAutorelease(new AlertPresenter);
    // The text alert is shown second, making it the newest, so keyboard input reaches it before
    // the question.
    name->showTextInputWithTitle(LString::createWithAscii("Name"), LString::createWithAscii(""), &answers);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // "abé" followed by Backspace and "c" must give "abc", so Backspace removes the whole two-byte
    // é, not just its last byte.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "abé");
    SDL_PushEvent(&text);
    pushKey(SDLK_BACKSPACE);
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "c");
    SDL_PushEvent(&text);
    pushKey(SDLK_RETURN);  // the text alert goes
    pushKey(SDLK_ESCAPE);  // then the question is cancelled, not the game's back button
    // While alerts are open, keys and text reach the game as nothing.
    EXPECT_EQ(pump(), Log{});
    // Both alerts have closed during the pump, yet the answers wait.
    EXPECT_EQ(AlertPresenter::shownCount(), 0);
    EXPECT_EQ(answers.heard, std::vector<std::string>{});  // not before the frame
    // The frame delivers the answers in the order the alerts closed.
    EXPECT_EQ(frame(0.016), (Log{"update 0", "draw"}));
    EXPECT_EQ(answers.heard, (std::vector<std::string>{"text abc", "cancel"}));
    // Without alerts, Escape is the back button again.
    pushKey(SDLK_ESCAPE);
    EXPECT_EQ(pump(), (Log{"back"}));
}

TEST(ShellStep, ClampsTheClockDifference) {
    struct Case {
        double dt;
        float step;
    } cases[] = {{-1.0, 0.0f}, {0.0, 0.0f}, {0.016, 0.016f}, {0.0999, 0.0999f}, {0.1, 0.1f}, {0.25, 0.1f}, {30.0, 0.1f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Shell::clampStep(c.dt), c.step) << c.dt;
}

// Frame times of a display go in, steps of 1/60 s come out: whatever the
// display's rate, the game time after a second is one second.
TEST(ShellStep, FixedStepsFollowTheDisplayClock) {
    struct Case {
        double hz;
        int frames;
        int wantSteps;
    } cases[] = {{60.0, 60, 60}, {144.0, 144, 60}, {30.0, 30, 60}, {120.0, 1, 0}, {75.0, 75, 60}, {59.94, 600, 600}};
    for (const auto& c : cases) {
        LF::FixedStepper stepper;
        int steps = 0, most = 0;
        for (int i = 0; i < c.frames; ++i) {
            // Each display frame feeds 1/hz seconds, e.g. 1/144 s, and gets back how many whole
            // steps of 1/60 s fit into the time pending.
            int n = stepper.advance(1.0 / c.hz);
            steps += n;
            most = std::max(most, n);
        }
        // At 59.94 Hz, 600 frames are about 10.01 s, or about 600.6 steps: 600 are run and about
        // 0.6 of a step stays pending.
        EXPECT_EQ(steps, c.wantSteps) << c.hz << " Hz";
        // No single frame runs more steps than the display's frame can hold, rounded up, plus one.
        EXPECT_LE(most, int(std::ceil(60.0 / c.hz)) + 1) << c.hz << " Hz";
        // Whatever is left over is always less than one step.
        EXPECT_LT(stepper.pending(), LF::FixedStepper::kStep) << c.hz << " Hz";
    }
}

TEST(ShellStep, AStallRunsAFewStepsAndDropsTheRest) {
    LF::FixedStepper stepper;
    EXPECT_EQ(stepper.advance(0.01), 0);
    // A stall of seconds counts as 0.1 s: six steps, and 0.01 s still waits.
    EXPECT_EQ(stepper.advance(5.0), LF::FixedStepper::kMaxStepsPerFrame);
    EXPECT_NEAR(stepper.pending(), 0.01, 1e-6);
    // Nothing more of the stall is left to catch up with.
    EXPECT_EQ(stepper.advance(1.0 / 60.0), 1);
    EXPECT_EQ(stepper.advance(0.0), 0);
    // A negative difference adds nothing and runs no step.
    EXPECT_EQ(stepper.advance(-1.0), 0);
}

TEST(ShellOptionsTest, ReadsTheEnvironmentAndIgnoresMalformedValues) {
    struct Case {
        const char *frames, *step, *shot, *size;
        int wantFrames;
        double wantStep;
        const char* wantShot;
        int wantW, wantH;
    } cases[] = {
        {"10", "0.02", "/tmp/x.png", "320x480", 10, 0.02, "/tmp/x.png", 320, 480},
        {"-3", "abc", "", "320", -1, -1.0, "", 0, 0},
        {"12x", "-0.5", nullptr, "0x480", -1, -1.0, "", 0, 0},
        {nullptr, nullptr, nullptr, "99999x10", -1, -1.0, "", 0, 0},
        {"0", "0", nullptr, "64x96", 0, 0.0, "", 64, 96},
    };
    // A null value removes the variable, so the same loop also covers variables that are absent.
    auto set = [](const char* name, const char* v) {
        if (v)
            setenv(name, v, 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases) {
        set("LF_FRAMES", c.frames);
        set("LF_FIXED_STEP", c.step);
        set("LF_SCREENSHOT", c.shot);
        set("LF_WINDOW_SIZE", c.size);
        // A rejected value falls back to its default: -1 for frames and step, an empty path, and 0
        // for both sides of the size. "12x", "-3", "0x480" and "99999x10" are each refused, while
        // "0" is accepted for both frames and step.
        ShellOptions o = ShellOptions::fromEnvironment();
        EXPECT_EQ(o.frameLimit, c.wantFrames);
        EXPECT_DOUBLE_EQ(o.fixedStep, c.wantStep);
        EXPECT_EQ(o.screenshotPath, c.wantShot);
        EXPECT_EQ(o.windowWidth, c.wantW);
        EXPECT_EQ(o.windowHeight, c.wantH);
    }
    // Removed afterwards so later tests read no leftover settings.
    for (const char* n : {"LF_FRAMES", "LF_FIXED_STEP", "LF_SCREENSHOT", "LF_WINDOW_SIZE"}) unsetenv(n);
}

}  // namespace

// ---- scripted inputs and the game's exit request ----

TEST(ShellInputScript, ParsesEveryActionAndRefusesMalformedLinesWithTheirNumber) {
    std::vector<LF::Linux::ScriptedInput> out;
    std::string error;
    // Comment and blank lines are skipped. Lines may come in any frame order, and two lines of the
    // same frame keep their order: down before move at frame 3.
    ASSERT_TRUE(LF::Linux::parseInputScript("# comment\n\n5 tap 0.5 0.25\n2 back\n9 shot /tmp/a.png\n12 quit\n"
                                            "3 down 0 1\n3 move 1 0\n4 up 0.5 0.5\n10 size 1000 960\n",
                                            &out, &error))
        << error;
    // Sorted by frame, a tap split into down and, a frame later, up.
    std::vector<std::pair<int, int>> got;
    for (const auto& e : out) got.push_back({e.frame, int(e.kind)});
    using K = LF::Linux::ScriptedInput;
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, K::BACK}, {3, K::DOWN}, {3, K::MOVE}, {4, K::UP},
                                                     {5, K::DOWN}, {6, K::UP}, {9, K::SHOT}, {10, K::SIZE},
                                                     {12, K::QUIT}}));
    // After sorting, index 6 is the shot at frame 9, 7 is the size at frame 10, and 4 is the down
    // half of the tap at frame 5, with y 0.25.
    EXPECT_EQ(out[6].path, "/tmp/a.png");
    EXPECT_EQ(out[7].width, 1000);
    EXPECT_EQ(out[7].height, 960);
    EXPECT_FLOAT_EQ(out[4].y, 0.25f);

    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {"1 tap 0.5\n", "line 1: expected X Y"},
        {"1 tap 0.5 1.5\n", "line 1: expected X Y"},
        {"\n-1 back\n", "line 2: the frame must be a whole number"},
        {"x back\n", "line 1: the frame must be a whole number"},
        {"1 jump\n", "line 1: unknown action \"jump\""},
        {"1 back now\n", "line 1: \"back\" takes nothing"},
        {"1 shot\n", "line 1: expected one path"},
        {"1 size 640\n", "line 1: expected W H"},
        {"1 size 0 960\n", "line 1: expected W H"},
        {"1 size 640 960.5\n", "line 1: expected W H"},
        {"1 size 640 960 2\n", "line 1: expected W H"},
        {"1\n", "line 1: no action"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(LF::Linux::parseInputScript(c.text, &out, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " gave: " << error;
        // A refused script also leaves out empty, even though it still held the previous script's
        // result.
        EXPECT_TRUE(out.empty());
    }
}

// A 200 x 300 window at a fixed 60 Hz step, playing the given script.
static ShellOptions scriptedOptions(const std::string& script) {
    ShellOptions options;
    options.windowWidth = 200;
    options.windowHeight = 300;
    options.fixedStep = 1.0 / 60.0;
    // Fifty frames is only a cap: the scripts here end earlier, with a quit or a refusal.
    options.frameLimit = 50;
    options.inputScriptPath = lftest::makeTempDir("script") + "/inputs.txt";
    lftest::writeFile(options.inputScriptPath, script);
    return options;
}

TEST(ShellInputScript, InputsArriveBeforeTheirFrameInDrawablePixelsAndQuitEndsTheRun) {
    auto facade = std::make_shared<RecordingFacade>();
    LF::ApplicationFacade::activeFacade_ = facade;
    // No clock is passed, so this shell reads its own clock; the fixed step makes the frames
    // independent of real time.
    Shell shell(scriptedOptions("1 tap 0.5 0.25\n3 back\n4 quit\n"));
    EXPECT_EQ(shell.run(), 0);
    std::vector<std::string> inputs;
    for (const auto& l : facade->log)
        if (l == "draw" || l == "back" || l.rfind("began", 0) == 0 || l.rfind("ended", 0) == 0 ||
            l.rfind("size", 0) == 0)
            inputs.push_back(l);
    // The launch draws frame 1; the quit before frame 5 ends the run.
    EXPECT_EQ(inputs, (Log{"size 200 300", "draw", "began 0 100 75", "draw", "ended 0 100 75", "draw", "back", "draw"}));
    // The tap at 0.5, 0.25 becomes "began 0 100 75", and its up follows one frame later. The quit
    // stops the run after four draws, well before the limit of 50.
    EXPECT_EQ(shell.framesDrawn(), 4);
    LF::ApplicationFacade::activeFacade_.reset();
}

TEST(ShellInputScript, SizeStepsAreRefusedWithAReasonUnderTheOffscreenDriver) {
    // That driver's surface keeps its first size: a resized frame would be
    // drawn cut, so the run does not start at all.
    auto facade = std::make_shared<RecordingFacade>();
    LF::ApplicationFacade::activeFacade_ = facade;
    Shell shell(scriptedOptions("1 tap 0.5 0.25\n2 size 300 200\n"));
    testing::internal::CaptureStderr();
    // The script is refused inside run(): it returns 1, prints the reason on standard error, draws
    // nothing and never launches the game.
    const int status = shell.run();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("its size steps need a window system"), std::string::npos) << errors;
    EXPECT_EQ(shell.framesDrawn(), 0);
    EXPECT_TRUE(facade->only("launch").empty());
    LF::ApplicationFacade::activeFacade_.reset();
}

TEST(ShellExitRequest, TheGamesExitEndsTheRunLikeClosingTheWindow) {
    auto facade = std::make_shared<RecordingFacade>();
    LF::ApplicationFacade::activeFacade_ = facade;
    ShellOptions options;
    options.windowWidth = 200;
    options.windowHeight = 300;
    options.fixedStep = 1.0 / 60.0;
    options.frameLimit = 1000;
    Shell shell(options);
    ASSERT_TRUE(shell.start());
    shell.renderFrame();
    // The exit request is made between frames; run() picks it up and ends without starting another
    // frame.
    LNative::ApplicationFunctionality::exit();
    EXPECT_EQ(shell.run(), 0);
    // No further frame; resign, background and terminate, as on closing.
    EXPECT_EQ(shell.framesDrawn(), 2);
    // This takes the last three entries and needs at least three in the log, which launch and the
    // two frames supply.
    Log tail(facade->log.end() - 3, facade->log.end());
    EXPECT_EQ(tail, (Log{"resign", "background", "terminate"}));
    // A new shell starts without the old request.
    Shell again(options);
    ASSERT_TRUE(again.start());
    // The first shell's request does not survive once the new shell has started.
    EXPECT_FALSE(LNative::ApplicationFunctionality::isExitRequested());
    // finish() ends this started shell before the facade is removed.
    again.finish();
    LF::ApplicationFacade::activeFacade_.reset();
}
