// Drawing of a laid-out paragraph of about 500 characters: the same text
// element drawn again every frame. Eight copies (separate elements at fixed
// places, so each keeps what it laid out) are drawn per frame into a
// 640 x 960 window, cleared and shown with a buffer swap; prints the frames
// per second over the run:
//
//   bench_text font.ttf [pixel size (16)] [seconds (5)]
//
// reference/TtfParagraphReference.cpp draws the same paragraph, rendered
// once into a texture, the same way. Headless: SDL_VIDEODRIVER=offscreen
// (set when unset).

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchParagraph.h"
#include "BenchWindow.h"
#include "gfx/GLFrame.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "gfx/ScreenSizeMgr.h"
#include "ios/LData.h"
#include "ios/LString.h"
#include "visual/fonts/CachedFont.h"
#include "visual/fonts/FontAdapter.h"
#include "visual/fonts/FontTTF.h"
#include "visual/text/Text.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 960;
LData* fontBytes = nullptr;

LData* provide(int) { return fontBytes; }

}  // namespace

int main(int argc, char** argv) {
    bench_paragraph::Args args;
    if (!bench_paragraph::parseArgs(argc, argv, args)) return 2;
    bench::GlesWindow window;
    if (!window.open("text", kWidth, kHeight)) return 1;
    ScreenSizeMgr::updateLogicResolution(kWidth, kHeight);
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{float(kWidth), float(kHeight)};
    ScreenSizeMgr::updateAspectRatio(AspectModeFit);

    fontBytes = LData::dataWithContentsOfFile(LString::createFromStdString(args.font));
    if (!fontBytes) {
        std::fprintf(stderr, "cannot read %s\n", args.font);
        return 1;
    }
    fontBytes->retain();
    FontTTF::setDataProvider(&provide);
    FontTTF* face = FontTTF::allocAndAutorelease()->init(1, float(args.size), nullptr, 0);
    // As the resource manager builds a font: glyphs cached over the face.
    CachedFont* cached = CachedFont::allocAndAutorelease()->init(face);
    FontAdapter* font = FontAdapter::create(cached);
    font->retain();
    std::vector<Text*> texts;
    for (int i = 0; i < bench_paragraph::kCopies; ++i) {
        Text* t = Text::createWithFont(font, nullptr);
        t->setStringandWidth(LString::createWithUtf8(bench_paragraph::kText), float(bench_paragraph::kWrapWidth));
        t->setPos(Vector{float(bench_paragraph::copyX(i)), float(bench_paragraph::copyY(i))});
        t->retain();
        texts.push_back(t);
    }
    LAutoReleasePool::instance()->clearPool(true);

    // BENCH_UNBATCHED=1: every element draws at once; BENCH_GLYPHS=1: texts
    // draw their glyph quads, never a picture of them (for comparison).
    const bool unbatched = std::getenv("BENCH_UNBATCHED") != nullptr;
    if (std::getenv("BENCH_GLYPHS")) Text::setDrawsIntoTexture(false);
    auto drawTexts = [&] {
        if (!unbatched) beginBatchedDrawing();
        LF::GLFrame::clearToOpaqueBlack();
        LF::GLFrame::enablePremultipliedBlending();
        LF::GLFrame::setViewport(0, 0, kWidth, kHeight);
        lGLBatch.setDefaultProjectionAndColor();
        for (Text* t : texts) t->draw();
        if (!unbatched) endBatchedDrawing();
    };
    // Glyphs are rasterised and pages uploaded on the first frames.
    for (int i = 0; i < 10; ++i) {
        drawTexts();
        window.swap();
    }
    // BENCH_SCREENSHOT=file.ppm keeps a frame to look at.
    if (const char* shot = std::getenv("BENCH_SCREENSHOT")) {
        drawTexts();
        std::vector<uint8_t> rgba;
        if (LF::GLFrame::readPixelsTopDown(kWidth, kHeight, rgba)) {
            if (FILE* f = std::fopen(shot, "wb")) {
                std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
                for (size_t i = 0; i < rgba.size(); i += 4) std::fwrite(&rgba[i], 1, 3, f);
                std::fclose(f);
            }
        }
    }

    bench_paragraph::report(bench::runFrames(args.seconds, [&] {
        drawTexts();
        window.swap();
    }));

    for (Text* t : texts) t->release();
    font->release();
    FontTTF::setDataProvider(nullptr);
    fontBytes->release();
    LAutoReleasePool::instance()->clearPool(true);
    return 0;
}
