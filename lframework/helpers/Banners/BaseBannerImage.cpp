// The picture of a banner. Kept apart from the feed reading so that the
// readers can be built without the renderer.
#include <vector>

#include "gfx/Texture2D.h"
#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BaseBanner.h"
#include "native/FileManager.h"
#include "native/ImageChecker.h"
#include "visual/images/Image.h"

Image* BaseBanner::getImage(bool rgb565) {
    LString* path = getImagePath();
    if (!path) return nullptr;
    std::vector<uint8_t> bytes;
    if (!LNative::FileManager::readBytes(path->asUtf8(), bytes, Banners::kMaxPictureBytes) || bytes.empty())
        return nullptr;
    if (!LNative::ImageChecker::isImageHeader(bytes.data(), bytes.size(), bytes.size())) return nullptr;

    FileTexture2D* texture = LAlloc<FileTexture2D>();
    const Texture2DPixelFormat format = rgb565 ? Texture2DPixelFormat::RGB565 : Texture2DPixelFormat::RGBA8888;
    if (!texture->initWithBytesAndPath(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), path, false,
                                       format) ||
        texture->loadStatus() != LImage::LoadStatus::Ok) {
        texture->release();
        return nullptr;
    }
    Image* image = Image::create(texture);
    texture->release();
    return image;
}
