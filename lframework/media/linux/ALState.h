#pragma once
// The mixer's device and context as seen by the sounds: sounds are loaded
// on the resource loader thread and released on any thread, so they make
// the mixer's context current for their own thread while they touch their
// buffer.

#include <AL/al.h>
#include <AL/alc.h>

class OALSound;

namespace lf_audio {

// The open mixer's context and device, or null.
ALCcontext* activeContext();
ALCdevice* activeDevice();
void setActive(ALCcontext* context, ALCdevice* device);

// A mixer opens its device on a thread of its own. Between beginOpening and
// finishOpening, users of the active context (sounds being freed, the
// loopback renderer) wait in waitOpened; finishOpening, on the opening
// thread with the new context current, makes the buffers of the sounds
// deferred meanwhile, makes the new context and device active (null when
// the device could not be opened) and wakes them. loopback tells a loopback
// device.
void beginOpening();
void finishOpening(ALCcontext* context, ALCdevice* device, bool loopback);
void waitOpened();
// While a device is being opened: sound is put on the list of sounds whose
// buffers finishOpening makes (or, with no device, whose samples it lets
// go), and true; false when no device is being opened. forgetDeferred takes
// a sound going away off the list (waiting while finishOpening works on it).
bool deferWhileOpening(OALSound* sound);
void forgetDeferred(OALSound* sound);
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
