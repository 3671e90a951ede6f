// Frame cost of the element tree: a root with 40 groups of 50 animated
// elements (2,000 in all), each playing an endless ping-pong timeline that
// moves, turns and fades it.
//
//   BM_Update               update only (no graphics context needed)
//   BM_UpdateAndDrawTree    update and draw of plain elements: placement,
//                           transforms and colours through the render-state
//                           stack, no GL calls
//   BM_UpdateAndDrawQuads   update and draw with every element painting a
//                           filled quad, headless OpenGL ES 2.0 (one draw
//                           call per element), glFinish at the end of the frame
//
// Run with SDL_VIDEODRIVER=offscreen (set here when unset).

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/linux/GLSurface.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"

namespace {

constexpr int kGroups = 40;
constexpr int kPerGroup = 50;
constexpr float kFrame = 1.0f / 60.0f;

struct QuadElement : BaseElement {
    void draw() override {
        preDraw();
        drawGLColorAtQuad(Quad2D{{drawX, drawY}, {drawX + width, drawY}, {drawX, drawY + height},
                                 {drawX + width, drawY + height}},
                          true);
        postDraw();
    }
};

BaseElement* makeLeaf(bool painted, int i) {
    BaseElement* e = painted ? LAlloc<QuadElement>() : LAlloc<BaseElement>();
    e->init();
    LAutorelease(e);
    e->setSize(Vector{10, 10});
    e->setAnchors(ANCHOR_CENTER, ANCHOR_LEFT_TOP);
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(3);
    float x = float(i % kPerGroup) * 12.0f, y = float(i / kPerGroup) * 20.0f;
    float length = 0.5f + 0.01f * float(i % 97);
    t->addKeyFrame(KeyFrame::makePosition(0, x, y));
    t->addKeyFrame(KeyFrame::makePosition(length, x + 6, y + 10, FRAME_TRANSITION_EASE_IN_OUT));
    t->addKeyFrame(KeyFrame::makeRotation(0, 0));
    t->addKeyFrame(KeyFrame::makeRotation(length, 180));
    t->addKeyFrame(KeyFrame::makeColor(0, RGBAColor{1, 0.5f, 0.2f, 1}));
    t->addKeyFrame(KeyFrame::makeColor(length, RGBAColor{0.2f, 0.5f, 1, 0.5f}));
    t->setTimelineLoopType(TIMELINE_PING_PONG);
    e->addAndPlayTimeline(t);
    return e;
}

BaseElement* makeTree(bool painted) {
    BaseElement* root = LAlloc<BaseElement>();
    root->init();
    root->setSize(Vector{640, 960});
    for (int g = 0; g < kGroups; ++g) {
        BaseElement* group = BaseElement::create();
        group->setSize(Vector{600, 20});
        group->setPos(Vector{20, 20.0f + 23.0f * float(g)});
        for (int i = 0; i < kPerGroup; ++i) group->addChild(makeLeaf(painted, g * kPerGroup + i));
        root->addChild(group);
    }
    LAutoReleasePool::instance()->clearPool(true);
    return root;  // owned by the caller
}

void setUpScreen() {
    ScreenSizeMgr::updateLogicResolution(640, 960);
    ScreenSizeMgr::PHYSICAL_SCREEN = Vector{750, 1334};
    ScreenSizeMgr::updateAspectRatio(AspectModeFit);
}

// One headless ES 2.0 context with an RGBA framebuffer object of 750 x 1334.
bool ensureContext() {
    static int state = 0;  // 0 untried, 1 ready, -1 failed
    if (state) return state > 0;
    state = -1;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    LF::Linux::GLSurfaceRequest request;
    request.title = "bench";
    request.windowFlags = SDL_WINDOW_HIDDEN;
    LF::Linux::GLSurface surface;
    if (!LF::Linux::processGLSurface(request, &surface) ||
        SDL_GL_MakeCurrent(surface.window, static_cast<SDL_GLContext>(surface.context)) != 0)
        return false;
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 750, 1334, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    glViewport(0, 0, 750, 1334);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    state = 1;
    return true;
}

void BM_Update(benchmark::State& state) {
    setUpScreen();
    BaseElement* root = makeTree(false);
    for (auto _ : state) {
        root->update(kFrame);
        LAutoReleasePool::instance()->clearPool(true);
    }
    state.counters["elements"] = kGroups * kPerGroup;
    root->release();
}
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);

void BM_UpdateAndDrawTree(benchmark::State& state) {
    setUpScreen();
    BaseElement* root = makeTree(false);
    for (auto _ : state) {
        root->update(kFrame);
        lGLBatch.setDefaultProjectionAndColor();
        root->draw();
        LAutoReleasePool::instance()->clearPool(true);
    }
    state.counters["elements"] = kGroups * kPerGroup;
    root->release();
}
BENCHMARK(BM_UpdateAndDrawTree)->Unit(benchmark::kMicrosecond);

void BM_UpdateAndDrawQuads(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    setUpScreen();
    BaseElement* root = makeTree(true);
    for (auto _ : state) {
        root->update(kFrame);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        lGLBatch.setDefaultProjectionAndColor();
        root->draw();
        glFinish();
        LAutoReleasePool::instance()->clearPool(true);
    }
    if (glGetError() != GL_NO_ERROR) state.SkipWithError("GL error while drawing");
    state.counters["elements"] = kGroups * kPerGroup;
    root->release();
}
BENCHMARK(BM_UpdateAndDrawQuads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
