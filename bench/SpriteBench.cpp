// Sprite throughput of the element tree: N blended 32 x 32 sprites, each an
// Image element of one root, moving every frame (constant velocity,
// bouncing off the edges), drawn the way the application draws a frame
// (cleared, premultiplied blending, batched drawing) into a 640 x 960
// window and shown with a buffer swap. Runs for a number of seconds and
// prints the frames per second over the whole run:
//
//   bench_sprites [sprites (default 1000)] [seconds (default 5)]
//
// Headless runs: SDL_VIDEODRIVER=offscreen (set when unset). The
// comparison script bench/compare-sprites.sh runs it side by side with a
// plain sprite program.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchWindow.h"
#include "gfx/GLFrame.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/Texture2D.h"
#include "ios/LObject.h"
#include "visual/BaseElement.h"
#include "visual/images/Image.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr int kSprite = 32;

// A round, shaded, anti-aliased sprite, premultiplied.
Texture2D* makeSpriteTexture() {
    std::vector<uint8_t> px(kSprite * kSprite * 4);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const float dx = float(x) + 0.5f - 16, dy = float(y) + 0.5f - 16;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::fmin(1.0f, std::fmax(0.0f, 15.5f - d));
            const float shade = 1.0f - 0.5f * d / 16;
            uint8_t* p = &px[size_t(y * kSprite + x) * 4];
            p[0] = uint8_t(255 * shade * a);
            p[1] = uint8_t(180 * shade * a);
            p[2] = uint8_t(60 * a);
            p[3] = uint8_t(255 * a);
        }
    // Sampled nearest, as the plain sprite program samples its sprite by
    // default, so that both fill the same way.
    Texture2D::setAliasTexParameters();
    Texture2D* t = new Texture2D;
    if (t->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, kSprite, kSprite, false, true) != t) return nullptr;
    return t;
}

struct Motion {
    float vx, vy;
};

}  // namespace

int main(int argc, char** argv) {
    const int sprites = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    if (sprites < 0 || !(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [sprites] [seconds]\n", argv[0]);
        return 2;
    }
    bench::GlesWindow window;
    if (!window.open("sprites", kWidth, kHeight)) return 1;

    ScreenSizeMgr::updateLogicResolution(kWidth, kHeight);
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{float(kWidth), float(kHeight)};
    ScreenSizeMgr::updateAspectRatio(AspectModeFit);

    Texture2D* texture = makeSpriteTexture();
    if (!texture) return 1;
    BaseElement* root = BaseElement::create();
    root->retain();
    root->setSize(Vector{float(kWidth), float(kHeight)});
    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Image*> images;
    std::vector<Motion> motion;
    for (int i = 0; i < sprites; ++i) {
        Image* image = Image::create(texture);
        image->setPos(Vector{unit(random) * (kWidth - kSprite), unit(random) * (kHeight - kSprite)});
        root->addChild(image);
        images.push_back(image);
        // One to two logic units per frame in each direction.
        auto speed = [&] { return (unit(random) < 0.5f ? -1.0f : 1.0f) * (1.0f + unit(random)); };
        motion.push_back(Motion{speed(), speed()});
    }
    LAutoReleasePool::instance()->clearPool(true);

    const double fps = bench::runFrames(seconds, [&] {
        for (size_t i = 0; i < images.size(); ++i) {
            Image* image = images[i];
            Motion& m = motion[i];
            image->x += m.vx;
            image->y += m.vy;
            if (image->x < 0 || image->x > kWidth - kSprite) m.vx = -m.vx;
            if (image->y < 0 || image->y > kHeight - kSprite) m.vy = -m.vy;
        }
        {
            BatchedDrawingScope batched;
            LF::GLFrame::clearToOpaqueBlack();
            LF::GLFrame::enablePremultipliedBlending();
            LF::GLFrame::setViewport(0, 0, kWidth, kHeight);
            lGLBatch.setDefaultProjectionAndColor();
            root->draw();
        }
        window.swap();
    });
    std::printf("%d sprites: %.2f frames per second\n", sprites, fps);

    root->release();
    texture->release();
    LAutoReleasePool::instance()->clearPool(true);
    return 0;
}
