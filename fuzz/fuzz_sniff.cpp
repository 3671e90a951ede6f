// Picture sniffing looks at the first bytes of downloaded and cached files:
// any bytes must give one of the known format codes, and a header that the
// light check accepts must be recognised as that format.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "ios/LData.h"
#include "native/ImageChecker.h"

using LNative::ImageChecker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int format = ImageChecker::getImageFormat(reinterpret_cast<const char*>(data), size);
    fuzzsupport::check(format >= LNative::IMAGE_FORMAT_JPEG && format <= LNative::IMAGE_FORMAT_WEBP);
    for (uint64_t total : {uint64_t(size), uint64_t(size) * 2 + 7, uint64_t(1) << 40}) {
        if (ImageChecker::isImageHeader(data, size, total)) {
            fuzzsupport::check(format == LNative::IMAGE_FORMAT_PNG || format == LNative::IMAGE_FORMAT_JPEG ||
                               format == LNative::IMAGE_FORMAT_WEBP);
        }
    }
    LData* bytes = LData::dataWithBytes(data, int(size));
    (void)ImageChecker::isImage(bytes);
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
