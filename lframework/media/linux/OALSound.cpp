// Sounds as OpenAL buffers.

#include "media/OALSound.h"

#include <AL/al.h>

#include <algorithm>

#include "resources/ResourceMgr.h"
#include "ios/LString.h"
#include "media/CafFile.h"
#include "media/SoundMgrImpl.h"
#include "media/linux/ALState.h"

namespace {

// The buffer format of decoded samples: mono or stereo, 8 or 16 bits
// (compressed files decode to 16).
int bufferFormat(uint32_t channels, int bitsPerSample) {
    // Any channel count other than 1 counts as stereo, and any bit depth other than 8 as 16.
    return channels != 1 ? (bitsPerSample != 8 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                         : (bitsPerSample != 8 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
}

}  // namespace

bool OALSound::initWithPath(LString* path) {
    if (!path) return false;
    caf::Pcm pcm;
    if (caf::readFile(path->asUtf8(), pcm) != caf::Error::None) return false;
    format_ = bufferFormat(uint32_t(pcm.channels), pcm.bitsPerSample);
    sampleRate_ = pcm.sampleRate;
    dataSize_ = pcm.bytes.size();
    samples_ = std::move(pcm.bytes);
    return finishInit();
}

bool OALSound::finishInit() {
    // Everything is set before the sound is handed to the opening thread.
    deferred_.store(true);
    if (lf_audio::deferWhileOpening(this)) return true;
    // No device is being opened: the buffer is made now under the active context, and without a
    // mixer the samples are dropped and loading fails.
    deferred_.store(false);
    lf_audio::ContextScope scope;
    if (!scope.ok() || !makeBuffers()) {
        samples_ = std::vector<uint8_t>();
        return false;
    }
    return true;
}

bool OALSound::makeBuffers() {
    // Clears any earlier error so the checks below see only these calls.
    alGetError();
    // A streamed sound only gets its queue buffers here; fillBuffer puts data in them as it plays,
    // and buffer_ is the first of them.
    if (streamed_) {
        ALuint buffers[STREAM_BUFFERS] = {};
        alGenBuffers(STREAM_BUFFERS, buffers);
        if (alGetError() != AL_NO_ERROR) return false;
        for (int i = 0; i < STREAM_BUFFERS; ++i) streamBuffers_[i] = buffers[i];
        buffer_ = buffers[0];
        return true;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return false;
    alBufferData(buffer, format_, samples_.data(), ALsizei(samples_.size()), sampleRate_);
    // The samples are freed once handed to the library, whether or not that succeeded.
    samples_ = std::vector<uint8_t>();
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        alGetError();
        return false;
    }
    buffer_ = buffer;
    return true;
}

void OALSound::uploadDeferred() {
    // A buffer that cannot be made leaves a sound that plays nothing.
    if (!makeBuffers()) samples_ = std::vector<uint8_t>();
    deferred_.store(false);
}

void OALSound::dropDeferred() {
    samples_ = std::vector<uint8_t>();
    deferred_.store(false);
}

unsigned OALSound::getBuffer() const {
    // While the sound waits for a device, this blocks until the opening ends, so a caller gets the
    // made buffer, or 0 when it could not be made.
    if (deferred_.load()) lf_audio::waitOpened();
    return buffer_;
}

bool OALSound::initStreamWithPath(LString* path) {
    if (!path) return false;
    if (stream_.open(path->asUtf8()) != caf::Error::None || stream_.info().packetCount == 0) return false;
    const caf::Info& info = stream_.info();
    const uint64_t packetBytes = caf::pcmBytesPerPacket(info);
    const uint64_t decoded = info.packetCount * packetBytes;
    // The whole decoded size, packets times decoded bytes per packet, must fit MAX_DECODED_BYTES
    // even though only one stretch is held at a time.
    if (decoded > caf::MAX_DECODED_BYTES) return false;
    format_ = bufferFormat(info.desc.channelsPerFrame, caf::pcmBitsPerSample(info.desc));
    sampleRate_ = int(info.desc.sampleRate);
    dataSize_ = (unsigned long)decoded;
    // A stretch is a whole number of packets of about STREAM_BUFFER_FRAMES.
    const uint64_t framesPerPacket = info.desc.formatId == caf::FORMAT_IMA4 ? 64 : 1;
    // An IMA4 packet holds 64 frames, any other format one frame per packet; the count rounds down
    // and is at least 1, so fewer than 64 frames still give one IMA4 packet.
    const uint64_t packets = std::max<uint64_t>(1, STREAM_BUFFER_FRAMES / framesPerPacket);
    scratch_.resize(size_t(packets * packetBytes));
    nextPacket_ = 0;
    streamed_ = true;
    if (finishInit()) return true;
    // On failure the stream state is put back so the sound is not taken for a streamed one.
    streamed_ = false;
    stream_.close();
    scratch_ = std::vector<uint8_t>();
    return false;
}

bool OALSound::fillBuffer(unsigned buffer) {
    // A stretch runs to the end of the sound, or, looping, on from its start
    // (a short loop fills a buffer with several passes). A file that can no
    // longer be read ends the stretch where it failed.
    const caf::Info& info = stream_.info();
    const uint64_t packetBytes = caf::pcmBytesPerPacket(info);
    const uint64_t capacity = scratch_.size() / packetBytes;
    uint64_t filled = 0;
    while (filled < capacity) {
        if (nextPacket_ >= info.packetCount) {
            if (!looping_) break;
            nextPacket_ = 0;
        }
        // Example: 10 packets, nextPacket_ 8 and capacity 5 while looping: 2 packets are decoded,
        // the position wraps to 0, then 3 more fill the buffer.
        const uint64_t count = std::min<uint64_t>(capacity - filled, info.packetCount - nextPacket_);
        if (!stream_.decode(nextPacket_, count, scratch_.data() + filled * packetBytes)) break;
        nextPacket_ += count;
        filled += count;
    }
    // Nothing decoded, at the end of a sound that does not loop or on a read failure, gives false
    // so the buffer is not queued.
    if (filled == 0) return false;
    alBufferData(buffer, format_, scratch_.data(), ALsizei(filled * packetBytes), sampleRate_);
    return alGetError() == AL_NO_ERROR;
}

int OALSound::queueStart(unsigned source) {
    if (!streamed_) return 0;
    // Every start rewinds the stream; the count returned is the buffers queued, 0 when none could
    // be filled.
    nextPacket_ = 0;
    int queued = 0;
    for (int i = 0; i < STREAM_BUFFERS; ++i) {
        if (!fillBuffer(streamBuffers_[i])) break;
        alSourceQueueBuffers(source, 1, &streamBuffers_[i]);
        if (alGetError() != AL_NO_ERROR) break;
        ++queued;
    }
    return queued;
}

int OALSound::refill(unsigned source) {
    if (!streamed_) return 0;
    ALint processed = 0, queued = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    alGetError();
    for (int i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        --queued;
        // A buffer that cannot be refilled stays unqueued, so the returned count reaches 0 once
        // the stream has ended.
        if (!fillBuffer(buffer)) continue;
        alSourceQueueBuffers(source, 1, &buffer);
        if (alGetError() == AL_NO_ERROR) ++queued;
    }
    return queued;
}

void OALSound::dealloc() {
    // Taken off the list first so finishOpening cannot touch this sound once it is gone.
    if (deferred_.load()) lf_audio::forgetDeferred(this);
    if (buffer_) {
        // Sources holding the buffer are stopped and emptied first, as OpenAL refuses to delete a
        // buffer still attached to a source.
        SoundMgrImpl::detachBuffer(buffer_);
        lf_audio::ContextScope scope;
        if (scope.ok()) {
            if (streamed_) {
                // For a streamed sound buffer_ is the first queue buffer, so all of them are
                // deleted together.
                alDeleteBuffers(STREAM_BUFFERS, streamBuffers_);
            } else {
                alDeleteBuffers(1, &buffer_);
            }
            alGetError();
        }
        buffer_ = 0;
    }
    LObject::dealloc();
}

LObject* OALSound::loadFromBundle(LString* name, const void*, int id) {
    if (!name) return nullptr;
    OALSound* sound = new OALSound;
    // Music is streamed as it plays; other sounds are decoded whole.
    ResourceMgr* resources = ResourceMgr::current();
    // Music is told by its resource entry type; with no resource manager every sound is decoded
    // whole.
    const bool music = resources && resources->getResourceEntry(id, RESOLUTION_ANY).type == RES_TYPE_SOUND_2;
    LString* path = ResourceMgr::getBundlePath(name);
    if (!(music ? sound->initStreamWithPath(path) : sound->initWithPath(path))) {
        sound->release();
        return nullptr;
    }
    return sound->autorelease();
}
