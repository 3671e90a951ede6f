/*
 * Builds HBox rows and VBox columns and lays out their children. Each box keeps a running
 * position, nextPosition. addChild takes the first free index, and addChildwithID places the child
 * at the running position, advances it by the child's size plus the gap, and sets the box's
 * main-axis size to the position minus one gap. updateChildrenPosition recomputes every slot from
 * 0 using each child's scale. Removal triggers it only when relayoutOnRemoval is set. Both XML
 * factories read their parameters through one shared reader.
 */
#include "visual/primitives/LayoutBox.h"

#include "ios/XMLNode.h"

namespace {

struct XmlBoxParams {
    float gap = 0;
    int alignment = 0;
    float width = 0;
};

// A null node yields gap 0, alignment 0 and width 0. The alignment is parsed only when an "align"
// attribute exists, and the same "width" attribute feeds both box kinds.
XmlBoxParams readBoxParams(XMLNode* node) {
    XmlBoxParams p;
    if (!node) return p;
    p.gap = node->floatAttr(LString::createWithUtf8("offset"), 0.0f);
    LString* alignKey = LString::createWithUtf8("align");
    if (node->hasAttr(alignKey)) p.alignment = BaseElement::parseAlignmentString(node->stringAttr(alignKey, nullptr));
    p.width = node->floatAttr(LString::createWithUtf8("width"), 0.0f);
    return p;
}

}  // namespace

// ---------------------------------------------------------------- HBox

HBox* HBox::createWithOffsetAlignHeight(float g, int align, float h) {
    HBox* box = LAlloc<HBox>();
    // A failed init releases the allocation and returns null, so only a fully initialised box is
    // autoreleased.
    if (!box->initWithOffsetAlignHeight(g, align, h)) {
        box->release();
        return nullptr;
    }
    return LAutorelease(box);
}

HBox* HBox::createFromXML(XMLNode* node) {
    const XmlBoxParams p = readBoxParams(node);
    return createWithOffsetAlignHeight(p.gap, p.alignment, p.width);
}

HBox* HBox::initWithOffsetAlignHeight(float g, int align, float h) {
    // Returns null when base initialisation fails; the running position starts at 0 so the first
    // child lands at x 0.
    if (!BaseElement::init()) return nullptr;
    gap = g;
    alignment = align;
    height = h;
    nextPosition = 0;
    return this;
}

int HBox::addChild(BaseElement* child) {
    // Without a children array there is no index to use, so -1 is returned and nothing is added.
    if (!children) return -1;
    const int id = children->firstFreeIndex();
    addChildwithID(child, id);
    return id;
}

void HBox::addChildwithID(BaseElement* child, int id) {
    BaseElement::addChildwithID(child, id);
    // The base class is called first even for a null child or a negative id; only the placement
    // below is skipped.
    if (!child || id < 0) return;
    // Only a single pure edge value matches here; a combined value such as bottom plus left leaves
    // the child's anchors as they were.
    if (alignment == ANCHOR_BOTTOM || alignment == ANCHOR_VCENTER || alignment == ANCHOR_TOP) {
        const signed char bits = static_cast<signed char>(alignment | ANCHOR_LEFT);
        child->anchor = bits;
        child->parentAnchor = bits;
    }
    child->x = nextPosition;
    nextPosition += gap + child->width;
    // Gap 10 with children 30 and 20 wide gives x 0 and 40, running position 70 and box width 60.
    width = nextPosition - gap;
}

void HBox::updateChildrenPosition() {
    nextPosition = 0;
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (!c) continue;
        // The offset is -(1 - scaleX) * width / 2: width 100 at scaleX 0.5 gives x = running
        // position - 25, and the slot then advances by 50 plus the gap.
        c->x = nextPosition + (1.0f - c->scaleX) * c->width * -0.5f;
        if (alignment == ANCHOR_BOTTOM)
            c->y += (1.0f - c->scaleY) * height * 0.5f;
        else if (alignment == ANCHOR_TOP)
            c->y += (1.0f - c->scaleY) * height * -0.5f;
        nextPosition += c->scaleX * c->width + gap;
    }
    width = nextPosition - gap;
}

void HBox::removeChildWithID(int id) {
    BaseElement::removeChildWithID(id);
    // Without the flag the remaining children keep their positions and the running position is not
    // reduced.
    if (relayoutOnRemoval) updateChildrenPosition();
}

// ---------------------------------------------------------------- VBox

VBox* VBox::createWithOffsetAlignWidth(float g, int align, float w) {
    VBox* box = LAlloc<VBox>();
    if (!box->initWithOffsetAlignWidth(g, align, w)) {
        box->release();
        return nullptr;
    }
    return LAutorelease(box);
}

VBox* VBox::createFromXML(XMLNode* node) {
    const XmlBoxParams p = readBoxParams(node);
    return createWithOffsetAlignWidth(p.gap, p.alignment, p.width);
}

VBox* VBox::initWithOffsetAlignWidth(float g, int align, float w) {
    if (!BaseElement::init()) return nullptr;
    gap = g;
    alignment = align;
    width = w;
    nextPosition = 0;
    return this;
}

int VBox::addChild(BaseElement* child) {
    if (!children) return -1;
    const int id = children->firstFreeIndex();
    addChildwithID(child, id);
    return id;
}

void VBox::addChildwithID(BaseElement* child, int id) {
    BaseElement::addChildwithID(child, id);
    if (!child || id < 0) return;
    // As in HBox, only a pure right, horizontal-centre or left value rewrites the anchors,
    // combined here with top.
    if (alignment == ANCHOR_RIGHT || alignment == ANCHOR_HCENTER || alignment == ANCHOR_LEFT) {
        const signed char bits = static_cast<signed char>(alignment | ANCHOR_TOP);
        child->anchor = bits;
        child->parentAnchor = bits;
    }
    child->y = nextPosition;
    nextPosition += gap + child->height;
    // Gap 5 with children 40 and 20 tall gives y 0 and 45, running position 70 and box height 65.
    height = nextPosition - gap;
}

void VBox::updateChildrenPosition() {
    nextPosition = 0;
    for (int i = 0; children && i <= children->lastIndex(); ++i) {
        BaseElement* c = children->objectAtIndex(i);
        if (!c) continue;
        // The same scale compensation applies on the vertical axis: height 60 at scaleY 0.5 puts y
        // 15 above the running position.
        c->y = nextPosition + (1.0f - c->scaleY) * c->height * -0.5f;
        if (alignment == ANCHOR_RIGHT)
            c->x += (1.0f - c->scaleX) * width * 0.5f;
        else if (alignment == ANCHOR_LEFT)
            c->x += (1.0f - c->scaleX) * width * -0.5f;
        nextPosition += c->scaleY * c->height + gap;
    }
    height = nextPosition - gap;
}

void VBox::removeChildWithID(int id) {
    BaseElement::removeChildWithID(id);
    if (relayoutOnRemoval) updateChildrenPosition();
}

void VBox::removeAllChildren() {
    BaseElement::removeAllChildren();
    // Resetting the running position lets the next added child start again at y 0.
    nextPosition = 0;
}
