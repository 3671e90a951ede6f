// Whether bytes are a picture: the decoder of their format (the program's
// own PNG decoder, libturbojpeg, libwebp) must take them whole. A header
// that looks right says nothing of the body, and a picture that passed here
// but then failed to load would be handed out (a banner shown and counted)
// with nothing to draw.
//
// Declared with the picture sniffing in native/ImageChecker.h; defined here
// because it needs the decoders, which sit above the platform layer.
#include <vector>

#include "gfx/image/PictureDecoder.h"
#include "native/FileManager.h"
#include "native/ImageChecker.h"

namespace LNative {

namespace {

// Largest picture file that is read to be checked.
constexpr uint64_t kMaxCheckedFileBytes = 64ull * 1024 * 1024;

bool decodesWhole(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return false;
    // The header check first: it is cheap and passes PNG, JPEG and WebP
    // only (the raw container, PVR and DDS are not pictures of this kind).
    if (!ImageChecker::isImageHeader(bytes, length, length)) return false;
    LImage::Picture picture;
    const int format = ImageChecker::getImageFormat(reinterpret_cast<const char*>(bytes), length);
    return LImage::decodePicture(format, bytes, length, Texture2DPixelFormat::RGBA8888, nullptr, picture) ==
           LImage::LoadStatus::Ok;
}

}  // namespace

bool ImageChecker::isImage(LData* data) {
    if (!data || data->length() <= 0 || !data->bytes()) return false;
    return decodesWhole(data->bytes(), size_t(data->length()));
}

bool ImageChecker::isImage(LString* path) {
    if (!path) return false;
    std::vector<uint8_t> bytes;
    if (!FileManager::readBytes(path->asUtf8(), bytes, kMaxCheckedFileBytes)) return false;
    return decodesWhole(bytes.data(), bytes.size());
}

}  // namespace LNative
