// Sounds as OpenAL buffers.

#include "media/OALSound.h"

#include <AL/al.h>

#include "resources/ResourceMgr.h"
#include "ios/LString.h"
#include "media/CafFile.h"
#include "media/SoundMgrImpl.h"
#include "media/linux/ALState.h"

bool OALSound::initWithPath(LString* path) {
    if (!path) return false;
    caf::Pcm pcm;
    if (caf::readFile(path->asUtf8(), pcm) != caf::Error::None) return false;
    lf_audio::ContextScope scope;
    if (!scope.ok()) return false;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return false;
    // Mono or stereo, 8 or 16 bits (compressed files decode to 16).
    format_ = 0x1100 + (pcm.channels != 1 ? 2 : 0) + (pcm.bitsPerSample != 8 ? 1 : 0);
    sampleRate_ = pcm.sampleRate;
    dataSize_ = pcm.bytes.size();
    alBufferData(buffer, format_, pcm.bytes.data(), ALsizei(pcm.bytes.size()), sampleRate_);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        alGetError();
        return false;
    }
    buffer_ = buffer;
    return true;
}

void OALSound::dealloc() {
    if (buffer_) {
        SoundMgrImpl::detachBuffer(buffer_);
        lf_audio::ContextScope scope;
        if (scope.ok()) {
            alDeleteBuffers(1, &buffer_);
            alGetError();
        }
        buffer_ = 0;
    }
    LObject::dealloc();
}

LObject* OALSound::loadFromBundle(LString* name, const void*, int) {
    if (!name) return nullptr;
    OALSound* sound = new OALSound;
    if (!sound->initWithPath(ResourceMgr::getBundlePath(name))) {
        sound->release();
        return nullptr;
    }
    return sound->autorelease();
}
