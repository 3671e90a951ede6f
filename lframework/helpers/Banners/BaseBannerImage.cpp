// The picture of a banner. Kept apart from the feed reading so that the
// readers can be built without the renderer.
#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BannerPicture.h"
#include "helpers/Banners/BaseBanner.h"
#include "visual/images/Image.h"

Image* BaseBanner::getImage(bool rgb565) {
    LString* path = getImagePath();
    if (!path) return nullptr;
    const Banners::PictureLimit limit = Banners::pictureLimit(slotType);
    LImage::Picture picture;
    const Texture2DPixelFormat format = rgb565 ? Texture2DPixelFormat::RGB565 : Texture2DPixelFormat::RGBA8888;
    if (Banners::decodePictureFile(path->asUtf8(), limit, format, picture) != LImage::LoadStatus::Ok) return nullptr;
    auto* texture = LAlloc<Banners::PreparedPictureTexture>();
    Image* image = texture->initWithPicture(picture, path, limit) ? Image::create(texture) : nullptr;
    texture->release();
    return image;
}

BannerPicture* BaseBanner::getPicture(bool rgb565) {
    return BannerPicture::create(getImagePath(), Banners::pictureLimit(slotType), rgb565);
}
