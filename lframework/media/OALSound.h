#pragma once
// One loaded sound: a mixer buffer filled from a CAF file of the bundle
// (IMA4 decoded by the framework, linear PCM as it is). Built by the
// resource manager for entries of the sound types, usually on the loader
// thread; the sample data is freed once uploaded. A sound made while the
// mixer's device is still being opened keeps its samples and the opening
// thread makes its buffer before anything that waits for the device goes on,
// so the loader does not wait for the device.
//
// Music (entries of the music type) is streamed instead: its file stays
// open and is read and decoded a stretch at a time into a few buffers
// queued on the music source, refilled as they are played
// (SoundMgrImpl::update, every frame). A loop of music thus holds one
// stretch in memory, not its file nor its decoded size, and loading it
// reads only the file's header.

#include <atomic>
#include <cstdint>
#include <vector>

#include "ios/LObject.h"
#include "media/CafFile.h"

class LString;

class OALSound : public LObject {
public:
    const char* className() const override { return "OALSound"; }
    // Loads the file at path into a new buffer; false (and nothing kept)
    // when the file cannot be read or decoded or no mixer is open (a device
    // still being opened makes the buffer later, see above).
    virtual bool initWithPath(LString* path);
    // Opens the file at path for streaming (see above); false (and nothing
    // kept) when it cannot be opened or parsed or no mixer is open (a device
    // still being opened makes the buffers later).
    bool initStreamWithPath(LString* path);
    // Deletes the buffer.
    void dealloc() override;

    // Resource loader for sound entries: the bundle file name is resolved in
    // the bundle; an autoreleased sound or null.
    static LObject* loadFromBundle(LString* name, const void* info, int id);

    // The buffer (a streamed sound: the first of its queue buffers, which
    // names the sound on a source the same way); 0 when it could not be
    // made. A buffer still to be made by a device being opened is waited for.
    unsigned getBuffer() const;
    int getFormat() const { return format_; }
    int getSampleRate() const { return sampleRate_; }
    // Bytes of decoded PCM of the whole sound (uploaded at once, or streamed).
    unsigned long getDataSize() const { return dataSize_; }
    bool isLooping() const { return looping_; }
    void setLooping(bool looping) { looping_ = looping; }

    // ---- streaming (music) ----
    static const int STREAM_BUFFERS = 4;
    // Frames decoded into one queue buffer (about 0.37 s at 44.1 kHz; the
    // queue holds about 1.5 s).
    static const int STREAM_BUFFER_FRAMES = 16384;
    bool isStreamed() const { return streamed_; }
    // Starts the stream from its beginning on source: every queue buffer
    // filled and queued (the source must hold no buffer). The number queued.
    int queueStart(unsigned source);
    // Buffers the source has played are filled with what follows (from the
    // start again when looping) and queued again. The buffers still queued.
    int refill(unsigned source);

    // On the mixer's opening thread, with its context current: makes the
    // buffer of a sound made while the device was being opened (upload), or
    // lets its samples go when the device could not be opened (drop).
    void uploadDeferred();
    void dropDeferred();

private:
    // Makes the buffer(s) now, or defers them to a device being opened;
    // false (nothing kept) when no mixer is open or the mixer fails.
    bool finishInit();
    // Makes the buffer(s) and uploads the kept samples (a decoded sound);
    // false on a mixer error. The mixer's context must be current.
    bool makeBuffers();

    // Decodes the next stretch into buffer; false at the end of a sound
    // that does not loop.
    bool fillBuffer(unsigned buffer);

    int format_;
    unsigned long dataSize_;
    int sampleRate_;
    unsigned buffer_;
    bool looping_;
    bool streamed_;
    caf::FileStream stream_;  // streamed: the open file
    uint64_t nextPacket_;
    unsigned streamBuffers_[STREAM_BUFFERS];
    std::vector<uint8_t> scratch_;  // one stretch of decoded PCM
    std::vector<uint8_t> samples_;  // decoded samples until uploaded
    std::atomic<bool> deferred_{false};  // buffer still to be made (see above)
};
