// A text element drawn with the system font through the glyph adapter and
// the font shader: glyphs appear inside the element's box, and a centred
// line is centred in its wrap width.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support_gl/GLTestSupport.h"
#include "visual/fonts/FontAdapter.h"
#include "visual/fonts/SystemFont2.h"
#include "visual/text/Text.h"

// fontconfig keeps its configuration and caches for the life of the
// process; the leak checker is told so for this test program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class SystemFontTextTest : public lftest::GLTest {};

TEST_F(SystemFontTextTest, CentredSystemFontTextLitInsideItsBox) {
    useSurface(640, 960);
    setUpScreen(640, 960);  // one pixel per logic unit
    SystemFont2* glyphs = SystemFont2::allocAndAutorelease();
    ASSERT_NE(glyphs->init(LString::createWithUtf8("DejaVu Sans"), 32), nullptr);
    FontAdapter* font = FontAdapter::create(glyphs);
    ASSERT_NE(font, nullptr);
    if (!glyphs->canDraw(U'H')) GTEST_SKIP() << "no system font face available";

    Text* t = Text::createWithFont(font, nullptr);
    t->setAlignment(ANCHOR_HCENTER);
    t->setStringandWidth(LString::createWithUtf8("HHHH"), 400);
    ASSERT_GT(t->getPlacedQuadCount(), 0);
    t->setPos(Vector{100, 200});
    t->draw();
    ASSERT_TRUE(noGLError());

    // Lit columns of the text's rows.
    const std::vector<uint8_t> px = readPixels();
    int left = width(), right = -1, litOutside = 0;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            const uint8_t* p = &px[size_t(y * width() + x) * 4];
            if (p[0] < 128) continue;
            const bool inside = x >= 100 && x < 500 && y >= 200 && y < 200 + int(t->height) + 1;
            if (!inside) {
                ++litOutside;
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_EQ(litOutside, 0);
    ASSERT_GE(right, left);
    const float centre = (float(left) + float(right) + 1) * 0.5f;
    EXPECT_NEAR(centre, 300, 4);  // the middle of the 400-unit box at 100
    EXPECT_NEAR(float(right + 1 - left), t->getRealWidth(), 8);
}

}  // namespace
