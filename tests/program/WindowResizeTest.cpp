// The nibblo program in a real X window (a virtual X server, Xvfb) whose
// size changes while it runs, as a player resizes or maximises it: the
// input script resizes the window and the shell takes the new drawable
// size at once, before the inputs that follow. The offscreen driver
// cannot show this: its drawing surface keeps the size it was made with.
//
// Launched at 640 x 960 (2:3), the window becomes wider (1000 x 960),
// taller (600 x 1300) and 2:3 again, in the menu and in a game. Every
// frame shot after a change must show the launch picture whole, scaled to
// fit and centred, with black bars only outside it, and the top bar and
// the head-up display at its top; a tap on a menu card in the tall window
// must open that card, also in the frame the window changes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "gfx/image/PictureDecoder.h"
#include "support/TestDirs.h"

extern char** environ;

namespace {

// A virtual X server on a free display, ended with the test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const char* xvfb = "/usr/bin/Xvfb";
        if (access(xvfb, X_OK) != 0) {
            error_ = "Xvfb is not installed (bash .ci/install-deps installs it)";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            error_ = "no pipe";
            return;
        }
        // The server writes the display number it took to the pipe.
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1600x1600x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid_, xvfb, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(fds[0]);
            error_ = "Xvfb could not be started";
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Only a hang ends this wait.
        while (number.find('\n') == std::string::npos && poll(&p, 1, 60000) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, size_t(n));
        }
        close(fds[0]);
        if (number.empty() || number.find('\n') == std::string::npos) {
            error_ = "Xvfb named no display";
            return;
        }
        display_ = ":" + number.substr(0, number.find('\n'));
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // stride: stride pixels a row
    int stride = 0;
    Rgb at(int x, int y) const {
        const uint8_t* p = rgba.data() + (size_t(y) * size_t(stride) + size_t(x)) * 4;
        return Rgb{p[0], p[1], p[2]};
    }
};

bool readFrame(const std::string& path, Frame* out) {
    const std::string bytes = lftest::readFile(path);
    LImage::Picture picture;
    if (LImage::decodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          Texture2DPixelFormat::RGBA8888, picture) != LImage::LoadStatus::Ok)
        return false;
    out->width = picture.imageWidth;
    out->height = picture.imageHeight;
    out->stride = picture.width;
    out->rgba.assign(picture.pixels.get(), picture.pixels.get() + picture.dataSize);
    return true;
}

bool black(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// Where the 640 x 960 launch picture is drawn in a window of w x h pixels:
// scaled uniformly to fit, whole pixels, centred.
struct DrawnArea {
    int x, y, width, height;
    double scale;
};
DrawnArea drawnArea(int w, int h) {
    const double k = std::min(w / 640.0, h / 960.0);
    const int dw = int(std::lround(640 * k)), dh = int(std::lround(960 * k));
    return DrawnArea{(w - dw) / 2, (h - dh) / 2, dw, dh, k};
}

// Pixels of the bars (outside the drawn area) that are not black.
int litBarPixels(const Frame& f, const DrawnArea& a) {
    int lit = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const bool inside = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
            if (!inside && !black(f.at(x, y))) ++lit;
        }
    return lit;
}

// The share of the drawn area's outermost rows and columns that is drawn
// (not black): the picture reaches its four edges.
double drawnEdgeShare(const Frame& f, const DrawnArea& a) {
    int drawn = 0, all = 0;
    for (int x = a.x; x < a.x + a.width; ++x)
        for (int y : {a.y, a.y + a.height - 1}) {
            ++all;
            drawn += !black(f.at(x, y));
        }
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x : {a.x, a.x + a.width - 1}) {
            ++all;
            drawn += !black(f.at(x, y));
        }
    return all ? double(drawn) / all : 0;
}

// A rectangle of the logic screen: [left, right) x [top, bottom).
struct LogicRect {
    int left, top, right, bottom;
};
constexpr LogicRect kWholeScreen{0, 0, 640, 960};

// The share of logic points of the rectangle (every 8 units, at cell
// centres) whose colour in the shot matches the reference frame, drawn on
// the 640 x 960 launch window, within a tolerance that allows for the
// filtering of a scaled picture.
double matchingShare(const Frame& shot, const DrawnArea& a, const Frame& reference, LogicRect r = kWholeScreen) {
    int same = 0, all = 0;
    for (int ly = r.top + 4; ly < r.bottom; ly += 8)
        for (int lx = r.left + 4; lx < r.right; lx += 8) {
            const Rgb want = reference.at(lx, ly);
            const int px = a.x + int(std::floor((lx + 0.5) * a.scale));
            const int py = a.y + int(std::floor((ly + 0.5) * a.scale));
            const Rgb got = shot.at(std::min(px, shot.width - 1), std::min(py, shot.height - 1));
            ++all;
            if (std::abs(got.r - want.r) <= 48 && std::abs(got.g - want.g) <= 48 && std::abs(got.b - want.b) <= 48)
                ++same;
        }
    return all ? double(same) / all : 0;
}

}  // namespace

TEST(WindowResize, TheLaunchPictureStaysWholeBetweenBarsAndTakesTapsInEveryShape) {
    const VirtualDisplay x;
    ASSERT_TRUE(x.error().empty()) << x.error();
    const std::string home = lftest::makeTempDir("resize");

    struct Shot {
        int frame;
        const char* name;
        int w, h;        // the window when it is taken
        const char* ref;  // the 640 x 960 frame it must show, scaled
        LogicRect top;    // what must be at the picture's top
    };
    // The menu's top bar and buttons; the game's score plate (the walls at
    // the sides scroll and the tutorial's hand moves; the plate's coin
    // glints, hence the same tolerance as for the whole picture).
    constexpr LogicRect kTopBar{0, 0, 640, 120}, kHud{530, 15, 630, 75};
    // Frames at one game step each, resources loaded on the main thread
    // (the recorded session's test mode): the same frames in every run.
    // The menu takes input by frame 200; the tap at 290 starts box 1,
    // which is playing by frame 470.
    const std::vector<Shot> shots = {
        {240, "menu", 640, 960, "menu", kTopBar},
        {250, "menu_wide", 1000, 960, "menu", kTopBar},
        {261, "menu_tall", 600, 1300, "menu", kTopBar},
        {271, "menu_back", 640, 960, "menu", kTopBar},
        {480, "game_tall", 600, 1300, "game", kHud},
        {491, "game", 640, 960, "game", kHud},
        {501, "game_wide", 1000, 960, "game", kHud},
        {511, "game_back", 640, 960, "game", kHud},
    };
    std::string script =
        "250 size 1000 960\n"
        "260 size 600 1300\n"
        "270 size 640 960\n"
        // Box 1's card low on its face, at logic (320, 590): drawn at
        // (300, 200 + 590 x 0.9375) in the tall window, tapped in the very
        // frame the window becomes tall. Taken with the launch window's
        // mapping, or without the bar above, the point would be box 2's
        // card (locked: a popup, no game).
        "290 size 600 1300\n"
        "290 tap 0.5 0.5793\n"
        "490 size 640 960\n"
        "500 size 1000 960\n"
        "510 size 640 960\n";
    for (const Shot& s : shots) script += std::to_string(s.frame) + " shot " + home + "/" + s.name + ".png\n";
    lftest::writeFile(home + "/script.txt", script);

    const programtest::ProgramRun run = programtest::runNibblo(
        home, {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11",
               // The virtual server's GLX has no OpenGL ES contexts; EGL has.
               "SDL_VIDEO_X11_FORCE_EGL=1", "LF_WINDOW_SIZE=640x960", "LF_FIXED_STEP=0.0166666666666667",
               "LF_FRAMES=515", "LF_INPUT_SCRIPT=" + home + "/script.txt", "LF_TEST_RECORD=" + home + "/session.txt"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // Start-up, menu, loading, game: the tap in the tall window opened box 1.
    EXPECT_EQ(programtest::recordedScreens(home + "/session.txt"), (std::vector<std::string>{"0", "1", "3", "2"}));

    std::map<std::string, Frame> frames;
    for (const Shot& s : shots) ASSERT_TRUE(readFrame(home + "/" + s.name + ".png", &frames[s.name])) << s.name;
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const Frame& f = frames[s.name];
        ASSERT_EQ(f.width, s.w);
        ASSERT_EQ(f.height, s.h);
        const DrawnArea a = drawnArea(s.w, s.h);
        EXPECT_EQ(litBarPixels(f, a), 0);
        EXPECT_GT(drawnEdgeShare(f, a), 0.95);
        // The whole picture, and its top where the launch drew it.
        const Frame& ref = frames[s.ref];
        EXPECT_GT(matchingShare(f, a, ref), 0.85);
        EXPECT_GT(matchingShare(f, a, ref, s.top), 0.85);
    }
    // The checks tell pictures apart: the menu is not the game, and a
    // picture shifted by the bar's width is not the picture.
    EXPECT_LT(matchingShare(frames["menu"], drawnArea(640, 960), frames["game"]), 0.5);
    EXPECT_LT(matchingShare(frames["menu_wide"], DrawnArea{0, 0, 640, 960, 1.0}, frames["menu"], kTopBar), 0.5);
    EXPECT_LT(matchingShare(frames["game_tall"], DrawnArea{0, 0, 600, 900, 0.9375}, frames["game"], kHud), 0.5);
}
