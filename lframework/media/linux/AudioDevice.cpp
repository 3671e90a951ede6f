// Device choice, the loopback renderer and the shared mixer state.

#include "media/linux/AudioDevice.h"

#include <AL/alext.h>

#include <atomic>

#include "media/linux/ALState.h"

namespace lf_audio {

namespace {

std::atomic<int> loopbackRate{0};
std::atomic<ALCcontext*> context{nullptr};
std::atomic<ALCdevice*> device{nullptr};
std::atomic<bool> deviceIsLoopback{false};

bool hasThreadContext() {
    static const bool has = alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE;
    return has;
}

}  // namespace

void useLoopbackDevice(int sampleRate) { loopbackRate.store(sampleRate > 0 ? sampleRate : 0); }

int loopbackSampleRate() { return loopbackRate.load(); }

ALCcontext* activeContext() { return context.load(); }
ALCdevice* activeDevice() { return device.load(); }

void setActive(ALCcontext* c, ALCdevice* d) {
    context.store(c);
    device.store(d);
    deviceIsLoopback.store(c && d && loopbackRate.load() > 0);
}

bool renderLoopback(int16_t* out, int frames) {
    ALCdevice* d = device.load();
    if (!d || !deviceIsLoopback.load() || frames < 0 || !out) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(d, "alcRenderSamplesSOFT"));
    if (!render) return false;
    render(d, out, frames);
    return alcGetError(d) == ALC_NO_ERROR;
}

ContextScope::ContextScope() {
    ALCcontext* c = context.load();
    if (!c) return;
    if (hasThreadContext()) {
        auto setThread = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        if (setThread && setThread(c) == ALC_TRUE) threadContextSet_ = true;
    }
    ok_ = true;
}

ContextScope::~ContextScope() {
    if (threadContextSet_) {
        auto setThread = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        if (setThread) setThread(nullptr);
    }
}

}  // namespace lf_audio
