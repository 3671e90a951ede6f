// Device choice, the loopback renderer and the shared mixer state.

#include "media/linux/AudioDevice.h"

#include <AL/alext.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <algorithm>
#include <vector>

#include "media/OALSound.h"
#include "media/linux/ALState.h"

namespace lf_audio {

namespace {

// 0 selects the default output device; a mixer reads it when it starts opening, so a change
// affects the next mixer only.
std::atomic<int> loopbackRate{0};
std::atomic<ALCcontext*> context{nullptr};
std::atomic<ALCdevice*> device{nullptr};
std::atomic<bool> deviceIsLoopback{false};

// Devices being opened (a count: mixers made one after the other may
// overlap in tests).
std::mutex openingMutex;
// Notified when the count of openings drops to 0; both condition variables pair with openingMutex,
// which guards every field from here on.
std::condition_variable openingDone;
int opening = 0;
int waiters = 0;
bool held = false;
std::condition_variable released;
// Sounds made while a device is being opened (not retained: a sound going
// away takes itself off).
std::vector<OALSound*>& deferred() {
    // Heap-allocated and never deleted, so the list stays usable during static destruction.
    static std::vector<OALSound*>* list = new std::vector<OALSound*>;
    return *list;
}

bool hasThreadContext() {
    // Asked once and cached.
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
    // The loopback flag follows the rate set now, not how the device was opened, and is false
    // unless both pointers are non-null.
    deviceIsLoopback.store(c && d && loopbackRate.load() > 0);
}

void beginOpening() {
    std::lock_guard<std::mutex> lock(openingMutex);
    ++opening;
}

void finishOpening(ALCcontext* c, ALCdevice* d, bool loopback) {
    std::lock_guard<std::mutex> lock(openingMutex);
    // Buffers are made under the lock on the opening thread, with the new context current, so
    // forgetDeferred blocks until this loop is done; with no device the samples are let go
    // instead.
    for (OALSound* sound : deferred()) {
        if (c && d)
            sound->uploadDeferred();
        else
            sound->dropDeferred();
    }
    deferred().clear();
    // A failed opening leaves the active context and device as they were.
    if (c && d) {
        context.store(c);
        device.store(d);
        deviceIsLoopback.store(loopback);
    }
    // Only the last of overlapping openings wakes the waiters: with two under way the count goes 2
    // to 1 without notifying, then 1 to 0 and notifies.
    if (--opening == 0) openingDone.notify_all();
}

void waitOpened() {
    std::unique_lock<std::mutex> lock(openingMutex);
    // Returns at once when nothing is being opened; waiters counts only threads that actually
    // block.
    if (opening == 0) return;
    ++waiters;
    openingDone.wait(lock, [] { return opening == 0; });
    --waiters;
}

bool deferWhileOpening(OALSound* sound) {
    std::lock_guard<std::mutex> lock(openingMutex);
    if (opening == 0) return false;
    deferred().push_back(sound);
    return true;
}

void forgetDeferred(OALSound* sound) {
    std::lock_guard<std::mutex> lock(openingMutex);
    auto& list = deferred();
    list.erase(std::remove(list.begin(), list.end(), sound), list.end());
}

void passOpeningGate() {
    std::unique_lock<std::mutex> lock(openingMutex);
    released.wait(lock, [] { return !held; });
}

void holdOpening(bool hold) {
    std::lock_guard<std::mutex> lock(openingMutex);
    held = hold;
    if (!held) released.notify_all();
}

int openingWaiters() {
    std::lock_guard<std::mutex> lock(openingMutex);
    return waiters;
}

bool renderLoopback(int16_t* out, int frames) {
    waitOpened();
    ALCdevice* d = device.load();
    // A frame count of 0 passes these checks and renders nothing.
    if (!d || !deviceIsLoopback.load() || frames < 0 || !out) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(d, "alcRenderSamplesSOFT"));
    if (!render) return false;
    render(d, out, frames);
    return alcGetError(d) == ALC_NO_ERROR;
}

ContextScope::ContextScope() {
    waitOpened();
    ALCcontext* c = context.load();
    if (!c) return;
    // Without the extension ok_ is still true, and the calling thread uses whatever context is
    // current for the process.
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
