// The mixer over OpenAL Soft.

#include "media/SoundMgrImpl.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <new>
#include <system_error>

#include "resources/ResourceMgr.h"
#include "media/OALSound.h"
#include "media/linux/ALState.h"
#include "media/linux/AudioDevice.h"

namespace {

std::atomic<bool (*)()> externalAudioQuery{nullptr};
// The mixer that owns the open device.
std::atomic<SoundMgrImpl*> activeMixer{nullptr};

constexpr float SOURCE_Z = 25.0f;
constexpr float REFERENCE_DISTANCE = 50.0f;

ALCdevice* openDevice(int rate) {
    if (rate <= 0) return alcOpenDevice(nullptr);
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open ? open(nullptr) : nullptr;
}

// The mixer uses no effect slots, so its sources need no auxiliary sends:
// the library keeps per-channel send state for each of its voices (about
// 0.75 MiB for the two default sends), and the dry mix is the same without.
ALCcontext* createContext(ALCdevice* device, int rate) {
    if (rate <= 0) {
        const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
        return alcCreateContext(device, attrs);
    }
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(device, "alcIsRenderFormatSupportedSOFT"));
    if (!supported || !supported(device, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) return nullptr;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                            ALC_FREQUENCY, rate, ALC_MAX_AUXILIARY_SENDS, 0, 0};
    return alcCreateContext(device, attrs);
}

SoundMgrImpl::SourceState stateOf(ALuint source) {
    ALint s = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &s);
    alGetError();
    switch (s) {
        case AL_INITIAL: return SoundMgrImpl::SOURCE_INITIAL;
        case AL_PLAYING: return SoundMgrImpl::SOURCE_PLAYING;
        case AL_PAUSED: return SoundMgrImpl::SOURCE_PAUSED;
        case AL_STOPPED: return SoundMgrImpl::SOURCE_STOPPED;
        default: return SoundMgrImpl::SOURCE_NONE;
    }
}

// A source that has finished (or never started) counts as stopped.
bool isStopped(ALuint source) {
    SoundMgrImpl::SourceState s = stateOf(source);
    return s == SoundMgrImpl::SOURCE_STOPPED || s == SoundMgrImpl::SOURCE_INITIAL;
}

bool isPlaying(ALuint source) { return stateOf(source) == SoundMgrImpl::SOURCE_PLAYING; }

}  // namespace

LObject* SoundMgrImpl::init() {
    sources_.reset(new (std::nothrow) SourceRecord[MAX_SOUND_SOURCES]());
    if (!sources_) return nullptr;
    sourceX_ = 0.0f;
    sourceY_ = -70.0f;
    // There is no audio session to configure here; a device that cannot be
    // opened leaves the mixer unavailable instead. Sounds of the resource
    // manager are loaded through the mixer, waiting for the device.
    hadSoundLoader_ = ResourceMgr::hasSoundLoader();
    ResourceMgr::setSoundLoader(&OALSound::loadFromBundle);
    const int rate = lf_audio::loopbackSampleRate();
    lf_audio::beginOpening();
    try {
        opener_ = std::thread([this, rate] { openMixer(rate); });
    } catch (const std::system_error&) {
        // No thread to be had: the device is opened here, as it is waited
        // for anyway.
        openMixer(rate);
        takeOver();
    }
    return this;
}

void SoundMgrImpl::openMixer(int loopbackRate) {
    lf_audio::passOpeningGate();
    const bool open = initOpenAL(loopbackRate);
    if (open) {
        initSources();
        activeMixer.store(this);
    } else if (!hadSoundLoader_) {
        // As if the loader had never been installed: the resource manager
        // skips sounds instead of counting them as files it failed to read.
        // Done before the sounds waiting for the device are woken.
        ResourceMgr::setSoundLoader(nullptr);
    }
    lf_audio::finishOpening(static_cast<ALCcontext*>(context_), static_cast<ALCdevice*>(device_), loopbackRate > 0);
    openerDone_.store(true);
}

bool SoundMgrImpl::deviceOpen(bool wait) {
    if (opener_.joinable()) {
        if (!openerDone_.load()) {
            if (!wait) return false;
            lf_audio::waitOpened();
        }
        opener_.join();
        takeOver();
    }
    return context_ != nullptr;
}

void SoundMgrImpl::takeOver() {
    if (!context_) {
        unavailable_ = true;
        return;
    }
    if (suspended_) {
        alcMakeContextCurrent(nullptr);
        alcSuspendContext(static_cast<ALCcontext*>(context_));
    }
}

bool SoundMgrImpl::initOpenAL(int loopbackRate) {
    ALCdevice* device = openDevice(loopbackRate);
    if (!device) return false;
    ALCcontext* context = createContext(device, loopbackRate);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    if (!alcMakeContextCurrent(context)) {
        alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    alGetError();
    device_ = device;
    context_ = context;
    return true;
}

void SoundMgrImpl::initSources() {
    for (int i = 0; i < MAX_SOUND_SOURCES; ++i) {
        ALuint name = 0;
        alGenSources(1, &name);
        alGetError();
        sources_[i].source = name;
        const ALfloat position[3] = {sourceX_, sourceY_, SOURCE_Z};
        alSourcefv(name, AL_POSITION, position);
        alGetError();
        alSourcef(name, AL_REFERENCE_DISTANCE, REFERENCE_DISTANCE);
        alGetError();
    }
}

void SoundMgrImpl::dealloc() {
    deviceOpen(true);
    if (context_) {
        ALCcontext* context = static_cast<ALCcontext*>(context_);
        ALCdevice* device = static_cast<ALCdevice*>(device_);
        alcMakeContextCurrent(context);
        for (int i = 0; i < MAX_SOUND_SOURCES; ++i) {
            alSourceStop(sources_[i].source);
            alSourcei(sources_[i].source, AL_BUFFER, 0);
            alDeleteSources(1, &sources_[i].source);
        }
        alGetError();
        if (lf_audio::activeContext() == context) lf_audio::setActive(nullptr, nullptr);
        SoundMgrImpl* self = this;
        activeMixer.compare_exchange_strong(self, nullptr);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        context_ = nullptr;
        device_ = nullptr;
    }
    LObject::dealloc();
}

OALSound* SoundMgrImpl::soundFor(int id) {
    ResourceMgr* rm = ResourceMgr::current();
    if (!rm) return nullptr;
    return dynamic_cast<OALSound*>(rm->getResource(id));
}

int SoundMgrImpl::activeEntryType(int id, bool wait) {
    if (suspended_ || !deviceOpen(wait)) return -1;
    ResourceMgr* rm = ResourceMgr::current();
    return rm ? rm->getResourceEntry(id, RESOLUTION_ANY).type : -1;
}

void SoundMgrImpl::play(int id, int loops, float volume) {
    const int type = activeEntryType(id, true);
    if (type == RES_TYPE_SOUND || type == RES_TYPE_SOUND_3) {
        OALSound* sound = soundFor(id);
        if (!sound) return;
        // A loop count is not honoured: any positive count loops until
        // stopped, as -1 does.
        sound->setLooping(loops > 0 || loops == -1);
        playSoundInChannelRange(id, 1, MAX_SOUND_SOURCES - 1, volume);
    } else if (type == RES_TYPE_SOUND_2) {
        if (isPlaying(sources_[0].source)) return;
        if (isExternalAudioPlaying()) return;
        playSoundAtChannelLooped(id, 0, true, volume);
    }
}

void SoundMgrImpl::startSource(int index, unsigned buffer, bool looping, float volume) {
    SourceRecord& r = sources_[index];
    alSourcei(r.source, AL_BUFFER, ALint(buffer));
    alGetError();
    r.buffer = buffer;
    r.stream = nullptr;
    alSourcei(r.source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcef(r.source, AL_GAIN, volume);
    alGetError();
    r.volume = volume;
    playChannel(index);
}

void SoundMgrImpl::playSoundInChannelRange(int id, int first, int last, float volume) {
    if (suspended_ || !deviceOpen(true)) return;
    OALSound* sound = soundFor(id);
    // A streamed sound has a single play position: it plays on the music
    // source only.
    if (!sound || sound->isStreamed()) return;
    if (first < 0) first = 0;
    if (last > MAX_SOUND_SOURCES - 1) last = MAX_SOUND_SOURCES - 1;
    const unsigned buffer = sound->getBuffer();
    const bool looping = sound->isLooping();
    // 1. A stopped source that last played this sound: no reattachment.
    for (int i = first; i <= last; ++i) {
        SourceRecord& r = sources_[i];
        if (r.buffer == buffer && isStopped(r.source)) {
            r.volume = volume;
            alSourcei(r.source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
            alSourcef(r.source, AL_GAIN, volume);
            alGetError();
            playChannel(i);
            return;
        }
    }
    // 2. A source with no buffer attached.
    for (int i = first; i <= last; ++i) {
        if (sources_[i].buffer == 0) {
            startSource(i, buffer, looping, volume);
            return;
        }
    }
    // 3. Any stopped source, its buffer replaced.
    for (int i = first; i <= last; ++i) {
        if (isStopped(sources_[i].source)) {
            startSource(i, buffer, looping, volume);
            return;
        }
    }
    // Every source busy: the request is dropped.
}

void SoundMgrImpl::playSoundAtChannelLooped(int id, int index, bool looping, float volume) {
    if (suspended_ || !validIndex(index) || !deviceOpen(true)) return;
    OALSound* sound = soundFor(id);
    if (!sound) return;
    sound->setLooping(looping);
    SourceRecord& r = sources_[index];
    if (r.buffer != 0) {
        alSourceStop(r.source);
        alGetError();
    }
    if (!sound->isStreamed()) {
        startSource(index, sound->getBuffer(), looping, volume);
        return;
    }
    // The source loops nothing itself: the stream runs on into its start.
    alSourcei(r.source, AL_BUFFER, 0);
    alSourcei(r.source, AL_LOOPING, AL_FALSE);
    alGetError();
    r.buffer = 0;
    r.stream = nullptr;
    if (sound->queueStart(r.source) == 0) return;
    r.buffer = sound->getBuffer();
    r.stream = sound;
    alSourcef(r.source, AL_GAIN, volume);
    alGetError();
    r.volume = volume;
    playChannel(index);
}

void SoundMgrImpl::update() {
    // Once a frame: a finished opening is taken over here at the latest.
    const bool open = deviceOpen(false);
    if (suspended_ || !open) return;
    for (int i = 0; i < MAX_SOUND_SOURCES; ++i) {
        SourceRecord& r = sources_[i];
        if (!r.stream) continue;
        const int queued = r.stream->refill(r.source);
        // Every queued buffer played before this frame came: the source
        // stopped; it goes on with what was queued now. A paused source
        // stays paused, and a stream that ended stays stopped.
        if (queued > 0 && stateOf(r.source) == SOURCE_STOPPED) playChannel(i);
    }
}

void SoundMgrImpl::playChannel(int index) {
    if (suspended_ || !validIndex(index) || !deviceOpen(false)) return;
    alSourcePlay(sources_[index].source);
    alGetError();
}

void SoundMgrImpl::stopChannel(int index) {
    if (suspended_ || !validIndex(index) || !deviceOpen(false)) return;
    SourceRecord& r = sources_[index];
    if (r.buffer == 0) return;
    alSourceStop(r.source);
    alSourcei(r.source, AL_BUFFER, 0);
    alGetError();
    r.buffer = 0;
    r.stream = nullptr;
}

void SoundMgrImpl::stop(int id, int count) {
    const int type = activeEntryType(id, false);
    if (type == RES_TYPE_SOUND || type == RES_TYPE_SOUND_3) {
        OALSound* sound = soundFor(id);
        if (!sound) return;
        const unsigned buffer = sound->getBuffer();
        int stopped = 0;
        for (int i = 0; i < MAX_SOUND_SOURCES; ++i) {
            if (count != -1 && stopped >= count) break;
            if (sources_[i].buffer == buffer && isPlaying(sources_[i].source)) {
                stopChannel(i);
                ++stopped;
            }
        }
    } else if (type == RES_TYPE_SOUND_2) {
        stopChannel(0);
    }
}

void SoundMgrImpl::stopMusic() { stopChannel(0); }

void SoundMgrImpl::stopAllSounds() {
    for (int i = 0; i < MAX_SOUND_SOURCES; ++i) stopChannel(i);
}

void SoundMgrImpl::stopAllEffects() {
    for (int i = 1; i < MAX_SOUND_SOURCES; ++i) stopChannel(i);
}

void SoundMgrImpl::suspend() {
    if (suspended_) return;
    suspended_ = true;
    // A device still being opened is suspended when it is taken over.
    if (!deviceOpen(false)) return;
    alcMakeContextCurrent(nullptr);
    alcSuspendContext(static_cast<ALCcontext*>(context_));
}

void SoundMgrImpl::resume() {
    if (!suspended_) return;
    suspended_ = false;
    if (!deviceOpen(false)) return;
    ALCcontext* context = static_cast<ALCcontext*>(context_);
    alcMakeContextCurrent(context);
    alcProcessContext(context);
    alGetError();
    if (isExternalAudioPlaying()) stopMusic();
}

void SoundMgrImpl::pause() {
    if (suspended_ || !deviceOpen(false)) return;
    for (int i = 0; i < MAX_SOUND_SOURCES; ++i) {
        if (isPlaying(sources_[i].source)) {
            alSourcePause(sources_[i].source);
            alGetError();
        }
    }
}

void SoundMgrImpl::unpause() {
    if (suspended_ || !deviceOpen(false)) return;
    for (int i = 0; i < MAX_SOUND_SOURCES; ++i) {
        if (stateOf(sources_[i].source) == SOURCE_PAUSED) playChannel(i);
    }
}

void SoundMgrImpl::setVolume(int id, float volume) {
    if (!deviceOpen(false)) return;
    OALSound* sound = soundFor(id);
    if (!sound) return;
    const unsigned buffer = sound->getBuffer();
    for (int i = 0; i < MAX_SOUND_SOURCES; ++i) {
        SourceRecord& r = sources_[i];
        if (r.buffer == buffer && isPlaying(r.source)) {
            alSourcef(r.source, AL_GAIN, volume);
            alGetError();
            r.volume = volume;
        }
    }
}

bool SoundMgrImpl::isExternalAudioPlaying() {
    bool (*query)() = externalAudioQuery.load();
    return query ? query() : false;
}

void SoundMgrImpl::setExternalAudioQuery(bool (*query)()) { externalAudioQuery.store(query); }

void SoundMgrImpl::detachBuffer(unsigned buffer) {
    // Only a mixer whose device is open is active.
    SoundMgrImpl* mixer = activeMixer.load();
    if (!mixer || buffer == 0) return;
    lf_audio::ContextScope scope;
    if (!scope.ok()) return;
    for (int i = 0; i < MAX_SOUND_SOURCES; ++i) {
        SourceRecord& r = mixer->sources_[i];
        if (r.buffer != buffer) continue;
        alSourceStop(r.source);
        alSourcei(r.source, AL_BUFFER, 0);
        alGetError();
        r.buffer = 0;
        r.stream = nullptr;
    }
}

bool SoundMgrImpl::isAudioUnavailable() const {
    const_cast<SoundMgrImpl*>(this)->deviceOpen(true);
    return unavailable_;
}

SoundMgrImpl::SourceState SoundMgrImpl::sourceState(int index) const {
    if (!validIndex(index) || !const_cast<SoundMgrImpl*>(this)->deviceOpen(true)) return SOURCE_NONE;
    return stateOf(sources_[index].source);
}

unsigned SoundMgrImpl::attachedBuffer(int index) const { return validIndex(index) ? sources_[index].buffer : 0; }

float SoundMgrImpl::sourceVolume(int index) const { return validIndex(index) ? sources_[index].volume : 0.0f; }

bool SoundMgrImpl::sourceLooping(int index) const {
    if (!validIndex(index) || !const_cast<SoundMgrImpl*>(this)->deviceOpen(true)) return false;
    // A stream loops by running on into its start.
    if (sources_[index].stream) return sources_[index].stream->isLooping();
    ALint v = 0;
    alGetSourcei(sources_[index].source, AL_LOOPING, &v);
    alGetError();
    return v == AL_TRUE;
}
