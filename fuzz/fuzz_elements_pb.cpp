// Element trees in protobuf form are resources: whatever the file holds,
// the factory must build a tree (or nothing) without faulting, and the tree
// must be usable: cloned, its timelines played and stepped.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "ios/LData.h"
#include "visual/BaseElement.h"
#include "visual/factory/ElementFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LData* bytes = LData::dataWithBytes(data, int(size));
    ElementFactory* factory = ElementFactory::create();
    BaseElement* root = factory->generateElement(bytes);
    if (root) {
        fuzzsupport::exercise(root);
        fuzzsupport::exercise(root->clone(true, true, false));
    }
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
