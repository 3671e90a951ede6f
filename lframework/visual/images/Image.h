#pragma once
// Image: an element that shows a whole texture or one quad of an atlas
// texture at its position, with its transform and colour. Animation: an
// image whose timelines switch the quad it draws. Quad ids are
// resource id << 16 | quad index.

#include <cstdarg>

#include "gfx/Texture2D.h"
#include "math/Geometry.h"
#include "visual/BaseElement.h"

class Timeline;

class Image : public BaseElement {
public:
    const char* className() const override { return "Image"; }

    // Null for a null texture.
    static Image* create(Texture2D* texture);
    // The atlas of resource quadId >> 16 drawing quad quadId & 0xFFFF; null
    // when that resource is not a loaded texture.
    static Image* createWithQuad(int quadId);
    // "src" (resource id, 0 when absent) and the optional "quadToDraw"; null
    // when the resource is not a loaded texture.
    static Image* createFromXML(XMLNode* node);

    // The texture of a loaded resource of the current resource manager, or
    // null when the id holds no texture.
    static Texture2D* textureOfResource(int resourceId);

    // Null (the object is to be released) for a null texture.
    virtual Image* initWithTexture(Texture2D* texture);
    virtual void setDrawFullImage();
    virtual void setDrawQuad(int quad);
    virtual void doRestoreCutTransparency();
    virtual void drawQuad(int quad);

    void draw() override;
    bool handleAction(ActionData* data) override;
    BaseElement* clone(bool withChildren, bool withTimelines, bool shareActionData) override;
    int getPivotQuadId() override;

    int getQuadId();
    // Copies the quad and the restore flag, then the base element's fields.
    void cloneImageIvarsFor(Image* target, bool withChildren, bool withTimelines, bool shareActionData);

    Texture2D* getTexture() const { return texture.get(); }
    int getQuadToDraw() const { return quadToDraw; }
    bool isRestoringCutTransparency() const { return restoreCutTransparency; }

    utility::shared<Texture2D> texture;
    bool restoreCutTransparency;
    int quadToDraw;  // -1: the whole texture
};

class Animation : public Image {
public:
    const char* className() const override { return "Animation"; }

    static Animation* create(Texture2D* texture);
    static Animation* createFromXML(XMLNode* node);
    BaseElement* clone(bool withChildren, bool withTimelines, bool shareActionData) override;

    // Frames first..last (step +1 or -1) under the next free timeline id,
    // returned.
    virtual int addAnimationDelayLoopFirstLast(float delay, TimeLineLoopType loop, int first, int last);
    virtual void addAnimationWithIDDelayLoopFirstLast(int id, float delay, TimeLineLoopType loop, int first, int last);
    // count quads: first then count - 1 further ints; id is the next free
    // timeline id (returned), loop is replay when looped.
    virtual int addAnimationWithDelayLoopedCountSequence(float delay, bool looped, int count, int first, ...);
    virtual void addAnimationWithIDDelayLoopCountSequence(int id, float delay, TimeLineLoopType loop, int count,
                                                          int first, ...);
    virtual void setActionTargetParamSubParamAtIndexforAnimation(BaseAction action, BaseElement* target, int param,
                                                                 int subParam, int frame, int id);
    virtual void setPauseAtIndexforAnimation(int frame, int id);
    virtual void setDelayatIndexforAnimation(float delay, int frame, int id);
    virtual void switchToAnimationatEndOfAnimationDelay(int next, int current, float delay);
    virtual void jumpTo(int id, int frame);
    // The quads first, then count - 1 ints taken from quads; last plays no
    // part. Returns the timeline (held by the animation).
    virtual Timeline* addAnimationWithIDDelayLoopCountFirstLastArgumentList(int id, float delay,
                                                                            TimeLineLoopType loop, int count,
                                                                            int first, int last, va_list quads);
    // count quads from first towards last (step +1 when first < last, else
    // -1). Returns the timeline (held by the animation).
    virtual Timeline* addAnimationWithIDDelayLoopCountFirstLastArgumentList(int id, float delay,
                                                                            TimeLineLoopType loop, int count,
                                                                            int first, int last);

private:
    Timeline* addFrames(int id, float delay, TimeLineLoopType loop, const int* quads, int count);
};

// ---- quad-id helpers (resolved through the current resource manager) ----
Vector getQuadSize(int quadId);
Vector getQuadOffset(int quadId);
Vector getQuadCenter(int quadId);
Vector getRelativeQuadCenter(int from, int to);
Vector getRelativeQuadOffset(int from, int to);
Vector getRelativeQuadOffsetEx(int from, int fromAlign, int to, int toAlign);
void setElementPositionWithQuadCenter(BaseElement* e, int quadId);
void setElementPositionWithQuadOffset(BaseElement* e, int quadId);
void setElementPositionWithRelativeQuadCenter(BaseElement* e, int from, int to);
void setElementPositionWithRelativeQuadOffset(BaseElement* e, int from, int to);
