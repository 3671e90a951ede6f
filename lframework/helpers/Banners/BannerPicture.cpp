#include "helpers/Banners/BannerPicture.h"

#include "native/FileManager.h"
#include "native/ImageChecker.h"
#include "native/Threads.h"
#include "sys/Thread.h"
#include "visual/images/Image.h"

namespace Banners {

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
    const LImage::LoadStatus status = LImage::decodePicture(code, bytes.data(), bytes.size(), format, nullptr, out);
    if (status == LImage::LoadStatus::Ok && (!out.pixels || out.imageWidth <= 0 || out.imageHeight <= 0))
        return LImage::LoadStatus::Corrupt;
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
    // The header only: a picture over the limit is refused here, before
    // anything is decoded or a worker started.
    if (Banners::checkPictureFile(path->asUtf8(), limit, bytes, &w, &h) != Banners::PictureCheck::Ok) return nullptr;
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
    if (shown_) return;
    failed_ = true;
    LRetainScope keepSelf(this);
    if (onFailure) onFailure();
}
