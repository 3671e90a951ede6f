// The tour: the game's application run through the real platform shell,
// headless, as the program runs it (test mode record: resources load on the
// main thread, so the tour is the same frame by frame on any machine), by a
// scripted player who taps and drags through every screen. At every stop
// the screen is checked from the element tree (LayoutCheck.h: a button the
// screen offers covered or off the screen, a text outside its box) and,
// where a curtain shows, from the drawn frame (its awning's stripes and
// scallops, nothing of a closed curtain's picture) and the tree (its pull
// tab under the surface's centre, an open curtain's picture across the
// whole width); on the menu a locked card's price stands clear of its
// padlock, inside the card's window; on the game's screens
// the run's score is checked from the frame's pixels too (ContrastCheck.h:
// its digits stand out from what lies under them), and while the fever or
// new record banner darkens the field, the darkening reaches every edge of
// the surface (DarkeningCheck.h). From the frame drawn with and without
// some elements: no row text of a list view shows in its title's box, no
// menu card beside the menu's title, and the settings' version label
// stands clear under the cloud button. With LF_TOUR_DIR set
// the frame is written there as <stop>.png.
//
// One test per window size: 2:3 at 640 x 960 and 1536 x 2304, 9:16 at
// 720 x 1280, about 9:19.5 at 600 x 1300 and 3:4 at 1536 x 2048
// (scripts/tour.sh writes the pictures of all). On the game's screens and
// the menu the head-up display and the top bar must reach the surface's top
// corners at every shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ContrastCheck.h"
#include "DarkeningCheck.h"
#include "EndScreenRules.h"
#include "LayoutCheck.h"
#include "common_gl/art_support/AwningRows.h"
#include "lframework/helpers/Banners/BannerTestSupport.h"
#include "autotest/AutotestFacade.h"
#include "autotest/TestManager.h"
#include "classes/LTApplication.h"
#include "classes/RootView.h"
#include "classes/common/Factory.h"
#include "classes/common/LTPopup.h"
#include "classes/game/GameObjects/Bubble.h"
#include "classes/game/GameObjects/BubbleContent.h"
#include "classes/game/GameObjects/TutorialHand.h"
#include "classes/game/GameScene.h"
#include "classes/game/views/GameHud.h"
#include "classes/game/views/GameView.h"
#include "classes/game/views/PauseScreen.h"
#include "classes/game/views/ResultScreen.h"
#include "classes/game/views/ReviveScreen.h"
#include "classes/helpers/BoxManager.h"
#include "classes/helpers/GameInfo.h"
#include "classes/helpers/PurchaseManager.h"
#include "classes/helpers/ad/AdSystemManager.h"
#include "classes/helpers/ad/linux/HouseAdClient.h"
#include "classes/helpers/banners/MoreGamesBanner.h"
#include "classes/helpers/banners/PromoBanner.h"
#include "classes/menu/BoxViewElement.h"
#include "classes/menu/MenuView.h"
#include "classes/menu/SettingsView.h"
#include "core/ApplicationFacade.h"
#include "core/InputManager.h"
#include "shell/linux/PlatformInputManager.h"
#include "core/linux/PngWriter.h"
#include "shell/linux/Shell.h"
#include "gfx/GLFrame.h"
#include "gfx/ScreenSizeMgr.h"
#include "ios/LObject.h"
#include "net/linux/LocalStore.h"
#include "support/HangTimeout.h"
#include "support/TestDirs.h"
#include "res_gen/Resources.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"
#include "visual/primitives/LayoutBox.h"
#include "visual/primitives/RectangleElement.h"
#include "visual/primitives/TiledImage.h"
#include "visual/text/Text.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/ScrollableContainer.h"
#include "visual/widgets/LButton.h"

namespace {

struct Size {
    int width, height;
};

class Tour : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        lftest::setUpPrivateXdgDirs();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("LF_BUNDLE_DIR", LF_TOUR_BUNDLE_DIR, 1);
        setenv("LF_NETWORK", "down", 1);
        // A signed-in player, for the achievements and leaderboards.
        unsetenv("LF_GAME_SERVICE");
        setenv("LF_GAME_SERVICE_PLAYER", "tour", 1);
        setenv("LF_GAME_SERVICE_ONLINE", "0", 1);
        setenv("LF_CLOUD_STORE", "off", 1);
        setenv("LF_RANDOM_SEED", "20261215", 1);
        if (const char* dir = std::getenv("LF_TOUR_DIR")) shotDir = dir;
        size = GetParam();

        prepareApplicationFacade();
        LAutoReleasePool::instance()->clearPool(false);
        LF::InputManager::setPlatformFactory(&LF::Linux::PlatformInputManager::make);
        LF::Application::setFactory([]() -> LF::Application* { return new LTApplication; });
        auto manager = std::make_shared<LF::Autotest::TestManager>(LF::Autotest::TestManager::MODE_RECORD);
        LF::Autotest::startTestMode(manager);
    }

    // Starts the program (a launch of the application through the shell).
    void launch() {
        LF::Linux::ShellOptions options;
        options.windowWidth = size.width;
        options.windowHeight = size.height;
        // A little over 1/60 s, so that every frame makes one game step (the
        // game's accumulator of exact sixtieths drops one now and then).
        options.fixedStep = 0.0166666666666667;
        shell = std::make_unique<LF::Linux::Shell>(options);
        ASSERT_TRUE(shell->start());
    }
    // Ends it as closing the window does.
    void quit() {
        if (shell) shell->finish();
        shell.reset();
    }

    void TearDown() override {
        quit();
        AdSystemManager::waitForWorkers(lftest::kHangTimeoutMs);
        HouseAdClient::resetForTesting();
        unsetenv("LF_STORE_PRODUCTS");
        LStore::LocalStore::resetForTesting();
    }

    RootView* root() const { return RootView::current(); }
    LF::ApplicationFacade& facade() const { return *LF::ApplicationFacade::activeFacade_; }
    // Logic units to the surface's pixels (the same on both axes: the logic
    // screen is fitted into the surface).
    float scale() const { return ScreenSizeMgr::ASPECT_RATIO.x; }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) shell->renderFrame();
    }
    bool until(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // A wait for something the frames do not decide alone (a download from
    // the local banner server, a picture decoded on a worker, the store's
    // answer): frames run until it comes, the bound only ends a hang, so a
    // loaded machine's slow server or workers cannot fail the tour.
    bool untilOutside(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    bool settledOn(int viewId) const {
        return root()->activeViewId() == viewId && !root()->transitionInProgress();
    }
    Vector pixels(float logicX, float logicY) const {
        const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
        return Vector{(logicX + o.x) * scale(), (logicY + o.y) * scale()};
    }
    void tap(float logicX, float logicY) {
        const Vector p = pixels(logicX, logicY);
        facade().onTouchBegan(0, p.x, p.y);
        frame();
        facade().onTouchEnded(0, p.x, p.y);
        frame();
    }
    void tap(BaseElement* e) {
        ASSERT_NE(e, nullptr);
        const tour::Rect r = tour::rectOnScreen(e);
        tap((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    }
    void drag(float x, float y0, float y1, int steps = 20) {
        Vector p = pixels(x, y0);
        facade().onTouchBegan(0, p.x, p.y);
        frame();
        for (int i = 1; i <= steps; ++i) {
            p = pixels(x, y0 + (y1 - y0) * float(i) / float(steps));
            facade().onTouchMoved(0, p.x, p.y);
            frame();
        }
        facade().onTouchEnded(0, p.x, p.y);
        frame();
    }
    void back(int settle = 45) {
        facade().onHardwareBackButtonPressed();
        frame(settle);
    }

    // A stop of the tour: the screen as drawn now is checked and, when asked
    // for, written as a picture.
    void stop(const std::string& name) {
        frame();
        ++stops;
        const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
        const Vector full = ScreenSizeMgr::FULL_SCREEN;
        const tour::Rect screen{-o.x, -o.y, full.x - o.x, full.y - o.y};
        const std::vector<tour::LayoutFault> faults = tour::checkLayout(root(), screen);
        for (const tour::LayoutFault& f : faults) ADD_FAILURE() << name << ": " << f.what;
        // LF_TOUR_TREE=1: the tree of every screen with a fault; =<stop>: of that one.
        if (const char* tree = std::getenv("LF_TOUR_TREE"))
            if ((!faults.empty() && std::string(tree) == "1") || name == tree)
                std::printf("%s\n", tour::describeTree(root()).c_str());
        // LF_TOUR_SPOTS=<file>: the centres of the buttons the screen
        // offers, as fractions of the window, one "stop x y button" a line
        // (the input monkey's spots, tests/program/monkey/spots.txt).
        if (const char* spots = std::getenv("LF_TOUR_SPOTS"); spots && *spots)
            if (FILE* f = std::fopen(spots, "a")) {
                for (const tour::OfferedButton& b : tour::offeredButtons(root(), screen))
                    std::fprintf(f, "%s %.3f %.3f %s\n", name.c_str(), ((b.rect.x0 + b.rect.x1) / 2 + o.x) / full.x,
                                 ((b.rect.y0 + b.rect.y1) / 2 + o.y) / full.y, b.name.c_str());
                std::fclose(f);
            }
        std::vector<uint8_t> rgba;
        const int w = shell->surfaceWidth(), h = shell->surfaceHeight();
        ASSERT_TRUE(LF::GLFrame::readPixelsTopDown(w, h, rgba));
        if (!shotDir.empty()) {
            const std::string path =
                shotDir + "/" + name + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png";
            EXPECT_TRUE(LF::Linux::writePngFile(path, rgba.data(), w, h)) << path;
        }
        checkCurtains(name, rgba);
    }

    // ---- what elements add to the drawn frame ----

    // Where the elements show in the frame: the pixels inside the logic
    // rectangle that change by more than kInk in a colour channel when the
    // elements are not drawn (kInk: a dark text on a light face still at
    // about a twelfth of its opacity). Rows are surface pixels, top down.
    struct Ink {
        int pixels = 0;
        int firstRow = -1, lastRow = -1, firstX = -1;
    };
    // The pixels of [x0, x1) x [y0, y1) (surface pixels, clamped to the
    // surface) where two frames of the surface differ by more than kInk.
    Ink differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1,
                        int y1) {
        constexpr int kInk = 16;
        const int w = shell->surfaceWidth(), h = shell->surfaceHeight();
        Ink ink;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
                int d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[at + c]) - int(b[at + c])));
                if (d <= kInk) continue;
                if (ink.pixels++ == 0) ink.firstRow = y, ink.firstX = x;
                ink.lastRow = y;
            }
        return ink;
    }
    // The frame drawn with the given elements hidden (those shown now,
    // shown again afterwards; the frame buffer keeps the frame drawn
    // without them). False when it could not be read.
    bool frameWithout(const std::vector<BaseElement*>& elements, std::vector<uint8_t>& out) {
        std::vector<BaseElement*> hidden;
        for (BaseElement* e : elements)
            if (e && e->visible) {
                e->visible = false;
                hidden.push_back(e);
            }
        facade().draw();
        const bool read = LF::GLFrame::readPixelsTopDown(shell->surfaceWidth(), shell->surfaceHeight(), out);
        for (BaseElement* e : hidden) e->visible = true;
        return read;
    }
    Ink inkOf(const std::vector<BaseElement*>& elements, const tour::Rect& within) {
        std::vector<uint8_t> with, without;
        facade().draw();
        if (!LF::GLFrame::readPixelsTopDown(shell->surfaceWidth(), shell->surfaceHeight(), with)) return {};
        const bool read = frameWithout(elements, without);
        facade().draw();
        if (!read) return {};
        const Vector a = pixels(within.x0, within.y0), b = pixels(within.x1, within.y1);
        return differingPixels(with, without, int(std::floor(a.x)), int(std::floor(a.y)), int(std::ceil(b.x)),
                               int(std::ceil(b.y)));
    }
    // The elements of type T under the element (itself included).
    template <class T>
    static std::vector<BaseElement*> allOfType(BaseElement* e) {
        std::vector<BaseElement*> found;
        std::function<void(BaseElement*)> walk = [&](BaseElement* x) {
            if (!x) return;
            if (dynamic_cast<T*>(x)) found.push_back(x);
            for (int i = 0; x->children && i <= x->children->lastIndex(); ++i) walk(x->children->objectAtIndex(i));
        };
        walk(e);
        return found;
    }

    // A list view (achievements, leaderboards): no text of its rows shows
    // inside the title's box, whatever the list's scroll (the rows
    // scrolled up are not drawn from the title's lower edge up, and fade
    // out under it).
    void expectRowsClearOfTheTitle(const std::string& name, const char* viewName) {
        BaseElement* view = menu()->getChildWithName(LString::createWithAscii(viewName));
        ASSERT_NE(view, nullptr) << name;
        BaseElement* title = view->getChildWithName(LString::createWithAscii("title"));
        BaseElement* rows = view->getChildWithName(LString::createWithAscii("list"));
        ASSERT_TRUE(title && rows) << name << ": the view's title or list is missing";
        const std::vector<BaseElement*> texts = allOfType<Text>(rows);
        ASSERT_FALSE(texts.empty()) << name;
        const tour::Rect box = tour::rectOnScreen(title);
        const Ink ink = inkOf(texts, box);
        EXPECT_EQ(ink.pixels, 0) << name << ": " << ink.pixels << " pixels of the rows' texts show in the title's box ("
                                 << box.y0 << " to " << box.y1 << "), the first at pixel row " << ink.firstRow
                                 << ", column " << ink.firstX;
    }

    // The settings' version label stands clear under the cloud button: a
    // gap of at least kGap units between the lowest pixel the button draws
    // and the highest the label draws.
    void expectVersionClearOfTheCloudButton(const std::string& name) {
        constexpr float kGap = 10;
        SettingsView* settings = menu()->getSettings();
        ASSERT_NE(settings, nullptr) << name;
        BaseElement* label = settings->getVersionLabel();
        LButton* cloud = button<LButton>(settings, SettingsView::BUTTON_CLOUD);
        ASSERT_TRUE(label && cloud) << name << ": no version label or cloud button";
        const Ink text = inkOf({label}, tour::rectOnScreen(label));
        const Ink pill = inkOf({cloud}, tour::rectOnScreen(cloud));
        ASSERT_TRUE(text.pixels > 0 && pill.pixels > 0) << name << ": the label or the button draws nothing";
        const float gap = float(text.firstRow - pill.lastRow - 1) / scale();
        EXPECT_GE(gap, kGap) << name << ": the version label starts " << gap << " units under the cloud button";
    }

    // The menu's title: nothing of the list's cards shows beside or
    // behind it (drawn with and without the list, the band of the surface
    // from the title's top to its lower edge is the same): the cards
    // scrolling up are not drawn from its lower edge up, wherever a shape
    // of the surface leaves them.
    void expectNoCardBesideTheLogo(const std::string& name) {
        Image* logo = nullptr;
        for (int i = 0; menu()->children && i <= menu()->children->lastIndex() && !logo; ++i)
            if (auto* image = dynamic_cast<Image*>(menu()->getChild(i)); image && image->getQuadId() == IMG_MENU_MAIN_title)
                logo = image;
        ASSERT_NE(logo, nullptr) << name << ": no title on the menu";
        const tour::Rect title = tour::rectOnScreen(logo), screen = screenRect();
        const Ink ink = inkOf({list()}, tour::Rect{screen.x0, title.y0, screen.x1, title.y1});
        EXPECT_EQ(ink.pixels, 0) << name << ": " << ink.pixels << " pixels of the cards show beside the title (units "
                                 << title.y0 << " to " << title.y1 << "), the first at pixel row " << ink.firstRow
                                 << ", column " << ink.firstX;
    }

    // ---- the curtain's art, from the drawn frame ----

    // The elements of type T the screen draws, in drawing order: visible,
    // and in the view shown (a view showing a child view draws, and is
    // touched through, that view only).
    template <class T>
    std::vector<T*> drawnOfType() {
        std::vector<T*> found;
        std::function<void(BaseElement*)> walk = [&](BaseElement* e) {
            if (!e || !e->visible) return;
            if (auto* t = dynamic_cast<T*>(e)) found.push_back(t);
            if (auto* v = dynamic_cast<View*>(e); v && v->getActiveView())
                walk(v->getActiveView());
            else if (e->children)
                for (int i = 0; i <= e->children->lastIndex(); ++i) walk(e->children->objectAtIndex(i));
        };
        walk(root());
        return found;
    }
    // The curtains the screen draws.
    std::vector<PromoBanner*> drawnCurtains() { return drawnOfType<PromoBanner>(); }
    // The awning's fabric: the picture repeated along the curtain's bottom.
    static TiledImage* fabricOf(BaseElement* e) {
        if (!e || !e->visible) return nullptr;
        if (auto* t = dynamic_cast<TiledImage*>(e); t && t->quadToDraw == (IMG_COMMON_PROMO_edge & 0xFFFF)) return t;
        for (int i = 0; e->children && i <= e->children->lastIndex(); ++i)
            if (TiledImage* t = fabricOf(e->children->objectAtIndex(i))) return t;
        return nullptr;
    }
    // Every awning on the screen shows its stripes and scallops running on
    // evenly from one end to the other; a closed curtain shows nothing of
    // its picture (that drawing it without its picture changes no pixel
    // from the screen's top down to the awning's bottom).
    void checkCurtains(const std::string& name, const std::vector<uint8_t>& rgba) {
        const int w = shell->surfaceWidth(), h = shell->surfaceHeight();
        for (PromoBanner* curtain : drawnCurtains()) {
            TiledImage* fabric = fabricOf(curtain);
            if (!fabric || !fabric->parent) continue;
            const tour::Rect bar = tour::rectOnScreen(fabric->parent), cloth = tour::rectOnScreen(fabric);
            const Vector topLeft = pixels(bar.x0, cloth.y0), bottomRight = pixels(bar.x1, bar.y1);
            lfart::AwningPlace place{topLeft.x, bottomRight.x, topLeft.y,
                                     scale() * cloth.height() / fabric->height, {}};
            // What hangs from the ends (the pull tab) is drawn in front of it.
            std::function<void(BaseElement*)> inFront = [&](BaseElement* e) {
                for (int i = 0; e->children && i <= e->children->lastIndex(); ++i) {
                    BaseElement* c = e->children->objectAtIndex(i);
                    if (!c || !c->visible) continue;
                    const tour::Rect r = tour::rectOnScreen(c);
                    place.covered.emplace_back(pixels(r.x0, 0).x, pixels(r.x1, 0).x);
                    inFront(c);
                }
            };
            for (int i = 0; fabric->parent->children && i <= fabric->parent->children->lastIndex(); ++i)
                if (BaseElement* piece = fabric->parent->children->objectAtIndex(i); piece && piece != fabric)
                    inFront(piece);
            const lfart::AwningReading awning = lfart::readAwning(lfart::AwningFrame{rgba.data(), w, h}, place);
            for (const std::string& f : awning.faults) ADD_FAILURE() << name << ": the curtain's awning: " << f;
            // The pull tab hangs from the middle of the surface, at any width.
            if (HookButton* hook = curtain->getHook(); hook && hook->visible) {
                const tour::Rect tab = tour::rectOnScreen(hook), screen = screenRect();
                const float off = (tab.x0 + tab.x1) / 2 - (screen.x0 + screen.x1) / 2;
                EXPECT_LE(std::fabs(off), 2.0f) << name << ": the curtain's pull tab hangs " << off
                                                << " units right of the surface's centre";
            }
            if (!curtain->getShownView() || !curtain->getShownView()->visible) continue;
            if (!curtain->isHidden()) {
                expectPictureAcross(name, curtain->getShownView());
                continue;
            }
            const int lastRow = std::min(h, int(std::ceil(bottomRight.y)));
            if (lastRow <= 0) continue;
            std::vector<uint8_t> without;
            ASSERT_TRUE(frameWithout({curtain->getShownView()}, without));
            const Ink shown = differingPixels(rgba, without, 0, 0, w, lastRow);
            EXPECT_EQ(shown.pixels, 0) << name << ": " << shown.pixels
                                       << " pixels above the closed curtain's awning bottom (row " << lastRow
                                       << ") show its picture, the first at column " << shown.firstX << ", row "
                                       << shown.firstRow << " of " << w;
        }
    }

    // An open curtain's picture reaches both side edges of the surface (no
    // strip of the screen under it shows beside it).
    void expectPictureAcross(const std::string& name, BaseElement* view) {
        tour::Rect widest{0, 0, 0, 0};
        std::function<void(BaseElement*)> walk = [&](BaseElement* e) {
            if (!e || !e->visible) return;
            if (dynamic_cast<Image*>(e)) {
                const tour::Rect r = tour::rectOnScreen(e);
                if (r.width() > widest.width()) widest = r;
            }
            for (int i = 0; e->children && i <= e->children->lastIndex(); ++i) walk(e->children->objectAtIndex(i));
        };
        walk(view);
        const tour::Rect screen = screenRect();
        EXPECT_TRUE(widest.x0 <= screen.x0 + 1 && widest.x1 >= screen.x1 - 1)
            << name << ": the open curtain's picture spans " << widest.x0 << " to " << widest.x1
            << " of the surface's " << screen.x0 << " to " << screen.x1;
    }

    // A full-screen overlay draws over the whole surface: what it draws
    // (its pictures and filled rectangles) reaches all four edges, so no
    // strip of the screen under it shows undimmed.
    void expectCoversTheSurface(const std::string& name, BaseElement* overlay) {
        ASSERT_NE(overlay, nullptr) << name;
        tour::Rect drawn{1e9f, 1e9f, -1e9f, -1e9f};
        std::function<void(BaseElement*)> walk = [&](BaseElement* e) {
            if (!e || !e->visible) return;
            const auto* rect = dynamic_cast<RectangleElement*>(e);
            if (dynamic_cast<Image*>(e) || (rect && rect->rectColor.a > 0)) {
                const tour::Rect r = tour::rectOnScreen(e);
                drawn = tour::Rect{std::min(drawn.x0, r.x0), std::min(drawn.y0, r.y0), std::max(drawn.x1, r.x1),
                                   std::max(drawn.y1, r.y1)};
            }
            for (int i = 0; e->children && i <= e->children->lastIndex(); ++i) walk(e->children->objectAtIndex(i));
        };
        walk(overlay);
        const tour::Rect screen = screenRect();
        EXPECT_TRUE(drawn.x0 <= screen.x0 + 1 && drawn.y0 <= screen.y0 + 1 && drawn.x1 >= screen.x1 - 1 &&
                    drawn.y1 >= screen.y1 - 1)
            << name << ": the overlay draws over " << drawn.x0 << ", " << drawn.y0 << " to " << drawn.x1 << ", "
            << drawn.y1 << " of the surface's " << screen.x0 << ", " << screen.y0 << " to " << screen.x1 << ", "
            << screen.y1;
    }

    // While the fever (or new record) banner's darkening shows, it darkens
    // the whole surface to its edges, at every shape (DarkeningCheck.h):
    // the frame is drawn again with the darkening alone and without it,
    // each time without the rest of the banner and what is drawn over it
    // (the bubbles, the head-up display), so that only the darkening
    // differs between the two.
    void checkDarkensTheWholeSurface(const std::string& name) {
        GameScene* scene = game() ? game()->getScene() : nullptr;
        FlashAnimation* banner = scene ? scene->getFeverBanner() : nullptr;
        ASSERT_NE(banner, nullptr) << name;
        BaseElement* dark = banner->getChildWithName(FX_FEVER_TIME_sfx_dark);
        ASSERT_NE(dark, nullptr) << name;
        ASSERT_TRUE(banner->visible && dark->visible && dark->color.a > 0.99f)
            << name << ": the banner's darkening does not show at full strength";
        std::vector<BaseElement*> others;
        for (int i = 0; banner->children && i <= banner->children->lastIndex(); ++i)
            if (BaseElement* c = banner->getChild(i); c != dark) others.push_back(c);
        for (BaseElement* e = banner; e->parent; e = e->parent) {
            BaseElement* p = e->parent;
            const int at = p->children ? p->children->indexOfObject(e) : -1;
            for (int i = at + 1; at >= 0 && i <= p->children->lastIndex(); ++i) others.push_back(p->getChild(i));
        }
        const int w = shell->surfaceWidth(), h = shell->surfaceHeight();
        tour::Frame with{w, h, {}}, without{w, h, {}};
        const bool readWith = frameWithout(others, with.rgba);
        others.push_back(dark);
        const bool readWithout = frameWithout(others, without.rgba);
        ASSERT_TRUE(readWith && readWithout) << name;
        const tour::Darkening d = tour::measureDarkening(with, without);
        ASSERT_NE(d.brightest(), nullptr) << name << ": no edge of the surface to measure";
        std::printf("%s %dx%d: the light the darkening lets through: %s (%.2f allowed)\n", name.c_str(), w, h,
                    d.summary().c_str(), double(d.limit()));
        EXPECT_LT(d.centre, 0.6f) << name << ": the darkening hardly darkens the surface's centre";
        for (const std::string& f : d.faults())
            ADD_FAILURE() << name << ": the darkening stops short of the surface's edge: " << f;
    }

    // The run's score reads on whatever lies behind it (the box's walls and
    // sky, bubbles rising past): the face of its digits differs from what
    // is drawn under it by a luminance contrast ratio of at least 3 (the
    // least for large text on a screen) at nine in ten of its pixels.
    void checkScoreStandsOut(const std::string& name) {
        GameHud* hud = game() ? game()->getHud() : nullptr;
        ASSERT_NE(hud, nullptr) << name;
        BaseElement* label = hud->getScoreLabel();
        ASSERT_NE(label, nullptr) << name;
        BaseElement* text = label->getChildWithName(LString::createWithAscii("text"));
        const tour::Rect r = tour::rectOnScreen(text ? text : label);
        const Vector a = pixels(r.x0, r.y0), b = pixels(r.x1, r.y1);
        tour::TextContrast c;
        ASSERT_TRUE(tour::measureTextContrast(
            label, [&] { facade().draw(); }, shell->surfaceWidth(), shell->surfaceHeight(),
            tour::Rect{a.x, a.y, b.x, b.y}, c))
            << name;
        // A digit's face is some tens of pixels high at the smaller size.
        EXPECT_GE(c.facePixels, 50) << name << ": the score shows no light digits";
        EXPECT_GE(c.low, 3.0f) << name << ": the score's digits hardly stand out from what lies under them "
                               << "(contrast ratio " << c.low << " at one in ten of " << c.facePixels
                               << " face pixels, median " << c.median << ")";
    }

    // The elements pinned to the surface's top corners reach them at every
    // shape of the surface: each one's top lies within kTopBand of the
    // surface's top edge, and its outer side within kSideBand of the
    // surface's left or right edge. (The bars of extra room above the logic
    // screen on a tall surface, or beside it on a wide one, lie between
    // them and the logic screen.)
    enum Side { LEFT_SIDE, RIGHT_SIDE, NO_SIDE };
    struct Pinned {
        const char* what;
        BaseElement* element;
        Side side;  // the side it touches too, if any
    };
    void expectAtTheTopCorners(const std::string& name, const std::vector<Pinned>& pinned) {
        // At 2:3 the lowest of them starts 64 units under the top edge, the
        // coins (centred on their place) up to 67 units in from the left
        // edge, the others touch their side; a touch area larger than its
        // picture may reach a little past the edge.
        constexpr float kTopBand = 80, kSideBand = 72, kPast = 16;
        const tour::Rect screen = screenRect();
        for (const Pinned& p : pinned) {
            ASSERT_NE(p.element, nullptr) << name << ": no " << p.what;
            const tour::Rect r = tour::rectOnScreen(p.element);
            const float top = r.y0 - screen.y0;
            EXPECT_TRUE(top >= -kPast && top <= kTopBand)
                << name << ": " << p.what << " lies " << top << " units under the surface's top edge";
            if (p.side == NO_SIDE) continue;
            const float side = p.side == RIGHT_SIDE ? screen.x1 - r.x1 : r.x0 - screen.x0;
            EXPECT_TRUE(side >= -kPast && side <= kSideBand)
                << name << ": " << p.what << " lies " << side << " units in from the surface's "
                << (p.side == RIGHT_SIDE ? "right" : "left") << " edge";
        }
    }
    // The menu's top bar: the coins at its left end, the three buttons in a
    // row at its right end.
    void expectTopBarAtTheTop(const std::string& name) {
        BaseElement* coins = nullptr;
        for (int i = 0; menu()->children && i <= menu()->children->lastIndex() && !coins; ++i)
            if (BaseElement* c = menu()->getChild(i); c && c->name && c->name->asUtf8() == "coins") coins = c;
        expectAtTheTopCorners(
            name, {{"the coins", coins, LEFT_SIDE},
                   {"the achievements button", button<LButton>(menu(), MenuView::BUTTON_ACHIEVEMENTS, true), NO_SIDE},
                   {"the leaderboards button", button<LButton>(menu(), MenuView::BUTTON_LEADERBOARDS, true), NO_SIDE},
                   {"the settings button", button<LButton>(menu(), MenuView::BUTTON_SETTINGS, true), RIGHT_SIDE}});
    }
    // A locked card's price row stands clear of its padlock, inside the
    // card's window (the card's picture less its frame: 18 of its 300
    // units high at the top and 28 at the bottom).
    void expectPricesClearOfPadlocks(const std::string& name) {
        for (BoxId id : {BOX_ID_FIRST, BOX_ID_SECOND, BOX_ID_THIRD}) {
            BoxViewElement* card = menu()->getBoxElement(id);
            if (!card || !card->getPadlock() || !card->getPadlock()->visible || !card->getCoinsLabel()) continue;
            Image* body = nullptr;
            Image* picture = nullptr;
            std::function<void(BaseElement*)> find = [&](BaseElement* e) {
                if (auto* image = dynamic_cast<Image*>(e)) {
                    const int q = image->getQuadId();
                    if (q == IMG_MENU_LEVELS_padlock) body = image;
                    if (q == IMG_MENU_LEVELS_box_1 || q == IMG_MENU_LEVELS_box_2 || q == IMG_MENU_LEVELS_box_3)
                        picture = image;
                }
                for (int i = 0; e->children && i <= e->children->lastIndex(); ++i)
                    find(e->children->objectAtIndex(i));
            };
            find(card);
            ASSERT_TRUE(body && picture) << name << ": card " << id << " without its padlock's body or picture";
            const tour::Rect price = tour::rectOnScreen(card->getCoinsLabel()), lock = tour::rectOnScreen(body),
                             frame = tour::rectOnScreen(picture);
            const tour::Rect over = price.intersect(lock);
            EXPECT_TRUE(over.width() <= 1 || over.height() <= 1)
                << name << ": card " << id << "'s price at y " << price.y0 << "-" << price.y1
                << " lies across its padlock at y " << lock.y0 << "-" << lock.y1;
            const float windowBottom = frame.y0 + frame.height() * 272 / 300;
            EXPECT_LE(price.y1, windowBottom + 1)
                << name << ": card " << id << "'s price ends at " << price.y1 << ", under its window (" << windowBottom
                << ")";
        }
    }

    // The head-up display: the pause button at the left (hidden during the
    // tutorial), the score's plate at the right.
    void expectHudAtTheTop(const std::string& name, bool withPause = true) {
        GameHud* hud = game() ? game()->getHud() : nullptr;
        ASSERT_NE(hud, nullptr) << name;
        std::vector<Pinned> pinned{{"the score", hud->getPlate(), RIGHT_SIDE}};
        if (withPause) pinned.push_back({"the pause button", hud->getPauseButton(), LEFT_SIDE});
        expectAtTheTopCorners(name, pinned);
    }

    // Faults of a screen's own rules (EndScreenRules.h), each a failure.
    void expectNone(const std::string& stopName, const std::vector<std::string>& faults) {
        for (const std::string& f : faults) ADD_FAILURE() << stopName << ": " << f;
    }

    // The popup drawn last (the one on top), or null.
    Popup* topPopup() {
        const std::vector<Popup*> popups = drawnOfType<Popup>();
        return popups.empty() ? nullptr : popups.back();
    }
    // Taps the button of that id on the popup on top and lets it close.
    void answerPopup(int id) {
        ASSERT_TRUE(popupOpen());
        Popup* p = topPopup();
        LButton* b = button<LButton>(p, id);
        ASSERT_NE(b, nullptr) << "no button " << id << " on the popup";
        tap(b);
        frame(45);
    }
    // Frames until a popup is on top and open (its show animation over).
    bool popupOpen() {
        return until([&] { return topPopup() && !topPopup()->isBlocked(); }, 300);
    }

    MenuView* menu() const { return root()->getMenuView(); }
    GameView* game() const { return root()->getGameView(); }
    // The visible button of that id under the element, searched from the
    // one drawn last; direct children only when asked (the menu's top bar:
    // the curtain and the hidden settings have buttons of the same ids).
    template <class T>
    T* button(BaseElement* in, int id, bool directOnly = false) {
        if (!in || !in->visible || !in->children) return nullptr;
        for (int i = in->children->lastIndex(); i >= 0; --i) {
            BaseElement* c = in->children->objectAtIndex(i);
            // The curtain's buttons share their ids with the screens'.
            if (!c || !c->visible || dynamic_cast<PromoBanner*>(c)) continue;
            if (auto* b = dynamic_cast<T*>(c); b && b->buttonID == id) return b;
            if (directOnly) continue;
            if (T* found = button<T>(c, id)) return found;
        }
        return nullptr;
    }

    // A bubble on the field holding (or not holding) the character.
    Bubble* bubble(bool withCharacter) {
        GameScene* scene = game()->getScene();
        WYVBaseElement* layer = scene ? scene->getBubbleLayer() : nullptr;
        if (!layer || !layer->children) return nullptr;
        for (int i = 0; i <= layer->children->lastIndex(); ++i) {
            auto* b = dynamic_cast<Bubble*>(layer->getChild(i));
            if (!b) continue;
            const float y = b->drawY + b->height / 2;
            if ((b->getContent() == scene->getCharacter()) == withCharacter && y > 200 && y < 850) return b;
        }
        return nullptr;
    }
    // Credits the run with at least the given score through the scene's
    // candy rule (as if the character had eaten that much).
    void credit(int score) {
        Candy* candy = Candy::createWithType(CANDY_KIND_0);
        ASSERT_NE(candy, nullptr);
        while (game()->getScene()->getLevelScore() < score) game()->getScene()->onCandyCollected(candy);
    }
    // Taps the bubble the tutorial's hand points at until the tutorial is
    // over (the hand stands at the bubble's place on the scene, which lies
    // at minus the screen offset).
    bool finishTutorial() {
        GameScene* scene = game()->getScene();
        for (int i = 0; i < 60 * 60 && scene->isTutorialActive(); ++i) {
            std::vector<TutorialHand*> hands = drawnOfType<TutorialHand>();
            if (i % 30 == 0 && !hands.empty()) {
                const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
                tap(hands.front()->x - o.x, hands.front()->y - o.y);
            } else {
                frame();
            }
        }
        return !scene->isTutorialActive();
    }
    // Plays the run: pops other bubbles for the given seconds (scoring
    // what falls onto the character), then the character's bubble until
    // the run is lost.
    bool playAndLose(int seconds) {
        int frames = 0;
        for (int i = 0; i < 60 * 150 && !game()->getActiveView(); ++i) {
            if (game()->getPauseScreen()->isShown()) {
                back(1);
                continue;
            }
            const bool late = frames > seconds * 60;
            Bubble* target = bubble(late);
            if (target && (late || i % 25 == 0)) {
                tap(target);
                frames += 2;
            } else {
                frame();
                ++frames;
            }
        }
        return game()->getActiveView() != nullptr;
    }
    bool startBox(BoxId id) {
        tap(menu()->getBoxElement(id));
        return until([&] { return settledOn(RootView::VIEW_GAME); });
    }
    bool toMenuFromGame() {
        back();
        if (!game()->getPauseScreen()->isShown()) back();
        if (LButton* home = button<LButton>(game()->getPauseScreen(), PauseScreen::MENU)) tap(home);
        return until([&] { return settledOn(RootView::VIEW_MENU); });
    }
    bool resultShown() {
        return until([&] { return game()->getActiveView() && game()->getActiveView() == game()->getResultScreen(); },
                     60 * 40);
    }

    // ---- the menu's list of cards ----
    ScrollableContainer* list() const { return menu()->getScroller(); }
    tour::Rect screenRect() const {
        const Vector o = ScreenSizeMgr::SCREEN_OFFSET;
        const Vector full = ScreenSizeMgr::FULL_SCREEN;
        return tour::Rect{-o.x, -o.y, full.x - o.x, full.y - o.y};
    }
    // Frames until the list has stopped: no finger on it, no snap nor glide
    // under way, no touch waiting for a card, and the same place for a
    // while.
    bool listRests() {
        float last = NAN;
        int still = 0;
        return until(
            [&] {
                ScrollableContainer* s = list();
                const float y = s->getScroll().y;
                const bool idle = s->getDragState() == ScrollableContainer::DRAG_IDLE && !s->isSnapping() &&
                                  s->getVelocity().y == 0 && !s->isTouchDownPending() &&
                                  s->getPendingTouchUps().empty();
                still = idle && y == last ? still + 1 : 0;
                last = y;
                return still >= 10;
            },
            60 * 20);
    }
    // The last card of the column (the one drawn lowest).
    BaseElement* lastCard() const {
        VBox* column = menu()->getBoxColumn();
        for (int i = column->children->lastIndex(); i >= 0; --i)
            if (BaseElement* c = column->getChild(i); c && c->visible && !c->markedForRemoval) return c;
        return nullptr;
    }
    // Once the list has come to rest: at the end of its range, with the
    // last card wholly inside the part of the list on the screen.
    void expectListRestsAtItsEnd(const std::string& when) {
        ASSERT_TRUE(listRests()) << when << ": the list never came to rest";
        frame();
        ScrollableContainer* s = list();
        EXPECT_FLOAT_EQ(s->getScroll().y, s->getMaxScroll().y) << when << ": the list rests short of its end";
        const tour::Rect shown = tour::rectOnScreen(s).intersect(screenRect());
        BaseElement* last = lastCard();
        ASSERT_NE(last, nullptr);
        const tour::Rect card = tour::rectOnScreen(last);
        EXPECT_TRUE(card.x0 >= shown.x0 - 1 && card.x1 <= shown.x1 + 1 && card.y0 >= shown.y0 - 1 &&
                    card.y1 <= shown.y1 + 1)
            << when << ": the last card at (" << card.x0 << ", " << card.y0 << ")-(" << card.x1 << ", " << card.y1
            << ") is not wholly in the list's visible part (" << shown.x0 << ", " << shown.y0 << ")-(" << shown.x1
            << ", " << shown.y1 << ")";
    }
    // With the list at its top: a finger lifts the first card across the
    // list's top edge and holds it there. Where the list meets the header
    // above it, the cards must fade out, not end along a hard line: in the
    // columns of the card that nothing drawn later covers, the card's share
    // of the picture (the change from the frame drawn without the list)
    // may not jump from one pixel row to the next by more than a quarter
    // of its share just inside the list.
    void expectCardsFadeAtTheListTop() {
        ASSERT_FLOAT_EQ(list()->getScroll().y, 0);
        const int w = shell->surfaceWidth(), h = shell->surfaceHeight();
        frame();
        std::vector<uint8_t> before, after;
        const tour::Rect view = tour::rectOnScreen(list());
        BoxViewElement* card = menu()->getBoxElement(BOX_ID_FIRST);
        // The card's top 150 units above the list's top edge: its middle
        // lies across the edge.
        const float lift = tour::rectOnScreen(card).y0 - (view.y0 - 150);
        const float x = (view.x0 + view.x1) / 2, y0 = view.y1 - 100;
        Vector p = pixels(x, y0);
        facade().onTouchBegan(0, p.x, p.y);
        frame();
        for (int i = 1; i <= 10; ++i) {
            p = pixels(x, y0 - lift * float(i) / 10);
            facade().onTouchMoved(0, p.x, p.y);
            frame();
        }
        frame(2);
        stop("menu_lifted");
        expectNoCardBesideTheLogo("menu_lifted");
        ASSERT_TRUE(LF::GLFrame::readPixelsTopDown(w, h, after));
        // The same frame without the list (the first card rests right at
        // the list's top edge: a frame before the lift would hold it there).
        const bool withoutRead = frameWithout({list()}, before);
        facade().draw();
        ASSERT_TRUE(withoutRead);
        const tour::Rect c = tour::rectOnScreen(card);
        facade().onTouchEnded(0, p.x, p.y);
        frame();
        ASSERT_LT(c.y0, view.y0 - 120) << "the card was not lifted across the list's top edge";

        // Rows from well above the list's top edge to a little inside it.
        const float top = view.y0 - 120, bottom = view.y0 + 8;
        const int row0 = int(std::floor(pixels(0, top).y)), row1 = int(std::ceil(pixels(0, bottom).y));
        std::vector<int> columns;
        const std::vector<tour::Rect> over = tour::drawnOver(root(), list());
        for (int px = std::max(0, int(std::ceil(pixels(c.x0, 0).x)) + 2);
             px < std::min(w, int(std::floor(pixels(c.x1, 0).x)) - 2); ++px) {
            const float lx = px / scale() - ScreenSizeMgr::SCREEN_OFFSET.x;
            bool covered = false;
            for (const tour::Rect& r : over)
                covered = covered || (lx >= r.x0 - 1 && lx <= r.x1 + 1 && r.y1 > top && r.y0 < bottom);
            if (!covered) columns.push_back(px);
        }
        ASSERT_GT(columns.size(), 20u) << "no column of the card is left uncovered";
        auto share = [&](int row) {
            double sum = 0;
            for (int px : columns)
                for (int k = 0; k < 3; ++k) {
                    const size_t i = (size_t(row) * size_t(w) + size_t(px)) * 4 + size_t(k);
                    sum += std::abs(int(after[i]) - int(before[i]));
                }
            return sum / (3.0 * double(columns.size()));
        };
        const int edge = int(std::round(pixels(0, view.y0).y));
        double inside = 0;
        for (int row = edge + 2; row < row1; ++row) inside += share(row) / double(row1 - edge - 2);
        ASSERT_GT(inside, 20.0) << "the card does not show inside the list";
        double jump = 0;
        int at = row0;
        for (int row = row0; row + 1 < std::min(row1, h); ++row) {
            const double d = std::fabs(share(row + 1) - share(row));
            if (d > jump) {
                jump = d;
                at = row;
            }
        }
        EXPECT_LT(jump, inside / 4) << "the cards end along a hard line at pixel row " << at
                                    << " by the list's top edge (row " << edge << "): a jump of " << jump
                                    << " against " << inside << " inside the list";
    }

    std::unique_ptr<LF::Linux::Shell> shell;
    std::string shotDir;
    Size size{};
    int stops = 0;
};

TEST_P(Tour, EveryScreenOffersItsButtonsUncoveredOnTheScreenAndKeepsItsTextsInTheirBoxes) {
    // Start-up, then the menu of a new player: box 1 open, boxes 2 and 3
    // locked, no coins.
    ASSERT_NO_FATAL_FAILURE(launch());
    stop("startup");
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_MENU); }));
    frame(90);
    stop("menu");
    expectTopBarAtTheTop("menu");
    expectNoCardBesideTheLogo("menu");
    expectPricesClearOfPadlocks("menu");
    const tour::Rect firstCardAtTop = tour::rectOnScreen(menu()->getBoxElement(BOX_ID_FIRST));

    // A locked box with too few coins offline: the store's error popup.
    tap(menu()->getBoxElement(BOX_ID_SECOND));
    frame(45);
    ASSERT_TRUE(popupOpen());
    stop("popup_no_network");
    answerPopup(0);
    ASSERT_EQ(topPopup(), nullptr);
    // Settings, then the exit question of the back button.
    tap(button<LButton>(menu(), MenuView::BUTTON_SETTINGS, true));
    frame(30);
    ASSERT_TRUE(menu()->getSettings()->isEnabled());
    stop("settings");
    expectVersionClearOfTheCloudButton("settings");
    tap(button<LButton>(menu()->getSettings(), SettingsView::BUTTON_CLOSE));
    frame(30);
    ASSERT_FALSE(menu()->getSettings()->isEnabled());
    back();
    ASSERT_TRUE(popupOpen());
    stop("popup_exit");
    answerPopup(MenuView::BUTTON_STAY);

    // Enough coins: the popup offers the unlock.
    GameInfo::addTotalCoins(5000);
    menu()->refreshData();
    frame(10);
    stop("menu_coins");
    tap(menu()->getBoxElement(BOX_ID_SECOND));
    frame(45);
    ASSERT_TRUE(popupOpen());
    stop("popup_unlock");
    answerPopup(MenuView::BUTTON_OK);
    frame(90);
    stop("menu_unlocked");
    // The cloud question.
    if (LTPopup* cloud = Factory::createCloudNotificationPopup()) menu()->addChild(cloud);
    frame(45);
    ASSERT_TRUE(popupOpen());
    stop("popup_cloud");
    answerPopup(0);

    // The column scrolled by a drag: the first card fades out under the
    // title.
    drag(320, 800, 330);
    frame(60);
    stop("menu_scrolled");
    expectNoCardBesideTheLogo("menu_scrolled");
    drag(320, 370, 900);
    frame(60);

    // The list as an impatient player handles it: flicked hard to its end,
    // dragged on past the end, a card tapped while the list still moves,
    // dragged back past its top. It comes to rest at its end with the last
    // card wholly in view, and at its top as it first was; lifted across
    // its top edge, the cards fade out under the title.
    // (The list follows a move of a finger by at most 0.7 of the density:
    // a fast flick takes it less far than the finger goes.)
    for (int i = 0; i < 3; ++i) drag(320, 850, 350, 6);
    ASSERT_NO_FATAL_FAILURE(expectListRestsAtItsEnd("flicked to the end"));
    stop("menu_end");
    expectNoCardBesideTheLogo("menu_end");
    drag(320, 900, 320);
    ASSERT_NO_FATAL_FAILURE(expectListRestsAtItsEnd("dragged past the end"));
    // (Down by 300 units, or by half the list's range where a tall screen
    // leaves it a short one.)
    drag(320, 400, 400 + std::min(300.0f, list()->getMaxScroll().y / 2), 8);
    ASSERT_TRUE(list()->isSnapping() || list()->getVelocity().y != 0) << "the list does not move on its own";
    tap(menu()->getBoxElement(BOX_ID_THIRD));
    if (until([&] { return topPopup() != nullptr; }, 30)) answerPopup(MenuView::BUTTON_CLOSE);
    ASSERT_TRUE(listRests());
    {
        ScrollableContainer* s = list();
        bool onPoint = false;
        for (int i = 0; i < s->getTotalScrollPoints(); ++i)
            onPoint = onPoint || s->getScrollPoint(i).y == -s->getScroll().y;
        EXPECT_TRUE(onPoint && s->getScroll().y >= 0 && s->getScroll().y <= s->getMaxScroll().y)
            << "the list was left at " << s->getScroll().y;
    }
    drag(320, 370, 950);
    ASSERT_TRUE(listRests());
    frame();
    EXPECT_FLOAT_EQ(list()->getScroll().y, 0);
    const tour::Rect firstCard = tour::rectOnScreen(menu()->getBoxElement(BOX_ID_FIRST));
    EXPECT_NEAR(firstCard.y0, firstCardAtTop.y0, 0.5f) << "the list's top rests elsewhere than at the start";
    ASSERT_NO_FATAL_FAILURE(expectCardsFadeAtTheListTop());
    drag(320, 370, 950);
    ASSERT_TRUE(listRests());

    // The game service's achievements and leaderboards.
    tap(button<LButton>(menu(), MenuView::BUTTON_ACHIEVEMENTS, true));
    frame(45);
    stop("achievements");
    expectRowsClearOfTheTitle("achievements", "achievementsView");
    // The list dragged to its end: its last rows in view.
    {
        BaseElement* view = menu()->getChildWithName(LString::createWithAscii("achievementsView"));
        ASSERT_NE(view, nullptr);
        std::vector<ScrollableContainer*> lists;
        std::function<void(BaseElement*)> find = [&](BaseElement* e) {
            if (auto* l = dynamic_cast<ScrollableContainer*>(e)) lists.push_back(l);
            for (int i = 0; e->children && i <= e->children->lastIndex(); ++i)
                if (BaseElement* c = e->getChild(i)) find(c);
        };
        find(view);
        ASSERT_EQ(lists.size(), 1u);
        ScrollableContainer* rows = lists.front();
        ASSERT_GT(rows->getMaxScroll().y, 0) << "the achievements fit without scrolling";
        const tour::Rect r = tour::rectOnScreen(rows);
        for (int i = 0; i < 6 && rows->getScroll().y < rows->getMaxScroll().y; ++i) {
            drag((r.x0 + r.x1) / 2, r.y1 - 20, r.y0 + 20);
            frame(40);
        }
        frame(30);
        EXPECT_FLOAT_EQ(rows->getScroll().y, rows->getMaxScroll().y) << "the achievements list rests short of its end";
        stop("achievements_end");
        expectRowsClearOfTheTitle("achievements_end", "achievementsView");
    }
    back();
    tap(button<LButton>(menu(), MenuView::BUTTON_LEADERBOARDS, true));
    frame(45);
    stop("leaderboards");
    expectRowsClearOfTheTitle("leaderboards", "leaderboardsView");
    back();

    // Box 1: the loading screen (once the menu has moved out), then the
    // first game's tutorial.
    tap(menu()->getBoxElement(BOX_ID_FIRST));
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_LOADING) || settledOn(RootView::VIEW_GAME); }));
    ASSERT_TRUE(settledOn(RootView::VIEW_LOADING)) << "the loading screen passed unseen";
    stop("loading");
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_GAME); }));
    frame(60 * 2);
    stop("tutorial");
    expectHudAtTheTop("tutorial", false);
    // The tutorial played as a player does, then the run with a score: the
    // pause with its curtain, fever time.
    ASSERT_TRUE(finishTutorial());
    frame(60 * 4);
    ASSERT_EQ(game()->getActiveView(), nullptr) << "the run ended by itself";
    ASSERT_NO_FATAL_FAILURE(credit(38));
    frame();
    stop("box1");
    checkScoreStandsOut("box1");
    expectHudAtTheTop("box1");
    back();
    ASSERT_TRUE(game()->getPauseScreen()->isShown());
    stop("pause");
    tap(button<LButton>(game()->getPauseScreen(), PauseScreen::RESUME));
    frame(30);
    ASSERT_FALSE(game()->getPauseScreen()->isShown());
    game()->getScene()->startFeverTime();
    // The caption at the height of its pop-in.
    frame(48);
    stop("fever_start");
    checkDarkensTheWholeSurface("fever_start");
    frame(60);
    stop("fever");
    checkScoreStandsOut("fever");
    checkDarkensTheWholeSurface("fever");
    // A first game of the box: no best score yet.
    ASSERT_TRUE(playAndLose(15));
    ASSERT_TRUE(resultShown());
    frame(120);
    stop("result_first_game");
    expectNone("result_first_game", tour::resultCardFaults(game()->getResultScreen()));
    // Replays from the result screen over a given best score, with at
    // least the given score credited; a score over the best shows the new
    // record's banner at once (a stop of its own when one is named).
    auto replay = [&](int best, int score, int seconds, const char* stopName, const char* bannerStop = nullptr) {
        tap(button<LButton>(game()->getResultScreen(), ResultScreen::REPLAY));
        ASSERT_TRUE(until([&] { return game()->getActiveView() == nullptr && settledOn(RootView::VIEW_GAME); }));
        frame(60);
        GameInfo::setLevelRecord(BOX_ID_FIRST, best);
        ASSERT_NO_FATAL_FAILURE(credit(score));
        if (bannerStop) {
            frame(60);
            stop(bannerStop);
            checkDarkensTheWholeSurface(bannerStop);
        }
        ASSERT_TRUE(playAndLose(seconds));
        ASSERT_TRUE(resultShown());
        frame(120);
        stop(stopName);
        expectNone(stopName, tour::resultCardFaults(game()->getResultScreen()));
    };
    // A new record over an old best, then a game under the best score.
    ASSERT_NO_FATAL_FAILURE(replay(12, 13, 15, "result_new_record", "record_banner"));
    EXPECT_GE(GameInfo::getLevelRecord(BOX_ID_FIRST), 13) << "the run meant to set a record set none";
    ASSERT_NO_FATAL_FAILURE(replay(99999, 0, 3, "result"));
    // The revive offer: online with a rewarded video ready, in the fourth
    // game, with the 20 points it asks for credited through the scene's
    // candy rule; its countdown runs out into the result screen.
    setenv("LF_NETWORK", "up", 1);
    HouseAdClient::Settings ads;
    ads.rewardedFill = true;
    HouseAdClient::setSettings(ads);
    tap(button<LButton>(game()->getResultScreen(), ResultScreen::REPLAY));
    ASSERT_TRUE(until([&] { return game()->getActiveView() == nullptr && settledOn(RootView::VIEW_GAME); }));
    frame(60);
    ASSERT_NO_FATAL_FAILURE(credit(20));
    ASSERT_TRUE(playAndLose(0));
    ASSERT_EQ(game()->getActiveView(), game()->getReviveScreen());
    frame(60);
    stop("revive");
    expectNone("revive", tour::reviveCaptionFaults(game()->getReviveScreen()));
    ASSERT_TRUE(resultShown());
    setenv("LF_NETWORK", "down", 1);
    frame(120);
    tap(button<LButton>(game()->getResultScreen(), ResultScreen::HOME));
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_MENU); }));
    frame(30);

    // Boxes 2 and 3 mid-run.
    if (BoxManager* boxes = root()->getBoxManager()) boxes->unlockBox(BOX_ID_THIRD);
    menu()->refreshData();
    frame(60);
    ASSERT_TRUE(startBox(BOX_ID_SECOND));
    frame(60 * 6);
    stop("box2");
    checkScoreStandsOut("box2");
    expectHudAtTheTop("box2");
    // A four-digit score, credited through the scene's candy rule: the
    // digits still read as the number grows to the left.
    ASSERT_NO_FATAL_FAILURE(credit(1234));
    frame(30);
    stop("box2_score");
    checkScoreStandsOut("box2_score");
    ASSERT_TRUE(toMenuFromGame());
    frame(30);
    drag(320, 800, 400);
    frame(60);
    ASSERT_TRUE(startBox(BOX_ID_THIRD));
    frame(60 * 6);
    stop("box3");
    checkScoreStandsOut("box3");
    EXPECT_GE(stops, 20);
}

// The cross-promotion, with the feed of a local banner server: the
// after-load promotion over the first menu of an odd session, the menu's
// curtain open, the more-games list at the end of the column, and the
// pause screen's curtain with a banner of the feed.
TEST_P(Tour, ThePromotionScreensOfferTheirButtonsUncoveredOnTheScreen) {
    bannertest::FeedServer server;
    ASSERT_TRUE(server.start());
    // The pictures: drawn ones when the tour script made them
    // (LF_TOUR_PROMO_DIR, files named by picture id), else plain colours.
    bannertest::servePromotionFeed(server, "tour", std::getenv("LF_TOUR_PROMO_DIR"));
    setenv("LF_NETWORK", "up", 1);
    setenv("LF_BANNER_SERVER", server.base().c_str(), 1);

    // A first launch fetches the feed and its pictures; the promotion is
    // offered after loading in odd sessions, with the feed at hand: the
    // third launch.
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_MENU); }));
    ASSERT_TRUE(untilOutside([&] {
        for (int id : bannertest::kPromotionPictureIds)
            if (!bannertest::fileExists(bannertest::internalPath("bannerimage_" + std::to_string(id)))) return false;
        return true;
    }));
    frame(30);
    // The store's products, with prices, for the later launches: a locked
    // box then offers itself for sale.
    const std::string products = lftest::makeTempDir("tour-store") + "/products.json";
    {
        std::string list;
        LArray<LString>* ids = root()->getPurchaseManager()->getProductIds();
        for (int i = 0; i < ids->count(); ++i)
            list += std::string(i ? "," : "") + "{\"id\":\"" + ids->objectAtIndex(i)->asUtf8() +
                    "\",\"price\":1.99,\"locale\":\"en_US\",\"currency_symbol\":\"$\",\"currency_code\":\"USD\"}";
        lftest::writeFile(products, "{\"products\":[" + list + "]}");
    }
    quit();
    setenv("LF_STORE_PRODUCTS", products.c_str(), 1);
    LStore::LocalStore::resetForTesting();
    ASSERT_NO_FATAL_FAILURE(launch());
    frame(30);
    quit();
    MenuView::resetForTesting();
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(until([&] { return settledOn(RootView::VIEW_MENU); }));
    BaseElement* interstitial = nullptr;
    ASSERT_TRUE(untilOutside([&] {
        interstitial = menu()->getChildWithName(LString::createWithAscii("interstitial"));
        return interstitial && interstitial->getTouchModeValue(TOUCHABLE);
    }));
    frame(10);
    stop("promo_interstitial");
    expectCoversTheSurface("promo_interstitial", interstitial);
    tap(button<Button>(interstitial, 0));
    ASSERT_TRUE(until([&] { return !menu()->getChildWithName(LString::createWithAscii("interstitial")); }));
    frame(30);

    // The curtain, pulled open by its tab, then closed by its close button.
    PromoBanner* curtain = nullptr;
    for (int i = menu()->children->lastIndex(); i >= 0 && !curtain; --i)
        curtain = dynamic_cast<PromoBanner*>(menu()->getChild(i));
    ASSERT_NE(curtain, nullptr);
    std::function<HookButton*(BaseElement*)> hook = [&](BaseElement* e) -> HookButton* {
        if (auto* h = dynamic_cast<HookButton*>(e)) return h;
        for (int i = 0; e->children && i <= e->children->lastIndex(); ++i)
            if (BaseElement* c = e->getChild(i))
                if (HookButton* h = hook(c)) return h;
        return nullptr;
    };
    tap(hook(curtain));
    ASSERT_TRUE(untilOutside([&] { return !curtain->isHidden(); }));
    frame(45);
    stop("menu_curtain_open");
    curtain->closeMainPromo();
    frame(45);

    // A locked box with too few coins, online with the store's prices: the
    // store's offer.
    ASSERT_TRUE(untilOutside([&] { return !root()->getPurchaseManager()->isFallbackActive(); }));
    tap(menu()->getBoxElement(BOX_ID_SECOND));
    frame(45);
    ASSERT_TRUE(popupOpen());
    ASSERT_NE(menu()->getChildWithName(LString::createWithAscii("purchasePopup")), nullptr);
    stop("popup_store");
    answerPopup(MenuView::BUTTON_CLOSE);

    // The more-games list at the end of the column, followed by the
    // coming-soon card: the list rests at its new end.
    for (int i = 0; i < 3; ++i) {
        drag(320, 850, 330);
        frame(40);
    }
    ASSERT_NO_FATAL_FAILURE(expectListRestsAtItsEnd("with the more-games list"));
    stop("menu_more_games");
    expectNoCardBesideTheLogo("menu_more_games");
    ASSERT_NE(menu()->getMoreGames(), nullptr);
    EXPECT_GE(menu()->getMoreGames()->getShownIds().size(), 2u) << "the list shows too few names to compare";
    expectNone("menu_more_games", tour::moreGamesNameFaults(menu()->getMoreGames()));
    for (int i = 0; i < 4; ++i) {
        drag(320, 370, 900);
        frame(40);
    }
    // Back at the list's top (wherever a surface's shape puts the top).
    ASSERT_TRUE(listRests());
    ASSERT_FLOAT_EQ(list()->getScroll().y, 0);

    // The pause screen's curtain with a banner of the feed, open and closed.
    ASSERT_TRUE(startBox(BOX_ID_FIRST));
    frame(60 * 3);
    back();
    ASSERT_TRUE(game()->getPauseScreen()->isShown());
    stop("pause_curtain");
    back();
    frame(30);
    stop("pause_curtain_other");
}


// The shapes of phones and tablets: 2:3 at both picture sizes, 9:16,
// about 9:19.5 and 3:4.
INSTANTIATE_TEST_SUITE_P(Sizes, Tour,
                         ::testing::Values(Size{640, 960}, Size{1536, 2304}, Size{720, 1280}, Size{600, 1300},
                                           Size{1536, 2048}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
