// The bottom ad bars drawn with the game's art: the lining's ends and
// middle, its close button, and the native bar's card, decoration, action
// and close buttons.

#include "PromoWorld.h"

#include "classes/helpers/ad/BannerManager.h"
#include "math/LRandom.h"
#include "res_gen/Resources.h"

namespace promotest {
namespace {

constexpr int quadOf(int r, int i) { return r * 65536 + i; }

struct PressRecorder : ButtonDelegate {
    void onButtonPressed(int id) override { pressed.push_back(id); }
    std::vector<int> pressed;
};

class AdBarsArtTest : public PromoWorldTest {
protected:
    PressRecorder presses;
};

TEST_F(AdBarsArtTest, LiningShowsItsEndsAndRepeatedMiddleAlongTheBottomWithTheCloseButtonOnTheRightEnd) {
    BaseElement* bar = BannerFactory::createBannerBar(7, &presses);
    ASSERT_NE(bar, nullptr);
    root()->addChild(bar);
    run(0.05f);
    struct Probe {
        float x, y;
        int quad;
    };
    // The pieces are 70 high, standing on the screen's bottom edge.
    for (const Probe& p : {Probe{20, 950, quadOf(22, 2)}, Probe{300, 950, quadOf(22, 1)},
                           Probe{130, 895, quadOf(22, 1)}, Probe{630, 950, quadOf(22, 0)},
                           Probe{600, 930, quadOf(22, 3)}})
        EXPECT_TRUE(expectPixelAtLogic(p.x, p.y, colourOf(p.quad))) << p.x << ", " << p.y;
    EXPECT_TRUE(expectPixelAtLogic(300, 880, Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(tap(root(), 616, 926));
    EXPECT_EQ(presses.pressed, std::vector<int>{7});
}

TEST_F(AdBarsArtTest, NativeBarShowsItsCardADecorationAndReportsItsButtons) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        LRandom::seed(seed);
        presses.pressed.clear();
        BaseElement* bar = BannerFactory::createNativeBannerBar(nullptr, LString::createWithUtf8("A game"), nullptr,
                                                                0, 2, &presses);
        ASSERT_NE(bar, nullptr);
        root()->addChild(bar);
        run(0.05f);
        // The card stands on the bottom edge, 92 high.
        EXPECT_TRUE(expectPixelAtLogic(5, 955, colourOf(quadOf(35, 0))));
        EXPECT_TRUE(expectPixelAtLogic(5, 860, Rgba{0, 0, 0, 255}));
        // One of the three decorations peeks over the card's top edge.
        const Rgba top = pixelAtLogic(584, 860);
        const bool decorated = top == colourOf(quadOf(35, 7)) || top == colourOf(quadOf(35, 8)) ||
                               top == colourOf(quadOf(35, 9));
        EXPECT_TRUE(decorated) << top;
        // The action button is the promotion button fitted to its place.
        EXPECT_TRUE(expectPixelAtLogic(440, 890, colourOf(IMG_COMMON_BUTTONS_promo_up)));
        EXPECT_TRUE(tap(root(), 516, 897));
        // The close button takes touches half its size around it.
        EXPECT_TRUE(tap(root(), 618, 866));
        EXPECT_EQ(presses.pressed, (std::vector<int>{0, 2})) << "seed " << seed;
        root()->removeChild(bar);
    }
}

}  // namespace
}  // namespace promotest
