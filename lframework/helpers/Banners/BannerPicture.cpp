#include "helpers/Banners/BannerPicture.h"

#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>

#include "native/FileManager.h"
#include "native/ImageChecker.h"
#include "native/Threads.h"
#include "sys/Thread.h"
#include "visual/images/Image.h"

namespace Banners {

namespace {

// The pictures found not to decode: path -> the size and hash of the bytes
// that did not. Entries exist only for broken files, at most one per path;
// past the bound one is dropped (that picture is then tried once more, on
// a worker). Never destroyed: a worker may still decode while the process
// ends.
struct UndecodableBytes {
    size_t size = 0;
    size_t hash = 0;
};
constexpr size_t kMaxUndecodable = 4 * kMaxPictureIds;

struct Undecodable {
    std::mutex lock;
    std::map<std::string, UndecodableBytes> files;
};
Undecodable& undecodable() {
    static Undecodable* const known = new Undecodable;
    return *known;
}

UndecodableBytes keyOf(const std::vector<uint8_t>& bytes) {
    return {bytes.size(),
            std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))};
}

// Notes the outcome of decoding the bytes of the file at path. True when
// the file is newly known bad.
bool noteDecoding(const std::string& path, const std::vector<uint8_t>& bytes, bool decoded) {
    const UndecodableBytes key = decoded ? UndecodableBytes{} : keyOf(bytes);
    Undecodable& known = undecodable();
    std::lock_guard<std::mutex> hold(known.lock);
    if (decoded) {
        known.files.erase(path);
        return false;
    }
    auto it = known.files.find(path);
    if (it != known.files.end() && it->second.size == key.size && it->second.hash == key.hash) return false;
    if (it == known.files.end() && known.files.size() >= kMaxUndecodable) known.files.erase(known.files.begin());
    known.files[path] = key;
    return true;
}

}  // namespace

bool isKnownUndecodable(const std::string& path, const std::vector<uint8_t>& bytes) {
    Undecodable& known = undecodable();
    {
        std::lock_guard<std::mutex> hold(known.lock);
        if (known.files.find(path) == known.files.end()) return false;
    }
    // Hashed outside the lock; only the files known bad get here.
    const UndecodableBytes key = keyOf(bytes);
    std::lock_guard<std::mutex> hold(known.lock);
    auto it = known.files.find(path);
    return it != known.files.end() && it->second.size == key.size && it->second.hash == key.hash;
}

void forgetUndecodablePicturesForTesting() {
    Undecodable& known = undecodable();
    std::lock_guard<std::mutex> hold(known.lock);
    known.files.clear();
}

PictureCheck checkPictureHeader(const uint8_t* bytes, size_t length, PictureLimit limit, int* width, int* height) {
    if (!bytes || length == 0) return PictureCheck::Missing;
    if (!LNative::ImageChecker::isImageHeader(bytes, length, length)) return PictureCheck::NotAPicture;
    const int format = LNative::ImageChecker::getImageFormat(reinterpret_cast<const char*>(bytes), length);
    int w = 0, h = 0;
    if (!LImage::readPictureSize(format, bytes, length, w, h)) return PictureCheck::NotAPicture;
    if (width) *width = w;
    if (height) *height = h;
    return limit.fits(w, h) ? PictureCheck::Ok : PictureCheck::TooLarge;
}

PictureCheck checkPictureFile(const std::string& path, PictureLimit limit, std::vector<uint8_t>& bytes, int* width,
                              int* height) {
    bytes.clear();
    if (path.empty() || !LNative::FileManager::readBytes(path, bytes, kMaxPictureBytes) || bytes.empty())
        return PictureCheck::Missing;
    return checkPictureHeader(bytes.data(), bytes.size(), limit, width, height);
}

LImage::LoadStatus decodePictureFile(const std::string& path, PictureLimit limit, Texture2DPixelFormat format,
                                     LImage::Picture& out) {
    out.clear();
    std::vector<uint8_t> bytes;
    switch (checkPictureFile(path, limit, bytes)) {
    case PictureCheck::Ok: break;
    case PictureCheck::Missing: return LImage::LoadStatus::Truncated;
    case PictureCheck::NotAPicture: return LImage::LoadStatus::Unsupported;
    case PictureCheck::TooLarge: return LImage::LoadStatus::TooLarge;
    }
    const int code = LNative::ImageChecker::getImageFormat(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    LImage::LoadStatus status = LImage::decodePicture(code, bytes.data(), bytes.size(), format, nullptr, out);
    if (status == LImage::LoadStatus::Ok && (!out.pixels || out.imageWidth <= 0 || out.imageHeight <= 0))
        status = LImage::LoadStatus::Corrupt;
    // A lack of memory says nothing about the bytes; any other failure of a
    // body whose header passed does not change until the bytes do.
    if (status != LImage::LoadStatus::OutOfMemory &&
        noteDecoding(path, bytes, status == LImage::LoadStatus::Ok))
        std::fprintf(stderr, "Banner picture %s does not decode (%s); it is not shown until its file changes\n",
                     path.c_str(), LImage::describe(status));
    return status;
}

PreparedPictureTexture* PreparedPictureTexture::initWithPicture(LImage::Picture& picture, LString* file,
                                                                PictureLimit limit) {
    if (!LObject::init()) return nullptr;
    reg();
    prepareForInitialization();
    path = file;
    limit_ = limit;
    takePicture(picture);
    calculateForQuickDrawing();
    return this;
}

void PreparedPictureTexture::rebind() {
    // The file may have been replaced since: the same limit holds.
    if (!path || name != kNoName) return;
    LImage::Picture picture;
    loadStatus_ = decodePictureFile(path->asUtf8(), limit_, pixelFormat, picture);
    if (loadStatus_ == LImage::LoadStatus::Ok)
        takePicture(picture);
    else
        freeOwnedPixels();
}

}  // namespace Banners

// ---- BannerPicture ----

BannerPicture* BannerPicture::create(LString* path, Banners::PictureLimit limit, bool rgb565) {
    if (!path) return nullptr;
    std::vector<uint8_t> bytes;
    int w = 0, h = 0;
    // The header only: a picture over the limit, or one a worker already
    // found not to decode, is refused here, before anything is decoded or a
    // worker started.
    if (Banners::checkPictureFile(path->asUtf8(), limit, bytes, &w, &h) != Banners::PictureCheck::Ok ||
        Banners::isKnownUndecodable(path->asUtf8(), bytes))
        return nullptr;
    BannerPicture* p = LAlloc<BannerPicture>();
    if (!p->init()) {
        p->release();
        return nullptr;
    }
    p->setSize(Vector{float(w), float(h)});
    auto job = std::make_shared<Job>();
    job->path = path->asUtf8();
    job->limit = limit;
    job->format = rgb565 ? Texture2DPixelFormat::RGB565 : Texture2DPixelFormat::RGBA8888;
    p->job_ = job;
    const bool started = LNative::Threads::launchTask([job] {
        // A program on its way out decodes nothing more.
        if (!LNative::Threads::stopRequested()) {
            job->onMainThread = LSys::isProcessMainThread();
            job->ok = Banners::decodePictureFile(job->path, job->limit, job->format, job->picture) ==
                      LImage::LoadStatus::Ok;
        }
        job->done.store(true, std::memory_order_release);
    });
    // Without a worker nothing is decoded here either: the picture fails.
    if (!started) job->done.store(true, std::memory_order_release);
    return LAutorelease(p);
}

void BannerPicture::dealloc() {
    // A worker still running finishes on its own; its texels are dropped
    // with the last reference to the job.
    job_.reset();
    onFailure = nullptr;
    onShown = nullptr;
    BaseElement::dealloc();
}

bool BannerPicture::isDecoding() const { return job_ && !job_->done.load(std::memory_order_acquire); }

void BannerPicture::update(float dt) {
    BaseElement::update(dt);
    if (job_ && job_->done.load(std::memory_order_acquire)) takePicture();
}

void BannerPicture::takePicture() {
    std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    decodedOnMain_ = job->onMainThread;
    if (job->ok) {
        Banners::PreparedPictureTexture* texture = LAlloc<Banners::PreparedPictureTexture>();
        if (texture->initWithPicture(job->picture, LString::createFromStdString(job->path), job->limit)) {
            if (Image* image = Image::create(texture)) {
                image->setAnchors(ANCHOR_LEFT_TOP, ANCHOR_LEFT_TOP);
                addChild(image);
                shown_ = true;
            }
        }
        texture->release();
    }
    LRetainScope keepSelf(this);
    if (shown_) {
        if (onShown) onShown();
        return;
    }
    failed_ = true;
    if (onFailure) onFailure();
}
