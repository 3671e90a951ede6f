/*
 * Holds an owned byte buffer whose length is kept in length_ and whose block is owned by a
 * unique_ptr. Apart from dealloc, only setLength and setBytesTakingOwnership replace the block,
 * and every initialiser reaches one of them. The static creators allocate with new, run an
 * initialiser and pass the result to finish, which releases or autoreleases the object. Reads
 * check bounds against length_. Base64 encoding works on a raw pointer and length, so it serves
 * both this buffer and the platform vector. File access goes through LSys.
 */
#include "ios/LData.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "sys/Files.h"

namespace {

// initialised is the initialiser's result, null on failure; the object then drops its single
// creation reference and null is returned, otherwise it goes on the calling thread's autorelease
// list.
LData* finish(LData* d, LData* initialised) {
    if (!initialised) {
        d->release();
        return nullptr;
    }
    d->autorelease();
    return d;
}

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// The result is empty (length 0, null block) because allocation zero-fills it; no initialiser
// runs.
LData* LData::allocAndAutorelease() {
    LData* d = new LData;
    d->autorelease();
    return d;
}

LData* LData::dataWithBytes(const void* bytes, int length) {
    LData* d = new LData;
    return finish(d, d->initWithBytes(bytes, length));
}

LData* LData::dataWithContentsOfFile(LString* path) {
    LData* d = new LData;
    return finish(d, d->initWithContentsOfFile(path));
}

LData* LData::dataWithNSData(const LPlatformData* data) {
    if (!data) return nullptr;
    LData* d = new LData;
    return finish(d, d->initWithNSData(data));
}

void LData::setBytesTakingOwnership(uint8_t* bytes, int length) {
    bytes_.reset(bytes);
    // A null block forces length 0 whatever length says, so (nullptr, 5) gives an empty buffer and
    // length_ never counts bytes that are not there.
    length_ = bytes ? std::max(length, 0) : 0;
}

bool LData::setLength(int n) {
    if (n < 0) return false;
    // At least one byte is allocated, so length 0 still gets a non-null block; nothrow turns a
    // failed allocation into false with the old contents untouched.
    uint8_t* block = new (std::nothrow) uint8_t[n > 0 ? size_t(n) : 1];
    if (!block) return false;
    // Growing from 4 to 10 bytes keeps 4 and zeroes 6; shrinking from 10 to 3 keeps 3 and zeroes
    // none.
    const int keep = std::min(n, length_);
    if (keep > 0) std::memcpy(block, bytes_.get(), size_t(keep));
    if (n > keep) std::memset(block + keep, 0, size_t(n - keep));
    bytes_.reset(block);
    length_ = n;
    return true;
}

LData* LData::initWithSize(int n) {
    // Resizing to 0 first drops the old contents, so the second call only zero-fills; otherwise
    // reinitialising would keep the first min(n, old length) bytes.
    if (!setLength(0) || !setLength(n)) return nullptr;
    return this;
}

LData* LData::initWithBytes(const void* bytes, int n) {
    // Null bytes is accepted only with n == 0, which gives an empty buffer.
    if (n < 0 || (n > 0 && !bytes)) return nullptr;
    if (!initWithSize(n)) return nullptr;
    if (n > 0) std::memcpy(bytes_.get(), bytes, size_t(n));
    return this;
}

LData* LData::initWithData(LData* other) {
    if (!other) return nullptr;
    // Copying from itself would wipe its own bytes in initWithSize before the copy, so it returns
    // at once.
    if (other == this) return this;
    return initWithBytes(other->bytes_.get(), other->length_);
}

LData* LData::initWithContentsOfFile(LString* path) {
    if (!path) return nullptr;
    const std::string file = path->asUtf8();
    // A missing file fails with the old contents kept; after the next line any failure leaves the
    // buffer empty.
    if (!LSys::exists(file)) return nullptr;
    setBytesTakingOwnership(nullptr, 0);
    // Files up to the size the length field can hold.
    uint8_t* block = nullptr;
    // The callback allocates the block that readWhole fills and records it, so this method can
    // free it on failure or adopt it on success.
    LSys::ReadResult r = LSys::readWhole(file, uint64_t(INT32_MAX), [&block](size_t size) -> uint8_t* {
        block = new (std::nothrow) uint8_t[size > 0 ? size : 1];
        return block;
    });
    if (r.status != LSys::ReadStatus::ok || r.length == 0) {
        delete[] block;
        return nullptr;
    }
    setBytesTakingOwnership(block, int(r.length));
    return this;
}

LData* LData::initWithNSData(const LPlatformData* data) {
    if (!data) return nullptr;
    // A larger vector could not be described by the int length, so it is refused rather than
    // truncated.
    if (data->size() > size_t(INT32_MAX)) return nullptr;
    return initWithBytes(data->data(), static_cast<int>(data->size()));
}

bool LData::isEqualToData(LData* other) { return other == this; }

bool LData::getBytesrange(void* buffer, LRange range) {
    if (!buffer || range.location < 0 || range.length < 0) return false;
    // The sum is taken in 64 bits so that a large location plus a length cannot wrap round and
    // pass the check.
    if (int64_t(range.location) + int64_t(range.length) > int64_t(length_)) return false;
    if (range.length > 0) std::memcpy(buffer, bytes_.get() + range.location, size_t(range.length));
    return true;
}

bool LData::getByteslength(void* buffer, unsigned n) {
    if (!buffer || uint64_t(n) > uint64_t(std::max(length_, 0))) return false;
    if (n > 0) std::memcpy(buffer, bytes_.get(), n);
    return true;
}

void LData::getBytes(void* buffer) {
    if (buffer && length_ > 0) std::memcpy(buffer, bytes_.get(), size_t(length_));
}

std::string LData::base64encode(const uint8_t* bytes, size_t length) {
    std::string out;
    if (!bytes || length == 0) return out;
    // Each 3 input bytes become 4 characters and a partial group is padded to 4: 5 bytes reserve
    // (5 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form a 24-bit value that is read as four 6-bit indices, highest first.
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out.push_back(kBase64Alphabet[(v >> 18) & 63]);
        out.push_back(kBase64Alphabet[(v >> 12) & 63]);
        out.push_back(kBase64Alphabet[(v >> 6) & 63]);
        out.push_back(kBase64Alphabet[v & 63]);
    }
    const size_t rest = length - i;
    // The single byte 0xFF gives v = 0xFF0000, the indices 63 and 48, then two pads.
    if (rest == 1) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        out.push_back(kBase64Alphabet[(v >> 18) & 63]);
        out.push_back(kBase64Alphabet[(v >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out.push_back(kBase64Alphabet[(v >> 18) & 63]);
        out.push_back(kBase64Alphabet[(v >> 12) & 63]);
        out.push_back(kBase64Alphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string LData::base64encode(const LPlatformData* data) {
    if (!data) return std::string();
    return base64encode(data->data(), data->size());
}

LString* LData::getBase64String() {
    return LString::createFromStdString(base64encode(bytes_.get(), size_t(std::max(length_, 0))));
}

LPlatformData LData::getNSSData() {
    // An empty buffer gives an empty vector instead of a range over a null block.
    if (!bytes_ || length_ <= 0) return LPlatformData();
    return LPlatformData(bytes_.get(), bytes_.get() + length_);
}

bool LData::doWriteToFile(LString* path, bool backup) {
    if (!path) return false;
    const std::string file = path->asUtf8();
    const bool written = LSys::writeAtomically(file, bytes_.get(), size_t(std::max(length_, 0)));
    // This system has no per-file backup attribute: excluding a file from
    // backup succeeds when the file exists.
    if (backup) return written;
    return written && LSys::exists(file);
}

void LData::dealloc() {
    // The block is freed here before LObject::dealloc deletes the object.
    bytes_.reset();
    length_ = 0;
    LObject::dealloc();
}
