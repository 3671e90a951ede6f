#pragma once
// The mixer's device and context as seen by the sounds: sounds are loaded
// on the resource loader thread and released on any thread, so they make
// the mixer's context current for their own thread while they touch their
// buffer.

#include <AL/al.h>
#include <AL/alc.h>

namespace lf_audio {

// The open mixer's context and device, or null.
ALCcontext* activeContext();
ALCdevice* activeDevice();
void setActive(ALCcontext* context, ALCdevice* device);

// A mixer opens its device on a thread of its own. Between beginOpening and
// finishOpening, users of the active context (sounds being loaded or freed,
// the loopback renderer) wait in waitOpened; finishOpening makes the new
// context and device active (null when the device could not be opened) and
// wakes them. loopback tells a loopback device.
void beginOpening();
void finishOpening(ALCcontext* context, ALCdevice* device, bool loopback);
void waitOpened();
// On the opening thread, before it opens the device: waits while tests hold
// the opening (holdOpening).
void passOpeningGate();

// Waits for a device being opened (waitOpened), then makes the active
// context current for the calling thread for the scope (through the thread-local context extension when available; otherwise
// the process-wide current context is used as it is). ok() is false when
// there is no mixer.
class ContextScope {
public:
    ContextScope();
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    bool threadContextSet_ = false;
};

}  // namespace lf_audio
