// Element trees from ElementSerialization messages (the binary form).

#include "visual/flashproto/ElementSerialization.pb.h"
#include "ios/LData.h"
#include "visual/Action.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"
#include "visual/factory/ElementFactory.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

namespace {

namespace ES = ElementSerialization;

// Maps the message's action enum onto the element-file action codes; any value outside the five
// listed cases falls through to AC_NONE.
BaseAction actionFor(ES::Timeline_KeyFrame_ActionType a) {
    switch (a) {
        case ES::Timeline_KeyFrame_ActionType_SET_VISIBLE:
            return AC_SV;
        case ES::Timeline_KeyFrame_ActionType_DRAW_QUAD:
            return AC_SDQ;
        case ES::Timeline_KeyFrame_ActionType_SET_ANCHOR_POINT:
            return AC_SAP;
        case ES::Timeline_KeyFrame_ActionType_SET_ROTATION_CENTER:
            return AC_SRC;
        case ES::Timeline_KeyFrame_ActionType_DO_NOTHING:
            return AC_D;
    }
    return AC_NONE;
}

}  // namespace

// A null or zero-length buffer is refused before parsing, so the parser never sees an empty array.
BaseElement* ElementFactory::generateElement(LData* data) {
    if (!data || data->length() <= 0) return nullptr;
    ES::BaseElement message;
    // Required fields are checked element by element (has_type), so that a
    // part of unknown type is left out rather than the whole tree refused;
    // bytes that are not a message at all fail the load.
    if (!message.ParsePartialFromArray(data->bytes(), data->length())) return nullptr;
    return generateElementsRecursively(message);
}

BaseElement* ElementFactory::generateElementsRecursively(const ES::BaseElement& m) {
    // Without a type the node cannot be built at all, so it yields null and its parent skips it.
    if (!m.has_type()) return nullptr;
    BaseElement* element = nullptr;
    switch (m.type()) {
        case ES::BaseElement_Type_FLASH_ANIMATION:
            element = FlashAnimation::create();
            break;
        case ES::BaseElement_Type_IMAGE: {
            Image* image = Image::create(Image::textureOfResource(m.resourceid()));
            if (image) image->setDrawQuad(m.quad());
            element = image;
            break;
        }
        case ES::BaseElement_Type_BASE_ELEMENT:
            element = BaseElement::create();
            break;
    }
    // An unknown type, or an Image whose create returned null, leaves element null; this drops the
    // node together with its whole subtree, not the whole tree.
    if (!element) return nullptr;

    // Each field is applied only when the message carries it, so absent fields keep whatever
    // values the create call gave the element.
    if (m.has_name()) element->setName(LString::createFromStdString(m.name()));
    if (m.has_width()) element->width = m.width();
    if (m.has_height()) element->height = m.height();
    // Anchors travel as wider integers in the message and are narrowed to signed char here.
    if (m.has_anchor()) element->anchor = static_cast<signed char>(m.anchor());
    if (m.has_parentanchor()) element->parentAnchor = static_cast<signed char>(m.parentanchor());

    for (const ES::Timeline& entry : m.timelines()) {
        int id = entry.id();
        // Ids outside 0..kMaxFileId are skipped rather than clamped.
        if (id < 0 || id > kMaxFileId) continue;
        Timeline* t = generateTimelineForElement(entry, element);
        // A null timeline, from an empty entry, adds nothing under that id.
        if (t) element->addTimelinewithID(t, id);
    }
    for (const ES::BaseElement& childMessage : m.children()) {
        BaseElement* child = generateElementsRecursively(childMessage);
        if (!child) continue;
        // Each child that was built has noRecursiveTimelines cleared before it is attached.
        child->noRecursiveTimelines = false;
        element->addChild(child);
    }
    // The animation is put in timeline 0's initial state only after all its timelines and children
    // are attached.
    if (m.type() == ES::BaseElement_Type_FLASH_ANIMATION)
        static_cast<FlashAnimation*>(element)->setToInitialStateOfTimeline(0);
    return element;
}

Timeline* ElementFactory::generateTimelineForElement(const ES::Timeline& m, BaseElement* element) {
    if (m.empty()) return nullptr;
    // The timeline is created with room for 20 key frames per track.
    Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(20);
    if (!t) return nullptr;
    t->setFrameStep(m.framestep());
    // Timelines built from messages get no loop type.
    t->setTimelineLoopType(TIMELINE_NO_LOOP);
    t->setLoopsLeft(-1);

    LArray<Action>* pending = nullptr;
    float groupTime = 0.0f;
    for (const ES::Timeline_Track& track : m.tracks()) {
        // pending restarts with each track, so an action group never spans two tracks.
        pending = nullptr;
        if (!track.has_type()) continue;
        for (const ES::Timeline_KeyFrame& k : track.keyframes()) {
            float time = k.time();
            // The transition is narrowed to uint8_t, so values above 255 wrap.
            uint8_t tr = uint8_t(k.transition());
            switch (track.type()) {
                case ES::Timeline_Track_Type_POSITION:
                    t->addKeyFrame(KeyFrame::makePosition(time, k.value1(), k.value2(), tr));
                    break;
                case ES::Timeline_Track_Type_SCALE:
                    t->addKeyFrame(KeyFrame::makeScale(time, k.value1(), k.value2(), tr));
                    break;
                case ES::Timeline_Track_Type_COLOR:
                    // Colour key frames take value1..value4 as red, green, blue and alpha.
                    t->addKeyFrame(KeyFrame::makeColor(time, RGBAColor{k.value1(), k.value2(), k.value3(), k.value4()},
                                                       tr));
                    break;
                case ES::Timeline_Track_Type_SKEW:
                    t->addKeyFrame(KeyFrame::makeSkew(time, k.value1(), k.value2(), tr));
                    break;
                case ES::Timeline_Track_Type_ACTION: {
                    Action* action = createAction(element, actionFor(k.action()), k.value1(), k.value2(), 0, 0);
                    // Grouping, traced: actions at times 0, 0, 5 give a group {a, b} at 0, flushed
                    // here when the action at 5 arrives, then a group {c} at 5 that is flushed
                    // after the loop. An action at time 0 joins the open group, and the first
                    // action of a track opens a group at 0 whatever its own time.
                    if (time > 0 && pending) {
                        t->addKeyFrame(KeyFrame::makeActions(groupTime, pending));
                        pending = LArray<Action>::create();
                        groupTime = time;
                    } else if (!pending) {
                        pending = LArray<Action>::create();
                        groupTime = 0.0f;
                    }
                    // pending is non-null here: either kept from an earlier action of this track
                    // or created just above.
                    pending->addObject(action);
                    break;
                }
            }
        }
    }
    // The last group is added once, after every track: an action track must
    // be the timeline's last track to keep its last group.
    if (pending && groupTime > 0) t->addKeyFrame(KeyFrame::makeActions(groupTime, pending));
    return t;
}
