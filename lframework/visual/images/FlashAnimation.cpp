/*
 * Builds an animated element tree by cloning one held by the current resource source, then drives
 * its parts together. Timeline calls go to the recursive BaseElement versions, so one id acts on
 * every descendant that has it. A named part can be swapped for an Image of another quad. That
 * image copies the part's fields, children and timelines and is added to the part's parent at the
 * part's index.
 */
#include "visual/images/FlashAnimation.h"

#include "visual/ResourceSource.h"
#include "visual/Timeline.h"
#include "visual/images/Image.h"

FlashAnimation* FlashAnimation::create() { return LCreate<FlashAnimation>(); }

FlashAnimation* FlashAnimation::createFromXML(XMLNode*) { return create(); }

FlashAnimation* FlashAnimation::createWithRes(int resourceId, bool relink) {
    ResourceSource* mgr = ResourceSource::current();
    if (!mgr) return nullptr;
    BaseElement* tree = dynamic_cast<BaseElement*>(mgr->getResource(resourceId));
    if (!tree) return nullptr;
    // Also null when the cloned tree is not a FlashAnimation.
    return dynamic_cast<FlashAnimation*>(tree->clone(true, true, relink));
}

BaseElement* FlashAnimation::clone(bool withChildren, bool withTimelines, bool shareActionData) {
    FlashAnimation* copy = create();
    if (!copy) return nullptr;
    cloneIvarsFor(copy, withChildren, withTimelines, shareActionData);
    return copy;
}

void FlashAnimation::playTimeline(int id) {
    for (int i = 0; i < childrenCount(); ++i) {
        BaseElement* child = getChild(i);
        if (!child) continue;
        if (child->getTimelinesCount() > id && !child->getTimeline(id)) child->visible = false;
    }
    playTimelineRecursively(id);
}

void FlashAnimation::pauseTimeline(int id) { pauseTimelineRecursively(id); }

void FlashAnimation::stopTimeline(int id) { stopTimelineRecursively(id); }

void FlashAnimation::setTimelineLoopType(int id, TimeLineLoopType loop) { setTimelineLoopTypeRecursively(id, loop); }

void FlashAnimation::setDelegate(TimelineDelegate* delegate) {
    // Only the animation's own timelines get the delegate; its children's timelines are not
    // touched.
    for (int i = 0; i < getTimelinesCount(); ++i) {
        Timeline* t = getTimeline(i);
        if (t) t->setDelegate(delegate);
    }
}

void FlashAnimation::setToInitialStateOfTimeline(int id) {
    // Stopping everything, then playing id and stopping it at once, applies the first key frames
    // of id without letting time pass.
    stopAllTimelines();
    playTimeline(id);
    stopTimeline(id);
}

void FlashAnimation::setResourceForPartNamed(LString* name, int resourceIdBits, int quad) {
    BaseElement* part = getChildWithName(name);
    if (!part) return;
    BaseElement* parent = part->parent;
    if (!parent) return;
    int index = parent->getChildren() ? parent->getChildren()->indexOfObject(part) : -1;
    if (index < 0) return;
    Image* image = Image::createWithQuad(resourceIdBits | quad);
    if (!image) return;
    part->cloneIvarsFor(image, true, true, false);
    parent->addChildwithID(image, index);
}

void FlashAnimation::draw() { BaseElement::draw(); }
