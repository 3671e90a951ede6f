// Element trees in protobuf form are resources: whatever the file holds,
// the factory must build a tree (or nothing) without faulting, and the tree
// must be usable: cloned, its timelines played and stepped.
#include <cstddef>
#include <cstdint>

#include "ios/LData.h"
#include "visual/BaseElement.h"
#include "visual_res/factory/ElementFactory.h"

namespace {
void exercise(BaseElement* e, int depth) {
    if (!e || depth > 64) return;
    for (int i = 0; i < e->getTimelinesCount() && i < 8; ++i) e->playTimeline(i);
    for (int step = 0; step < 3; ++step) e->update(0.4f);
    for (int i = 0; i < e->childrenCount() && i < 16; ++i) exercise(e->getChild(i), depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LData* bytes = LData::dataWithBytes(data, int(size));
    ElementFactory* factory = ElementFactory::create();
    BaseElement* root = factory->generateElement(bytes);
    if (root) {
        exercise(root, 0);
        exercise(root->clone(true, true, false), 0);
    }
    LAutoReleasePool::instance()->performAutorelease();
    return 0;
}
