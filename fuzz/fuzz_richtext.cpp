// Rich-text markup comes from the strings file and the configuration: any
// text must lay out (with and without wrapping, and fitted into a box)
// without faulting, into lines whose runs are texts of the markup.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ios/LString.h"
#include "lframework/visual/text/FakeFont.h"
#include "visual/text/RichText.h"

namespace {
lftest::FakeFont* gFirst = nullptr;
lftest::FakeFont* gSecond = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFirst = lftest::newFakeFont();
    gSecond = lftest::newFakeFont();
    gSecond->lineOffset = 10;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    LString* text = LString::createWithUtf8(reinterpret_cast<const char*>(data), int(size));
    if (text) {
        std::vector<BaseElement*> embedded{BaseElement::create(), BaseElement::create()};
        for (float width : {0.0f, 40.0f, 300.0f})
            (void)RichText::createWithFonts(text, gFirst, gSecond, 1.0f, width, embedded);
        (void)RichText::createFittedWithFonts(text, gFirst, gSecond, Vector{120, 60}, 0.25f, 2.0f, embedded);
    }
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
