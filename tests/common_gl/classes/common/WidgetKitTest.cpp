// The game's widget kit drawn headless over made-up atlases: every kind of
// button fires its id and shows a smaller caption or icon while pressed,
// popups spring open over a screen-sized dimming and close on their
// buttons with a tap sound, backgrounds cover the screen, full-screen
// views swallow touches, and the busy overlay's candy turns.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ScreenWorld.h"
#include "classes/common/Factory.h"
#include "classes/common/LTPopup.h"
#include "classes/common/WyvProcessing.h"
#include "classes/common/WyvView.h"
#include "res_gen/Resources.h"
#include "visual/widgets/Button.h"
#include "visual/widgets/LButton.h"
#include "visual/widgets/ToggleButton.h"
#include "visual/images/Image.h"

using screentest::colourOf;
using screentest::Rgba;

namespace {

// Opaque black, which colourOf never returns because every channel is at least 40. A probe
// expecting it checks that no quad covers that pixel, such as the corner a smaller pressed picture
// leaves bare.
const Rgba kBlack{0, 0, 0, 255};

LString* S(const char* s) { return LString::createWithUtf8(s); }

// Button ids and popup events are recorded in the order they arrive, so tests can compare whole
// sequences.
struct Recorder : ButtonDelegate, PopupDelegate {
    std::vector<int> ids;
    std::vector<std::string> popupEvents;
    void onButtonPressed(int id) override { ids.push_back(id); }
    void popupClosed(Popup*) override { popupEvents.push_back("closed"); }
    void popupClosePressed(Popup*) override { popupEvents.push_back("close pressed"); }
    void popupCustomButtonPressed(Popup*, int id) override { popupEvents.push_back("button " + std::to_string(id)); }
};

class WidgetKitTest : public screentest::ScreenWorldTest {
protected:
    // Every press of the element reaches the recorder, whatever its kind.
    void listen(BaseElement* e) {
        // An LButton that already has a delegate (one made with &rec) gets no extra handler, so
        // each press is recorded once. An LButton without one records its buttonID through a press
        // handler.
        auto* l = dynamic_cast<LButton*>(e);
        if (l && !l->delegate) l->addPressHandler([this](LButton* x) { rec.ids.push_back(x->buttonID); });
        if (auto* b = dynamic_cast<Button*>(e)) b->setDelegate(&rec);
        if (auto* t = dynamic_cast<ToggleButton*>(e)) t->setDelegate(&rec);
    }
    // Reads the pixel at an offset from the element's drawn top-left, which is known only after a
    // frame.
    Rgba at(BaseElement* e, float dx, float dy) { return pixel(int(e->drawX + dx), int(e->drawY + dy)); }
    Recorder rec;
};

// A probe inside the button, relative to its top-left corner, with the
// colour shown while it is up and while it is pressed.
struct Probe {
    // Offsets from the drawn top-left corner, in logic units.
    float dx, dy;
    Rgba up, pressed;
};

// Each case builds one kind of button and checks the probes in three states: up, pressed and
// released. An id must be recorded only on release, and exactly once.
TEST_F(WidgetKitTest, ButtonsFireTheirIdAndShowASmallerPressedLook) {
    struct Case {
        const char* name;
        std::function<BaseElement*(BaseElement* root)> build;
        int id;
        std::vector<Probe> probes;
    };
    // Pressed-state colours come from the down pictures. A probe near the edge sees them because
    // the smaller pressed caption or icon no longer covers that point.
    const Rgba capUp = colourOf(IMG_COMMON_BUTTONS_caption_up), capDown = colourOf(IMG_COMMON_BUTTONS_caption_down);
    const Rgba bigDown = colourOf(IMG_COMMON_BUTTONS_big_down), medDown = colourOf(IMG_COMMON_BUTTONS_medium_down);
    const Rgba smallDown = colourOf(IMG_COMMON_MENU_BUTTONS_small_down);
    const Rgba promoUp = colourOf(IMG_COMMON_BUTTONS_promo_up), promoDown = colourOf(IMG_COMMON_BUTTONS_promo_down);
    // The icon ring probes sit between 0.45 and 0.5 of the icon's size from
    // its centre: on the icon while up, on the pressed picture while down.
    const std::vector<Case> cases = {
        {"caption", [](BaseElement*) { return Factory::createCaptionButton(S("ok"), 7); }, 7, {{3, 3, capUp, capDown}}},
        {"placed bounded caption",
         [](BaseElement* r) {
             // Placed at the pause screen's restart quad within the design frame and added to r,
             // so the loop leaves its position alone.
             return Factory::createAndPlaceBoundedCaptionButton(S("go"), IMG_COMMON_POPUP_error_text, 3,
                                                                IMG_SCREEN_screen, IMG_GAME_PAUSE_restart, r);
         },
         3,
         {{3, 3, capUp, capDown}}},
        {"scaled caption with delegate",
         [this](BaseElement*) {
             return Factory::createBoundedScaledCaptionButtonWithTopAndBottom(
                 S("x"), IMG_COMMON_POPUP_error_text, IMG_COMMON_BUTTONS_big_up, IMG_COMMON_BUTTONS_caption_up,
                 IMG_COMMON_BUTTONS_caption_down, 5, &rec);
         },
         5,
         {{2, 100, capUp, capDown}}},
        {"simple picture",
         [](BaseElement*) { return Factory::createSimpleButton(IMG_GAME_HUD_pause, 0, nullptr); },
         0,
         {{2, 2, colourOf(IMG_GAME_HUD_pause), kBlack}}},
        {"big icon",
         [](BaseElement* r) {
             // Probe is 38 units right of the button's centre at (100, 100).
             return Factory::createAndPlaceBigIconButton(IMG_COMMON_BUTTONS_icon_resume, 2, IMG_SCREEN_screen,
                                                         IMG_GAME_PAUSE_resume, r);
         },
         2,
         {{100 + 38, 100, colourOf(IMG_COMMON_BUTTONS_icon_resume), bigDown}}},
        {"small icon",
         [](BaseElement* r) {
             return Factory::createAndPlaceSmallIconButton(IMG_COMMON_BUTTONS_icon_close, 9, IMG_SCREEN_screen,
                                                           IMG_GAME_PAUSE_menu, r);
         },
         9,
         {{35 + 19, 35, colourOf(IMG_COMMON_BUTTONS_icon_close), smallDown}}},
        {"base small icon (plain button)",
         [](BaseElement*) { return Factory::createBaseSmallIconButton(IMG_COMMON_BUTTONS_icon_close, 4); },
         4,
         {{35 + 19, 35, colourOf(IMG_COMMON_BUTTONS_icon_close), smallDown}}},
        {"medium icon at its offset",
         [](BaseElement*) {
             return Factory::createMediumIconButtonWithIconOffset(IMG_COMMON_BUTTONS_icon_home, 1,
                                                                  IMG_COMMON_BUTTONS_icon_home);
         },
         1,
         {{60 + 29, 60, colourOf(IMG_COMMON_BUTTONS_icon_home), medDown}}},
        {"picture pair",
         [this](BaseElement*) {
             return Factory::createButton(IMG_COMMON_BUTTONS_promo_up, IMG_COMMON_BUTTONS_promo_down, 6, &rec, false,
                                          0.9f);
         },
         6,
         {{2, 2, promoUp, kBlack}}},
        {"promotion scaled to its bound",
         [this](BaseElement*) { return Factory::createPromoButton(S("play"), IMG_COMMON_BUTTONS_caption_up, 8, &rec); },
         8,
         {{238, 45, promoUp, promoDown}}},
        {"base promotion (plain button)",
         [](BaseElement*) { return Factory::createBasePromoButton(S("play"), 11, IMG_COMMON_BUTTONS_caption_up); },
         11,
         {{238, 45, promoUp, promoDown}}},
    };
    // Each case gets its own root, so earlier buttons cannot take its touches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseElement* r = BaseElement::create();
        r->setSize(Vector{640, 960});
        BaseElement* b = c.build(r);
        ASSERT_NE(b, nullptr);
        // Only buttons the factory did not place are put with their top-left at (100, 100).
        if (!b->parent) {
            b->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
            b->setPos(Vector{100, 100});
            r->addChild(b);
        }
        rec.ids.clear();
        listen(b);
        frame(r);
        // The centre is read after the first frame, because drawX and drawY are only set by
        // drawing.
        const float cx = b->drawX + b->width / 2, cy = b->drawY + b->height / 2;
        for (const Probe& p : c.probes) EXPECT_TRUE(expectPixel(int(b->drawX + p.dx), int(b->drawY + p.dy), p.up));
        // Touch down shows the pressed look but must not fire yet; that is checked after the
        // pressed frame.
        ASSERT_TRUE(r->processTouchDown(cx, cy, 0));
        frame(r);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(expectPixel(int(b->drawX + p.dx), int(b->drawY + p.dy), p.pressed));
        EXPECT_TRUE(rec.ids.empty());
        // Releasing over the button fires its id exactly once and restores the up look.
        r->processTouchUp(cx, cy, 0);
        EXPECT_EQ(rec.ids, std::vector<int>{c.id});
        frame(r);
        for (const Probe& p : c.probes) EXPECT_TRUE(expectPixel(int(b->drawX + p.dx), int(b->drawY + p.dy), p.up));
    }
}

// The label is the child named "text" in each look. Its shown width is width times scaleX. The
// half-unit slack absorbs rounding.
TEST_F(WidgetKitTest, PromotionLabelsStayInsideTheirPill) {
    // Texts from the feed can be long: a long label is scaled down into the
    // pill, a short one keeps its size; both looks of both kinds.
    const float pill = getQuadSize(IMG_COMMON_BUTTONS_caption_up).x;
    // The up and the pressed look of each kind.
    using Looks = std::vector<BaseElement*>;
    // The LButton kind exposes its up and down elements. The plain Button kind has its up look as
    // child 0 and its pressed look as child 1.
    const std::function<Looks(const char*)> kinds[] = {
        [](const char* t) {
            LButton* b = Factory::createPromoButton(S(t), IMG_COMMON_BUTTONS_caption_up, 1, nullptr);
            // A null button yields no looks, which the size assertion below turns into a failure.
            return b ? Looks{b->getUpElement(), b->getDownElement()} : Looks{};
        },
        [](const char* t) {
            Button* b = Factory::createBasePromoButton(S(t), 1, IMG_COMMON_BUTTONS_caption_up);
            return b ? Looks{b->getChild(0), b->getChild(1)} : Looks{};
        },
    };
    for (const auto& make : kinds) {
        for (const char* text : {"Go", "Play Sunny Pop and pop the sunshine all day long"}) {
            SCOPED_TRACE(text);
            const Looks looks = make(text);
            ASSERT_EQ(looks.size(), 2u);
            int labels = 0;
            for (BaseElement* look : looks) {
                BaseElement* label = look ? look->getChildWithName(S("text")) : nullptr;
                if (!label) continue;
                ++labels;
                ASSERT_GT(label->width, 0);
                // For example, with room 180, a 300-wide label must show at most 180.5 and more
                // than 153 (0.85 × 180), so it is shrunk to the room, not far below it.
                const float shown = label->width * label->scaleX;
                EXPECT_LE(shown, pill * Factory::kPillLabelRoom + 0.5f);
                // A label that fits keeps its size (up: 1, pressed: a little
                // smaller); a long one is shrunk to the room exactly.
                if (label->width <= pill * Factory::kPillLabelRoom)
                    EXPECT_GE(label->scaleX, 0.85f);
                else
                    EXPECT_GT(shown, pill * Factory::kPillLabelRoom * 0.85f);
            }
            // Both looks must carry a label; a missing one is skipped by the loop but caught here.
            EXPECT_EQ(labels, 2);
        }
    }
}

// One toggle placed on the root and tapped twice at the same point.
TEST_F(WidgetKitTest, AudioToggleSwitchesIconAndReportsItsId) {
    ToggleButton* t =
        Factory::createAndPlaceAudioButton(IMG_COMMON_BUTTONS_icon_music_on, IMG_COMMON_BUTTONS_icon_music_off, 4,
                                           IMG_SCREEN_screen, IMG_GAME_PAUSE_music, root());
    ASSERT_NE(t, nullptr);
    listen(t);
    frame(root());
    // Placed at the quad's place: (170, 700), 120 x 120, the icon centred.
    EXPECT_TRUE(expectPixel(230, 760, colourOf(IMG_COMMON_BUTTONS_icon_music_on)));
    EXPECT_FALSE(t->on());
    // After the first tap on() is true and the music-off icon shows; the second tap returns both
    // to the start.
    for (int press = 1; press <= 2; ++press) {
        ASSERT_TRUE(tap(root(), 230, 760));
        frame(root());
        EXPECT_EQ(t->on(), press == 1);
        EXPECT_TRUE(expectPixel(
            230, 760, colourOf(press == 1 ? IMG_COMMON_BUTTONS_icon_music_off : IMG_COMMON_BUTTONS_icon_music_on)));
    }
    // The id is reported on every tap, whatever the new state.
    EXPECT_EQ(rec.ids, (std::vector<int>{4, 4}));
}

TEST_F(WidgetKitTest, PopupSpringsOpenOverAScreenSizedDimming) {
    LTPopup* p = Factory::createPopup(400);
    ASSERT_NE(p, nullptr);
    root()->addChild(p);
    // 1.05 x the larger screen-to-picture ratio of 266 x 336 on 640 x 960.
    EXPECT_NEAR(p->getCoverScale(), 1.05f * 960.0f / 336.0f, 1e-4);
    EXPECT_TRUE(p->isBlocked());
    // Times are cumulative; each update advances by the difference, so the popup is checked at
    // 0.05, 0.15, 0.3 and 0.45 s.
    const float steps[] = {0.05f, 0.15f, 0.3f, 0.45f};
    float last = 0;
    for (float t : steps) {
        root()->update(t - last);
        last = t;
        SCOPED_TRACE(t);
        ASSERT_GT(p->scaleX, 0.0f);
        // The dimming is counter-scaled against the springing panel, so their product stays at the
        // cover scale and the veil keeps covering the screen while the panel grows. A positive
        // panel scale is asserted first.
        EXPECT_NEAR(p->getDimming()->scaleX * p->scaleX, p->getCoverScale(), 1e-3);
        EXPECT_NEAR(p->getDimming()->scaleY * p->scaleY, p->getCoverScale(), 1e-3);
    }
    // 0.45 + 0.3 s brings the popup to full size and opacity, and touches are no longer blocked.
    root()->update(0.3f);
    EXPECT_FLOAT_EQ(p->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(p->color.a, 1.0f);
    EXPECT_FALSE(p->isBlocked());
    frame(root());
    // The dimming reaches every corner; the panel sits in the middle.
    const Rgba dim = colourOf(IMG_SETTINGS_BGRS_veil);
    // Probes sit 2 pixels inside each screen corner.
    for (auto [x, y] : {std::pair{2, 2}, {637, 2}, {2, 957}, {637, 957}}) EXPECT_TRUE(expectPixel(x, y, dim));
    // The 400-high panel is centred on 480, so its top edge is at 280 and its bottom at 680.
    // Probes 10 pixels inside those edges land on the top and bottom pictures.
    EXPECT_TRUE(expectPixel(320, 480 - 200 + 10, colourOf(IMG_COMMON_POPUP_top)));
    EXPECT_TRUE(expectPixel(320, 480 + 200 - 10, colourOf(IMG_COMMON_POPUP_bottom)));
}

TEST_F(WidgetKitTest, ErrorPopupClosesOnEitherButtonWithATapSound) {
    ASSERT_NE(sound, nullptr) << "no sound manager";
    // Panel 400 x 400 centred: (120, 280) to (520, 680). The close button
    // sits at (340, -10) in the top picture, 70 x 70; the OK button's top
    // is 100 + 10 above the panel's bottom, 240 x 90, centred.
    struct Case {
        const char* name;
        float x, y;
    };
    // Close button centre: 120 + 340 + 35 = 495 across and 280 − 10 + 35 = 305 down. OK button
    // centre: 320 across and 680 − 110 + 45 = 615 down.
    for (const Case& c : {Case{"close", 120 + 340 + 35, 280 - 10 + 35}, Case{"ok", 320, 680 - 110 + 45}}) {
        SCOPED_TRACE(c.name);
        sound->played.clear();
        LTPopup* p = Factory::createErrorPopup(400, S("no video"));
        ASSERT_NE(p, nullptr);
        p->setDelegate(&rec);
        rec.popupEvents.clear();
        root()->addChild(p);
        // Enough time for the popup to open, so it accepts the tap.
        root()->update(0.7f);
        frame(root());
        ASSERT_TRUE(tap(root(), c.x, c.y));
        EXPECT_EQ(taps(), 1);
        // After the closing animation the delegate hears exactly one "closed". A zero-length
        // update then takes the marked popup off the root.
        root()->update(0.35f);
        EXPECT_EQ(rec.popupEvents, std::vector<std::string>{"closed"});
        root()->update(0.0f);
        EXPECT_EQ(p->parent, nullptr) << "the closed popup leaves the screen";
        // A tap elsewhere on the panel closes nothing.
        LTPopup* q = Factory::createErrorPopup(400, S("no video"));
        root()->addChild(q);
        root()->update(0.7f);
        frame(root());
        tap(root(), 320, 480);
        root()->update(0.35f);
        // Not closing means not marked for removal, so the popup is taken off by hand.
        EXPECT_FALSE(q->markedForRemoval);
        root()->removeChild(q);
    }
}

// The cloud popups are as tall as the 400 error popup, so the same close and OK points apply.
TEST_F(WidgetKitTest, CloudPopupsReportTheirButtonsToThePopupDelegate) {
    // Height from the top picture's top-left to the bottom's bottom-right.
    EXPECT_FLOAT_EQ(Factory::cloudPopupHeight(), 400.0f);
    struct Case {
        const char* name;
        bool question;
        float x, y;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"question: close", true, 120 + 340 + 35, 280 - 10 + 35, {"close pressed"}},
        {"question: ok", true, 320, 680 - 110 + 45, {"button 1"}},
        {"loaded: ok", false, 320, 680 - 110 + 45, {"button 1"}},
        {"loaded: no close button", false, 120 + 340 + 35, 280 - 10 + 35, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LTPopup* p = c.question ? Factory::createCloudNotificationPopup() : Factory::createCloudLoadedPopupWithSuccess(true);
        ASSERT_NE(p, nullptr);
        p->setDelegate(&rec);
        rec.popupEvents.clear();
        root()->addChild(p);
        root()->update(0.7f);
        frame(root());
        // The tap's result is not asserted; the missing-button case may not be handled at all.
        tap(root(), c.x, c.y);
        EXPECT_EQ(rec.popupEvents, c.events);
        // Removed so the next case's taps reach only its own popup.
        root()->removeChild(p);
    }
}

TEST_F(WidgetKitTest, BackgroundsCoverTheScreenWithAMargin) {
    struct Case {
        int quad;
        float scale;
    };
    // 266 x 336 and 1000 x 300 are smaller than 640 x 960 in some
    // direction; 768 x 1136 is larger in both.
    for (const Case& c : {Case{IMG_SETTINGS_BGRS_veil, 1.05f * 960 / 336},
                          Case{IMG_RESULT_SCREEN_background, 1.05f * 960 / 300}, Case{IMG_SCREEN_screen, 1.0f}}) {
        SCOPED_TRACE(c.quad);
        BaseElement* r = BaseElement::create();
        r->setSize(Vector{640, 960});
        BaseElement* b = Factory::createAndPlaceBackground(c.quad, r);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parent, r);
        EXPECT_NEAR(b->scaleX, c.scale, 1e-4);
        EXPECT_NEAR(b->scaleY, c.scale, 1e-4);
        frame(r);
        // Two opposite corners and the centre must all show the background's colour.
        for (auto [x, y] : {std::pair{1, 1}, {638, 958}, {320, 480}}) EXPECT_TRUE(expectPixel(x, y, colourOf(c.quad)));
    }
}

// A box asked for 40 high comes out 48 high at the same width, with its text child centred in it.
TEST_F(WidgetKitTest, TextBoxIsTallerThanItsTextAndNamed) {
    BaseElement* box =
        Factory::createTextInContainer(Vector{200, 40}, S("abc"), RES_FNT_BIG_FONT, RES_FNT_SMALL_FONT, ANCHOR_CENTER);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->width, 200);
    EXPECT_FLOAT_EQ(box->height, 48);
    BaseElement* text = box->getChildWithName(S("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->anchor, ANCHOR_CENTER);
    EXPECT_EQ(text->parentAnchor, ANCHOR_CENTER);
}

// Counts touch downs and always reports them handled, so any touch that reaches it is seen.
class Field : public BaseElement {
public:
    int touches = 0;
    bool processTouchDown(float, float, int) override {
        ++touches;
        return true;
    }
};

// The field covers the whole root. The first tap proves touches reach it before the view is added
// on top.
TEST_F(WidgetKitTest, FullScreenViewSwallowsTouchesMeantForTheFieldBelow) {
    Field* field = LAlloc<Field>();
    field->init();
    LAutorelease(field);
    field->setSize(Vector{640, 960});
    field->setTouchMode(TOUCHABLE, true);
    root()->addChild(field);
    ASSERT_TRUE(tap(root(), 50, 50));
    ASSERT_EQ(field->touches, 1);  // reachable without a screen over it

    // A WyvView above the field, holding one button at (300, 300).
    WyvView* screen = LAlloc<WyvView>();
    screen->init();
    LAutorelease(screen);
    screen->setTouchMode(TOUCHABLE, true);
    root()->addChild(screen);
    LButton* b = Factory::createSimpleButton(IMG_COMMON_BUTTONS_icon_resume, 3, nullptr);
    b->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
    b->setPos(Vector{300, 300});
    screen->addChild(b);
    listen(b);
    frame(root());
    // Two taps on bare parts of the view and one on the button. None may reach the field, and the
    // button still fires once.
    for (auto [x, y] : {std::pair{50.0f, 50.0f}, {600.0f, 900.0f}, {340.0f, 340.0f}}) tap(root(), x, y);
    EXPECT_EQ(field->touches, 1);
    EXPECT_EQ(rec.ids, std::vector<int>{3});  // the screen's own widgets still work
}

// An empty handler; only the presence of a delegate matters to the overlay.
struct NoInterrupt : ProcessingDelegate {
    void handleUserProcessingInterrupt() override {}
};

// Without a delegate the overlay has no children. With one it has a single child whose first child
// is the 100-wide candy quad.
TEST_F(WidgetKitTest, BusyOverlayShowsATurningCandyOnlyWithADelegate) {
    WyvProcessing* bare = WyvProcessing::create(nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->childrenCount(), 0);

    NoInterrupt d;
    WyvProcessing* p = WyvProcessing::create(&d);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->childrenCount(), 1);
    BaseElement* candy = p->getChild(0)->getChild(0);
    ASSERT_NE(candy, nullptr);
    EXPECT_FLOAT_EQ(candy->width, 100);
    // A quarter turn every 0.2 s, again and again.
    for (float expected : {90.0f, 180.0f, 270.0f, 0.0f, 90.0f, 180.0f}) {
        candy->update(0.2f);
        EXPECT_NEAR(std::fmod(candy->rotation + 360.0f, 360.0f), expected, 0.5f);
    }
}

}  // namespace
