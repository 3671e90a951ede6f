#pragma once
// Banner pictures as the screens show them. A picture comes from the
// banner server, so it is outside data: its header must state a size that
// its slot can show (Banners::pictureLimit) before a byte of it is
// decoded, and decoding runs on a worker thread, never on the main thread.
//
// Threads: the checks and decodePictureFile run on any thread and make no
// counted object. BannerPicture is made and updated on the main thread;
// its worker only fills plain memory that the element takes over at its
// first update after the worker is done. A worker that starts after the
// program began to end decodes nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Texture2D.h"
#include "gfx/image/PictureDecoder.h"
#include "helpers/Banners/BannerFeed.h"
#include "ios/LString.h"
#include "visual/BaseElement.h"

namespace Banners {

enum class PictureCheck {
    Ok,
    Missing,      // no file, an empty one, or one over kMaxPictureBytes
    NotAPicture,  // not a PNG, JPEG or WebP header
    TooLarge,     // the header states more than the limit
};

// The header of picture bytes: a PNG, JPEG or WebP whose stated size fits
// the limit (width and height set when known). Nothing is decoded.
PictureCheck checkPictureHeader(const uint8_t* bytes, size_t length, PictureLimit limit, int* width = nullptr,
                                int* height = nullptr);
// Reads the file (at most kMaxPictureBytes) into bytes and checks its
// header.
PictureCheck checkPictureFile(const std::string& path, PictureLimit limit, std::vector<uint8_t>& bytes,
                              int* width = nullptr, int* height = nullptr);
// Reads, checks and decodes a picture file into texels in the given pixel
// format. TooLarge (nothing decoded) for a picture over the limit. A file
// whose header passes and whose body does not decode is recorded as known
// undecodable (see isKnownUndecodable); one that decodes is no longer.
LImage::LoadStatus decodePictureFile(const std::string& path, PictureLimit limit, Texture2DPixelFormat format,
                                     LImage::Picture& out);
// Whether these bytes, read from the file at path, are what an earlier
// decodePictureFile of that file found not to decode. Keyed by the path
// and the bytes themselves, so a file whose bytes changed (a new download)
// is not known bad; nothing is decoded here. Any thread.
bool isKnownUndecodable(const std::string& path, const std::vector<uint8_t>& bytes);
// Forgets every picture known not to decode (tests start from nothing).
void forgetUndecodablePicturesForTesting();

// A texture over texels decoded elsewhere. Made on the main thread; on a
// lost graphics context it reads its file again within the same limit.
class PreparedPictureTexture : public FileTexture2D {
public:
    const char* className() const override { return "PreparedPictureTexture"; }
    // Takes the picture's texels (registered); file is the picture's path.
    PreparedPictureTexture* initWithPicture(LImage::Picture& picture, LString* file, PictureLimit limit);
    void rebind() override;

private:
    PictureLimit limit_;
};

}  // namespace Banners

// An element that shows a banner picture. Its size is the size the
// picture's header states, from the start; the texels are decoded on a
// worker thread and the picture (an Image child at the element's top left,
// filling it) appears at the first update after the worker is done.
class BannerPicture : public BaseElement {
public:
    const char* className() const override { return "BannerPicture"; }
    // Autoreleased, or null (nothing decoded, no worker started) when the
    // file is missing, not a picture, larger than the limit or known not to
    // decode (Banners::isKnownUndecodable). rgb565
    // picks 16-bit RGB 565 texels, else RGBA 8888.
    static BannerPicture* create(LString* path, Banners::PictureLimit limit, bool rgb565);
    void update(float dt) override;
    void dealloc() override;

    // The worker has not finished yet.
    bool isDecoding() const;
    // The picture was decoded and is shown.
    bool hasPicture() const { return shown_; }
    // The decoding failed (the file changed or is damaged): nothing shows.
    bool hasFailed() const { return failed_; }
    // Whether the texels shown were decoded on the process's main thread.
    bool wasDecodedOnMainThread() const { return decodedOnMain_; }
    // Told once, on the main thread, when the decoding failed.
    std::function<void()> onFailure;
    // Told once, on the main thread, when the decoded picture is shown.
    std::function<void()> onShown;

private:
    struct Job {
        std::string path;
        Banners::PictureLimit limit;
        Texture2DPixelFormat format = Texture2DPixelFormat::RGBA8888;
        LImage::Picture picture;
        bool ok = false;
        bool onMainThread = false;
        std::atomic<bool> done{false};
    };
    // Takes the worker's texels over when it is done.
    void takePicture();

    std::shared_ptr<Job> job_;
    bool shown_ = false;
    bool failed_ = false;
    bool decodedOnMain_ = false;
};
