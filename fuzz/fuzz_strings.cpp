// The strings file is a resource of the bundle: whatever it holds, reading
// it must not fault, and every lookup (any index, any locale) must give a
// string of the table or null.
#include <cstddef>
#include <cstdint>

#include "prefs/LocalizedStrings.h"
#include "ios/XMLDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XMLDocument* doc = XMLDocument::create();
    if (doc && doc->parseBytes(reinterpret_cast<const char*>(data), size)) {
        Strings* strings = LAlloc<Strings>();
        if (strings->initWithXML(doc->root())) {
            const int children = doc->root()->children()->count();
            for (int i : {-1, 0, 1, 2, children - 1, children, 70000}) {
                (void)strings->getString(i);
                for (const char* locale : {"en", "ru", "", "zz"})
                    (void)strings->getStringforLocale(i, LString::createWithUtf8(locale));
            }
        }
        strings->release();
    }
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
