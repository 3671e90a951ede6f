#pragma once
// FlashAnimation: an element tree loaded from an element resource and
// cloned for each use. Its parts are animated together by timeline id, and
// named parts can be given another picture.

#include "visual/BaseElement.h"

class TimelineDelegate;

class FlashAnimation : public BaseElement {
public:
    const char* className() const override { return "FlashAnimation"; }

    static FlashAnimation* create();
    static FlashAnimation* createFromXML(XMLNode* node);
    // A clone (children and timelines) of the element tree that the current
    // resource manager holds for the resource; null when it holds none.
    static FlashAnimation* createWithRes(int resourceId, bool relink);

    // Hides each direct child that has more than id timelines but none at
    // id, then plays id on the animation and all its descendants.
    void playTimeline(int id) override;
    void pauseTimeline(int id) override;
    void stopTimeline(int id) override;
    using BaseElement::stopTimeline;
    using BaseElement::removeTimeline;
    BaseElement* clone(bool withChildren, bool withTimelines, bool shareActionData) override;
    void draw() override;

    virtual void setTimelineLoopType(int id, TimeLineLoopType loop);
    // The delegate of every timeline of the animation itself.
    virtual void setDelegate(TimelineDelegate* delegate);
    // Every part takes the state of the first key frame of timeline id.
    virtual void setToInitialStateOfTimeline(int id);
    // Replaces the part named name with an image of quad resourceIdBits |
    // quad that takes over the part's fields, children and timelines.
    // Nothing happens when no part has that name or the quad's resource is
    // not a loaded texture.
    virtual void setResourceForPartNamed(LString* name, int resourceIdBits, int quad);
};
