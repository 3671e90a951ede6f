#pragma once
// One loaded sound: a mixer buffer filled from a CAF file of the bundle
// (IMA4 decoded by the framework, linear PCM as it is). Built by the
// resource manager for entries of the sound types, usually on the loader
// thread; the sample data is freed once uploaded.

#include "ios/LObject.h"

class LString;

class OALSound : public LObject {
public:
    const char* className() const override { return "OALSound"; }
    // Loads the file at path into a new buffer; false (and nothing kept)
    // when the file cannot be read or decoded or no mixer is open.
    virtual bool initWithPath(LString* path);
    // Deletes the buffer.
    void dealloc() override;

    // Resource loader for sound entries: the bundle file name is resolved in
    // the bundle; an autoreleased sound or null.
    static LObject* loadFromBundle(LString* name, const void* info, int id);

    unsigned getBuffer() const { return buffer_; }
    int getFormat() const { return format_; }
    int getSampleRate() const { return sampleRate_; }
    // Bytes uploaded to the buffer.
    unsigned long getDataSize() const { return dataSize_; }
    bool isLooping() const { return looping_; }
    void setLooping(bool looping) { looping_ = looping; }

private:
    int format_;
    unsigned long dataSize_;
    int sampleRate_;
    unsigned buffer_;
    bool looping_;
};
