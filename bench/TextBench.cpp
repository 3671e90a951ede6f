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
// (set here when unset).

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchParagraph.h"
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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s font.ttf [pixel size] [seconds]\n", argv[0]);
        return 2;
    }
    const float size = argc > 2 ? float(std::atof(argv[2])) : 16.0f;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 5.0;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("text", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        std::fprintf(stderr, "no OpenGL ES 2.0 context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    ScreenSizeMgr::updateLogicResolution(kWidth, kHeight);
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{float(kWidth), float(kHeight)};
    ScreenSizeMgr::updateAspectRatio(AspectModeFit);

    fontBytes = LData::dataWithContentsOfFile(LString::createFromStdString(argv[1]));
    if (!fontBytes) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    fontBytes->retain();
    FontTTF::setDataProvider(&provide);
    FontTTF* face = FontTTF::allocAndAutorelease()->init(1, size, nullptr, 0);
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

    // BENCH_UNBATCHED=1: every element draws at once (for comparison).
    const bool unbatched = std::getenv("BENCH_UNBATCHED") != nullptr;
    auto drawFrame = [&] {
        {
            if (!unbatched) beginBatchedDrawing();
            LF::GLFrame::clearToOpaqueBlack();
            LF::GLFrame::enablePremultipliedBlending();
            LF::GLFrame::setViewport(0, 0, kWidth, kHeight);
            lGLBatch.setDefaultProjectionAndColor();
            for (Text* t : texts) t->draw();
            if (!unbatched) endBatchedDrawing();
        }
        SDL_GL_SwapWindow(window);
    };
    // Glyphs are rasterised and pages uploaded on the first frames.
    for (int i = 0; i < 10; ++i) drawFrame();
    // BENCH_SCREENSHOT=file.ppm keeps a frame to look at.
    if (const char* shot = std::getenv("BENCH_SCREENSHOT")) {
        if (!unbatched) beginBatchedDrawing();
        LF::GLFrame::clearToOpaqueBlack();
        lGLBatch.setDefaultProjectionAndColor();
        for (Text* t : texts) t->draw();
        if (isBatchedDrawingOn()) endBatchedDrawing();
        std::vector<uint8_t> rgba;
        if (LF::GLFrame::readPixelsTopDown(kWidth, kHeight, rgba)) {
            if (FILE* f = std::fopen(shot, "wb")) {
                std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
                for (size_t i = 0; i < rgba.size(); i += 4) std::fwrite(&rgba[i], 1, 3, f);
                std::fclose(f);
            }
        }
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    long frames = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        drawFrame();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::printf("paragraph x %d: %.2f frames per second\n", bench_paragraph::kCopies, double(frames) / elapsed);

    for (Text* t : texts) t->release();
    font->release();
    FontTTF::setDataProvider(nullptr);
    fontBytes->release();
    LAutoReleasePool::instance()->clearPool(true);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
