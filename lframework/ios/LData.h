#pragma once
// LData: an owned byte buffer with file reading and writing, Base64 text
// and conversion to and from the platform's data type.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ios/LObject.h"
#include "ios/LString.h"

// The platform's data type on this system.
using LPlatformData = std::vector<uint8_t>;

class LData : public LObject {
public:
    const char* className() const override { return "LData"; }

    static LData* alloc() { return new LData; }
    static LData* allocAndAutorelease();
    static LData* dataWithBytes(const void* bytes, int length);
    // The file's bytes; null for a missing or empty file.
    static LData* dataWithContentsOfFile(LString* path);
    // Null for null.
    static LData* dataWithNSData(const LPlatformData* data);

    // n zeroed bytes; null for a negative n.
    virtual LData* initWithSize(int n);
    virtual LData* initWithData(LData* other);
    virtual LData* initWithContentsOfFile(LString* path);
    virtual LData* initWithBytes(const void* bytes, int n);
    virtual LData* initWithNSData(const LPlatformData* data);

    // Identity only.
    virtual bool isEqualToData(LData* other);
    // Copies range.length bytes from range.location; a range not inside the
    // buffer copies nothing and gives false.
    virtual bool getBytesrange(void* buffer, LRange range);
    // Copies the first n bytes; n above the length copies nothing, false.
    virtual bool getByteslength(void* buffer, unsigned n);
    virtual void getBytes(void* buffer);
    virtual LString* getBase64String();
    virtual LPlatformData getNSSData();
    virtual bool doWriteToFile(LString* path, bool backup);

    static std::string base64encode(const LPlatformData* data);
    static std::string base64encode(const uint8_t* bytes, size_t length);

    int length() const { return length_; }
    const uint8_t* bytes() const { return bytes_.get(); }
    uint8_t* mutableBytes() { return bytes_.get(); }
    // Replaces the contents with a block allocated with new uint8_t[]; the
    // buffer owns it from now on. A negative length counts as 0.
    void setBytesTakingOwnership(uint8_t* bytes, int length);
    // Resizes to n bytes, keeping the first min(n, length) and zeroing the
    // rest; false (nothing changed) for a negative n or when out of memory.
    bool setLength(int n);

    void dealloc() override;

private:
    int length_;
    std::unique_ptr<uint8_t[]> bytes_;
};
