/*
 * Image draws either a whole texture or one of its quads. Animation adds frame timelines made of
 * AC_SDQ actions, which reach Image::handleAction and switch the quad. The free functions work on
 * quad ids, which pack a resource id in the high 16 bits and a quad index in the low 16 bits, and
 * derive sizes, offsets, centres and relative positions from them. Elements are made on a texture
 * from the current resource source and sized from their quad or from the whole picture. A quad
 * outside the texture's range keeps the old size and draws nothing.
 */
#include "visual/images/Image.h"

#include <cmath>
#include <vector>

#include "gfx/Texture2D.h"
#include "ios/XMLNode.h"
#include "visual/Action.h"
#include "visual/ResourceSource.h"
#include "visual/Timeline.h"

namespace {

// Null for a null texture or a failed init; a failed element is released, and a good one is
// returned autoreleased.
template <class T>
T* makeOn(Texture2D* texture) {
    if (!texture) return nullptr;
    T* e = LAlloc<T>();
    if (!e->initWithTexture(texture)) {
        e->release();
        return nullptr;
    }
    return LAutorelease(e);
}

template <class T>
T* makeFromXML(XMLNode* node) {
    if (!node) return nullptr;
    // src names the texture resource, 0 when the attribute is missing. quadToDraw is applied only
    // when present; otherwise the quad chosen by initWithTexture stays.
    int src = node->intAttr(LString::createWithUtf8("src"), 0);
    T* e = makeOn<T>(Image::textureOfResource(src));
    if (!e) return nullptr;
    LString* quadAttr = LString::createWithUtf8("quadToDraw");
    if (node->hasAttr(quadAttr)) e->setDrawQuad(node->intAttr(quadAttr, 0));
    return e;
}

bool quadInRange(Texture2D* t, int quad) { return t && quad >= 0 && quad < t->quadsCapacity; }

}  // namespace

// ---------------------------------------------------------------- Image

Texture2D* Image::textureOfResource(int resourceId) {
    // Null when there is no current source or the resource is not a texture.
    ResourceSource* mgr = ResourceSource::current();
    if (!mgr) return nullptr;
    return dynamic_cast<Texture2D*>(mgr->getResource(resourceId));
}

Image* Image::create(Texture2D* texture) { return makeOn<Image>(texture); }

Image* Image::createWithQuad(int quadId) {
    // For example, quadId 0x00030005 reads resource 3, quad 5.
    Image* image = create(textureOfResource(quadId >> 16));
    if (image) image->setDrawQuad(quadId & 0xFFFF);
    return image;
}

Image* Image::createFromXML(XMLNode* node) { return makeFromXML<Image>(node); }

Image* Image::initWithTexture(Texture2D* t) {
    if (!t) return nullptr;
    if (!BaseElement::init()) return nullptr;
    texture = t;
    // Cleared before setDrawQuad, which sizes the image only while this flag is off.
    restoreCutTransparency = false;
    if (texture->quadsCapacity < 1)
        setDrawFullImage();
    else
        setDrawQuad(0);
    return this;
}

void Image::setDrawFullImage() {
    quadToDraw = -1;
    width = texture->quickWidth;
    height = texture->quickHeight;
}

void Image::setDrawQuad(int quad) {
    // The mask lets a full quad id be passed and turns -1 into 65535, so the whole picture is
    // chosen only through setDrawFullImage.
    quadToDraw = quad & 0xFFFF;
    if (!restoreCutTransparency && quadInRange(texture.get(), quadToDraw)) {
        Vector size = texture->getQuadSize(quadToDraw);
        width = size.x;
        height = size.y;
    }
}

void Image::doRestoreCutTransparency() {
    restoreCutTransparency = true;
    // The size becomes the untrimmed picture. drawQuad then shifts each quad by its offset, and
    // later setDrawQuad calls keep this size.
    width = texture->preCutWidth;
    height = texture->preCutHeight;
}

void Image::drawQuad(int quad) {
    if (!quadInRange(texture.get(), quad)) return;
    Vector p{drawX, drawY};
    if (restoreCutTransparency) {
        p.x += texture->quadOffsets[quad].x;
        p.y += texture->quadOffsets[quad].y;
    }
    texture->drawQuadAtPoint(quad, p, false);
}

void Image::draw() {
    preDraw();
    // A fully transparent image skips only the drawing; preDraw and postDraw still run as a pair.
    if (color.a != 0.0f) {
        if (quadToDraw == -1)
            texture->drawAtPoint(Vector{drawX, drawY}, false);
        else
            drawQuad(quadToDraw);
    }
    postDraw();
}

bool Image::handleAction(ActionData* data) {
    // The base class sees the action first; AC_SDQ then takes its param a as the quad.
    if (BaseElement::handleAction(data)) return true;
    if (data && data->code == AC_SDQ) {
        setDrawQuad(int(data->a));
        return true;
    }
    return false;
}

// Resource 3 with quad 5 gives 0x30005. The whole picture's -1 comes out as 0xFFFF, and with no
// texture only the quad bits remain.
int Image::getQuadId() { return (texture ? texture->resourceId << 16 : 0) | (quadToDraw & 0xFFFF); }

int Image::getPivotQuadId() {
    int pivot = BaseElement::getPivotQuadId();
    return pivot != -1 ? pivot : getQuadId();
}

void Image::cloneImageIvarsFor(Image* target, bool withChildren, bool withTimelines, bool shareActionData) {
    // Quad and flag are copied as plain fields, without the resizing that setDrawQuad would do.
    target->quadToDraw = quadToDraw;
    target->restoreCutTransparency = restoreCutTransparency;
    cloneIvarsFor(target, withChildren, withTimelines, shareActionData);
}

BaseElement* Image::clone(bool withChildren, bool withTimelines, bool shareActionData) {
    Image* copy = create(texture.get());
    if (!copy) return nullptr;
    cloneImageIvarsFor(copy, withChildren, withTimelines, shareActionData);
    return copy;
}

// ---------------------------------------------------------------- Animation

Animation* Animation::create(Texture2D* texture) { return makeOn<Animation>(texture); }

Animation* Animation::createFromXML(XMLNode* node) { return makeFromXML<Animation>(node); }

BaseElement* Animation::clone(bool withChildren, bool withTimelines, bool shareActionData) {
    Animation* copy = create(texture.get());
    if (!copy) return nullptr;
    cloneImageIvarsFor(copy, withChildren, withTimelines, shareActionData);
    return copy;
}

Timeline* Animation::addFrames(int id, float delay, TimeLineLoopType loop, const int* quads, int count) {
    if (count < 1 || id < 0) return nullptr;
    Timeline* t = LAlloc<Timeline>();
    // Room for count frames plus two more key frames, such as the closing frame below and a switch
    // frame from switchToAnimationatEndOfAnimationDelay.
    if (!t->initWithMaxKeyFramesOnTrack(count + 2)) {
        t->release();
        return nullptr;
    }
    KeyFrame k;
    LArray<Action>* last = nullptr;
    for (int i = 0; i < count; ++i) {
        // The first frame has time 0 and each later frame has time delay.
        makeExtendedAction(&k, this, AC_SDQ, float(quads[i]), 0, 0, 0, i == 0 ? 0.0f : delay);
        t->addKeyFrame(k);
        last = k.value.actions;
    }
    // With more than one frame, a closing key frame repeats the last frame's actions one delay
    // later. This keeps the last frame up as long as the others before the timeline ends or
    // replays.
    if (count > 1 && (loop == TIMELINE_NO_LOOP || loop == TIMELINE_REPLAY))
        t->addKeyFrame(KeyFrame::makeActions(delay, last));
    if (loop != TIMELINE_NO_LOOP) t->setTimelineLoopType(loop);
    addTimelinewithID(t, id);
    // Drops the reference from LAlloc after the timeline has been handed to the element.
    t->release();
    return t;
}

Timeline* Animation::addAnimationWithIDDelayLoopCountFirstLastArgumentList(int id, float delay, TimeLineLoopType loop,
                                                                           int count, int first, int last) {
    // count must lie in [1, 0xFFFF], and last only picks the direction. For example, count 4,
    // first 4 and last 1 give frames 4, 3, 2, 1.
    if (count < 1 || count > 0xFFFF) return nullptr;
    std::vector<int> quads(static_cast<size_t>(count));
    int step = first < last ? 1 : -1;
    for (int i = 0; i < count; ++i) quads[size_t(i)] = first + i * step;
    return addFrames(id, delay, loop, quads.data(), count);
}

Timeline* Animation::addAnimationWithIDDelayLoopCountFirstLastArgumentList(int id, float delay, TimeLineLoopType loop,
                                                                           int count, int first, int,
                                                                           va_list rest) {
    // The unnamed int is ignored: first is frame 0 and the next count - 1 ints come from rest.
    if (count < 1 || count > 0xFFFF) return nullptr;
    std::vector<int> quads(static_cast<size_t>(count));
    quads[0] = first;
    for (int i = 1; i < count; ++i) quads[size_t(i)] = va_arg(rest, int);
    return addFrames(id, delay, loop, quads.data(), count);
}

void Animation::addAnimationWithIDDelayLoopFirstLast(int id, float delay, TimeLineLoopType loop, int first, int last) {
    // For example, first 2 and last 5 give 4 frames; a reversed range runs backwards.
    int count = std::abs(last - first) + 1;
    addAnimationWithIDDelayLoopCountFirstLastArgumentList(id, delay, loop, count, first, last);
}

int Animation::addAnimationDelayLoopFirstLast(float delay, TimeLineLoopType loop, int first, int last) {
    // The current timeline count becomes the id, and it is returned even when adding fails.
    int id = getTimelinesCount();
    addAnimationWithIDDelayLoopFirstLast(id, delay, loop, first, last);
    return id;
}

void Animation::addAnimationWithIDDelayLoopCountSequence(int id, float delay, TimeLineLoopType loop, int count,
                                                         int first, ...) {
    va_list args;
    va_start(args, first);
    addAnimationWithIDDelayLoopCountFirstLastArgumentList(id, delay, loop, count, first, 0, args);
    va_end(args);
}

int Animation::addAnimationWithDelayLoopedCountSequence(float delay, bool looped, int count, int first, ...) {
    int id = getTimelinesCount();
    va_list args;
    va_start(args, first);
    // looped maps to TIMELINE_REPLAY and otherwise to TIMELINE_NO_LOOP; both get the closing frame
    // in addFrames.
    addAnimationWithIDDelayLoopCountFirstLastArgumentList(id, delay, looped ? TIMELINE_REPLAY : TIMELINE_NO_LOOP,
                                                          count, first, 0, args);
    va_end(args);
    return id;
}

namespace {
Track* actionTrackOf(BaseElement* e, int id) {
    Timeline* t = e->getTimeline(id);
    return t ? t->getTrack(TRACK_ACTION) : nullptr;
}
}  // namespace

void Animation::setDelayatIndexforAnimation(float delay, int frame, int id) {
    Track* track = actionTrackOf(this, id);
    KeyFrame* k = track ? track->keyFrameAt(frame) : nullptr;
    if (!k) return;
    // Sets the time of that key frame on the action track of timeline id; a missing timeline or
    // frame changes nothing.
    k->time = delay;
}

void Animation::setActionTargetParamSubParamAtIndexforAnimation(BaseAction action, BaseElement* target, int param,
                                                                int subParam, int frame, int id) {
    Track* track = actionTrackOf(this, id);
    KeyFrame* k = track ? track->keyFrameAt(frame) : nullptr;
    if (!k || !k->value.actions) return;
    // The action is appended to those the frame already runs, with param and subParam passed as
    // floats.
    k->value.actions->addObject(createAction(target, action, float(param), float(subParam), 0, 0));
}

void Animation::setPauseAtIndexforAnimation(int frame, int id) {
    setActionTargetParamSubParamAtIndexforAnimation(AC_PAT, this, 0, 0, frame, id);
}

void Animation::switchToAnimationatEndOfAnimationDelay(int next, int current, float delay) {
    Timeline* t = getTimeline(current);
    if (!t) return;
    KeyFrame k;
    // Adds a key frame at time delay whose AC_PLT action carries next as its second parameter.
    makeExtendedAction(&k, this, AC_PLT, 0, float(next), 0, 0, delay);
    t->addKeyFrame(k);
}

void Animation::jumpTo(int id, int frame) {
    Timeline* t = getTimeline(id);
    if (t) t->jumpToTrackKeyFrame(TRACK_ACTION, frame);
}

// ---------------------------------------------------------------- quad ids

namespace {
Texture2D* quadTexture(int quadId, int* quad) {
    Texture2D* t = Image::textureOfResource(quadId >> 16);
    *quad = quadId & 0xFFFF;
    // *quad is set even when the texture is missing or the quad is out of range; the returned
    // texture is null in those cases.
    return quadInRange(t, *quad) ? t : nullptr;
}
}  // namespace

Vector getQuadSize(int quadId) {
    int q;
    Texture2D* t = quadTexture(quadId, &q);
    // An unknown id gives a zero vector.
    return t ? t->getQuadSize(q) : Vector{0, 0};
}

Vector getQuadOffset(int quadId) {
    int q;
    Texture2D* t = quadTexture(quadId, &q);
    return t ? t->quadOffsets[size_t(q)] : Vector{0, 0};
}

Vector getQuadCenter(int quadId) {
    Vector o = getQuadOffset(quadId);
    Vector s = getQuadSize(quadId);
    // Half sizes round up: offset (10, 20) with size 5 x 3 gives (13, 22).
    return Vector{o.x + std::ceil(s.x * 0.5f), o.y + std::ceil(s.y * 0.5f)};
}

Vector getRelativeQuadCenter(int from, int to) {
    // The centre of to, measured from the offset of from.
    Vector c = getQuadCenter(to);
    Vector o = getQuadOffset(from);
    return Vector{c.x - o.x, c.y - o.y};
}

Vector getRelativeQuadOffset(int from, int to) {
    Vector a = getQuadOffset(to);
    Vector b = getQuadOffset(from);
    return Vector{a.x - b.x, a.y - b.y};
}

namespace {
Vector anchorPoint(int quadId, int align, int otherQuadId) {
    float x = 0, y = 0, w = 0, h = 0;
    if (quadId == -1) {
        // The whole untrimmed picture of the other side's texture.
        Texture2D* t = Image::textureOfResource(otherQuadId >> 16);
        if (t) {
            w = t->preCutWidth;
            h = t->preCutHeight;
        }
    } else {
        // A known quad gives its offset and size; an unknown id gives zeros.
        Vector o = getQuadOffset(quadId);
        Vector s = getQuadSize(quadId);
        x = o.x;
        y = o.y;
        w = s.x;
        h = s.y;
    }
    // Flags add up: for height 10, a bottom edge moves y by 10 and a vertical centre moves it by
    // 5.
    if (align & ANCHOR_BOTTOM) y += h;
    if (align & ANCHOR_VCENTER) y += std::ceil(h * 0.5f);
    if (align & ANCHOR_RIGHT) x += w;
    if (align & ANCHOR_HCENTER) x += std::ceil(w * 0.5f);
    return Vector{x, y};
}
}  // namespace

Vector getRelativeQuadOffsetEx(int from, int fromAlign, int to, int toAlign) {
    // On either side, a -1 borrows the texture of the other side's id.
    Vector a = anchorPoint(to, toAlign, from);
    Vector b = anchorPoint(from, fromAlign, to);
    return Vector{a.x - b.x, a.y - b.y};
}

void setElementPositionWithQuadCenter(BaseElement* e, int quadId) {
    Vector c = getQuadCenter(quadId);
    e->x = c.x;
    e->y = c.y;
    // The position is the quad centre, so the anchor moves to the centre as well.
    e->anchor = ANCHOR_CENTER;
}

void setElementPositionWithQuadOffset(BaseElement* e, int quadId) {
    Vector o = getQuadOffset(quadId);
    e->x = o.x;
    e->y = o.y;
}

void setElementPositionWithRelativeQuadCenter(BaseElement* e, int from, int to) {
    Vector c = getRelativeQuadCenter(from, to);
    e->x = c.x;
    e->y = c.y;
    e->anchor = ANCHOR_CENTER;
}

void setElementPositionWithRelativeQuadOffset(BaseElement* e, int from, int to) {
    Vector o = getRelativeQuadOffset(from, to);
    e->x = o.x;
    e->y = o.y;
}
