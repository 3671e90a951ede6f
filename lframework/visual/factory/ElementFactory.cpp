// Element trees from element XML.

#include "visual/factory/ElementFactory.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ios/LData.h"
#include "ios/LDictionary.h"
#include "ios/XMLNode.h"
#include "visual/Action.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

// Keyed by the exact action names below; actionCode trims the looked-up name first and answers
// AC_NONE for any name not found.
std::map<std::string, BaseAction> actionMap;

void createActionMap() {
    static const std::pair<const char*, BaseAction> kNames[] = {
        {"AC_SE", AC_SE},   {"AC_SV", AC_SV},   {"AC_ST", AC_ST},   {"AC_SU", AC_SU},
        {"AC_PLT", AC_PLT}, {"AC_PAT", AC_PAT}, {"AC_STT", AC_STT}, {"AC_JTF", AC_JTF},
        {"AC_D", AC_D},     {"AC_SAP", AC_SAP}, {"AC_SRC", AC_SRC}, {"AC_SDQ", AC_SDQ},
    };
    // Plain assignment, so running this again rewrites the same entries rather than adding
    // duplicates.
    for (const auto& n : kNames) actionMap[n.first] = n.second;
}

namespace {

// The action map is filled during static initialisation.
struct ActionMapInit {
    ActionMapInit() { createActionMap(); }
} gActionMapInit;

// Set through setTextCreator; while it is null every "Text" node yields no element, and so its
// whole subtree is skipped too.
ElementFactory::XMLCreator gTextCreator = nullptr;

// ---- text helpers: numbers read like LString's (leading white space
// skipped, the longest valid prefix, 0 when nothing can be read) ----

std::string_view trimLeft(std::string_view s) {
    // The cast to unsigned char keeps isspace defined for bytes above 127, which a plain char
    // could pass as negative.
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// from_chars accepts no leading '+', so it is stripped first. Examples: "  +3.5px" reads 3.5,
// "abc" reads 0, and an out-of-range or non-finite value reads 0.
float readFloat(std::string_view s) {
    s = trimLeft(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    float v = 0.0f;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0f;
    return v;
}

// Parsed as long long and clamped to the int range. "12.7" reads 12, "99999999999" reads
// INT32_MAX, and anything past long long's range fails and reads 0.
int readInt(std::string_view s) {
    s = trimLeft(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc()) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int(v);
}

// Always returns at least one piece, and empty pieces are kept: "a;;b;" gives "a", "", "b", "".
// The views point into s, so the caller's string must outlive the result.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        if (p == std::string_view::npos) {
            out.push_back(s.substr(start));
            break;
        }
        out.push_back(s.substr(start, p - start));
        start = p + 1;
    }
    return out;
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A null string reads as empty, so a missing name or text never matches a kind and splits into a
// single empty piece.
std::string utf8(const LString* s) { return s ? s->asUtf8() : std::string(); }

bool nameIs(XMLNode* node, const char* name) { return node && node->name && utf8(node->name.get()) == name; }

LString* str(const char* s) { return LString::createWithUtf8(s); }

bool hasAttr(XMLNode* node, const char* name) { return node->hasAttr(str(name)); }
int intAttr(XMLNode* node, const char* name, int fallback) { return node->intAttr(str(name), fallback); }
float floatAttr(XMLNode* node, const char* name, float fallback) { return node->floatAttr(str(name), fallback); }

// Examples: a maxKeyFrames of 0 or a negative value becomes 1, and anything above
// kMaxKeyFramesPerTrack becomes that limit.
int clampCapacity(int n) { return std::clamp(n, 1, ElementFactory::kMaxKeyFramesPerTrack); }

// Both ends inclusive, so 0 and kMaxFileId are valid IDs.
bool validFileId(int id) { return id >= 0 && id <= ElementFactory::kMaxFileId; }

BaseAction actionCode(std::string_view name) {
    auto it = actionMap.find(std::string(trim(name)));
    return it == actionMap.end() ? AC_NONE : it->second;
}

}  // namespace

// ---- PostLinkData ----

PostLinkData* PostLinkData::initWithAddressandName(BaseElement** addr, LString* n) {
    // Returns null when the base init fails, so callers must check before using the link.
    if (!LObject::init()) return nullptr;
    address = addr;
    name = n;
    return this;
}

// ---- ElementFactory ----

void ElementFactory::setTextCreator(XMLCreator creator) { gTextCreator = creator; }

ElementFactory* ElementFactory::create() { return LCreate<ElementFactory>(); }

// The link list starts with room for 10 and grows by 10; a failed allocation init makes the whole
// factory init return null.
LObject* ElementFactory::init() {
    if (!LObject::init()) return nullptr;
    postLinks_.adopt(new LArray<PostLinkData>);
    if (!postLinks_->initWithCapacity(10)) return nullptr;
    postLinks_->setGrowthStep(10);
    return this;
}

// Runs only after the whole tree exists, so an action may name an element built later, such as a
// following sibling. Every name is looked up from the root; with a null root each target is set to
// null. The list is emptied so no address is written twice.
void ElementFactory::resolvePostLinks(BaseElement* root) {
    for (int i = 0; i <= postLinks_->lastIndex(); ++i) {
        PostLinkData* p = postLinks_->objectAtIndex(i);
        if (p && p->address) *p->address = root ? root->getChildWithName(p->name.get()) : nullptr;
    }
    postLinks_->removeAll();
}

BaseElement* ElementFactory::generateElement(XMLNode* root) {
    // Clears links left from an earlier call, so they are never resolved against this tree.
    postLinks_->removeAll();
    if (!root) return nullptr;
    BaseElement* element = generateElementsRecursively(root);
    resolvePostLinks(element);
    return element;
}

// Unknown or unnamed nodes return null, and their children are never visited.
BaseElement* ElementFactory::generateElementsRecursively(XMLNode* node) {
    if (!node || !node->name) return nullptr;
    std::string kind = utf8(node->name.get());
    BaseElement* element = nullptr;
    bool flash = false;
    if (kind == "Text") {
        element = gTextCreator ? gTextCreator(node) : nullptr;
    } else if (kind == "Image") {
        element = Image::createFromXML(node);
    } else if (kind == "Animation") {
        element = Animation::createFromXML(node);
    } else if (kind == "BaseElement") {
        element = BaseElement::createFromXML(node);
    } else if (kind == "FlashAnimation") {
        element = FlashAnimation::createFromXML(node);
        flash = true;
    }
    if (!element) return nullptr;

    // Attributes are applied before any timeline or child is built from this node.
    setBasicParamsforElement(node, element);

    LArray<XMLNode>* kids = node->children();
    for (int i = 0; kids && i <= kids->lastIndex(); ++i) {
        XMLNode* child = kids->objectAtIndex(i);
        if (!child || !child->name) continue;
        std::string childKind = utf8(child->name.get());
        if (childKind == "Timeline" || childKind == "Sequence") {
            // A missing ID reads as 0, which is valid.
            int id = intAttr(child, "ID", 0);
            // Links added while the timeline is parsed all come after this count, so they can be
            // cut back to it.
            int linksBefore = postLinks_->count();
            Timeline* t = newTimelineforElement(child, element);
            if (t) {
                // The links hold addresses of target fields inside this timeline's actions; once
                // the timeline is released, resolving them would write through those addresses, so
                // they are removed with it.
                if (validFileId(id)) {
                    element->addTimelinewithID(t, id);
                } else {
                    // The timeline is dropped: so are the links into its actions.
                    while (postLinks_->count() > linksBefore) postLinks_->removeObjectAtIndex(postLinks_->lastIndex());
                }
                // Gives back the reference newTimelineforElement returned; the element keeps its
                // own if it added the timeline.
                t->release();
            }
        } else if (childKind == "EmptyTimelines") {
            // The text is a ';' list of IDs. For example, "2; 5" makes two timelines, IDs 2 and 5,
            // each with one AC_SV keyframe at time 0 aimed at this element; out-of-range IDs are
            // skipped.
            std::string text = utf8(child->text.get());
            for (std::string_view item : split(text, ';')) {
                if (trim(item).empty()) continue;
                int id = readInt(item);
                if (!validFileId(id)) continue;
                Timeline* t = Timeline::createWithMaxKeyFramesOnTrack(1);
                KeyFrame k;
                makeExtendedAction(&k, element, AC_SV, 0, 0, 0, 0, 0);
                t->addKeyFrame(k);
                element->addTimelinewithID(t, id);
            }
        } else {
            BaseElement* sub = generateElementsRecursively(child);
            if (sub) {
                // Only an element that receives at least one child has this flag cleared;
                // childless elements keep their own value.
                element->noRecursiveTimelines = false;
                element->addChild(sub);
            }
        }
    }
    // Runs after the children are attached, so the initial state of timeline 0 applies to the
    // complete subtree.
    if (flash) static_cast<FlashAnimation*>(element)->setToInitialStateOfTimeline(0);
    return element;
}

// Keys that are not strings, values that are not strings, and unknown keys are ignored. If both
// "Scale" and "scaleX" are given, whichever is visited later (newest to oldest) wins.
void ElementFactory::setBasicParamsforElement(XMLNode* node, BaseElement* e) {
    LDictionary* attrs = node->attributes();
    if (!attrs) return;
    for (LDictionary::Pair* p = attrs->newest(); p; p = p->older) {
        LString* key = dynamic_cast<LString*>(p->key.get());
        LString* value = dynamic_cast<LString*>(p->value.get());
        if (!key || !value) continue;
        std::string k = key->asUtf8();
        if (k == "name") {
            e->setName(value);
        } else if (k == "Color") {
            std::string text = value->asUtf8();
            auto parts = split(text, ',');
            float c[4] = {0, 0, 0, 0};
            // Missing parts stay 0, alpha included: "1,0.5" gives {1, 0.5, 0, 0}.
            for (size_t i = 0; i < 4 && i < parts.size(); ++i) c[i] = readFloat(parts[i]);
            e->color = RGBAColor{c[0], c[1], c[2], c[3]};
        } else if (k == "x") {
            e->x = value->floatValue();
        } else if (k == "y") {
            e->y = value->floatValue();
        } else if (k == "scaleX") {
            e->scaleX = value->floatValue();
        } else if (k == "scaleY") {
            e->scaleY = value->floatValue();
        } else if (k == "Scale") {
            e->scaleX = e->scaleY = value->floatValue();
        } else if (k == "Rotation") {
            e->rotation = value->floatValue();
        } else if (k == "rotationCenterX") {
            e->rotationCenterX = value->floatValue();
        } else if (k == "rotationCenterY") {
            e->rotationCenterY = value->floatValue();
        } else if (k == "translateX") {
            e->translateX = value->floatValue();
        } else if (k == "translateY") {
            e->translateY = value->floatValue();
        } else if (k == "visible") {
            e->visible = value->intValue() != 0;
        } else if (k == "touchable") {
            e->setTouchMode(TOUCHABLE, value->intValue() != 0);
        } else if (k == "updateable") {
            e->updateable = value->intValue() != 0;
        } else if (k == "passTransformationsToChildren") {
            e->passTransformationsToChildren = value->intValue() != 0;
        } else if (k == "passColorToChildren") {
            e->passColorToChildren = value->intValue() != 0;
        } else if (k == "passTouchEventsToAllChildren") {
            e->passTouchEventsToAllChildren = value->intValue() != 0;
        } else if (k == "width") {
            e->width = float(value->intValue());
        } else if (k == "height") {
            e->height = float(value->intValue());
        } else if (k == "anchorX") {
            e->anchorX = value->floatValue();
        } else if (k == "anchorY") {
            e->anchorY = value->floatValue();
        } else if (k == "anchor") {
            e->anchor = BaseElement::parseAlignmentString(value);
        } else if (k == "parentAnchor") {
            e->parentAnchor = BaseElement::parseAlignmentString(value);
        }
    }
}

Timeline* ElementFactory::newTimelineforElement(XMLNode* node, BaseElement* element) {
    // Defaults to 20 keyframes per track when the attribute is absent.
    int capacity = clampCapacity(intAttr(node, "maxKeyFrames", 20));
    Timeline* t = LAlloc<Timeline>();
    if (!t->initWithMaxKeyFramesOnTrack(capacity)) {
        t->release();
        return nullptr;
    }
    int loop = intAttr(node, "loop", 0);
    // Applied only when the attribute exists; otherwise the timeline keeps its default loop type,
    // though loop still reads 0 below.
    if (hasAttr(node, "loop")) t->setTimelineLoopType(TimeLineLoopType(uint8_t(loop)));

    if (nameIs(node, "Sequence")) {
        float delay = floatAttr(node, "delay", 0.0f);
        std::string text = utf8(node->text.get());
        float lastTime = 0.0f;
        LArray<Action>* lastList = nullptr;
        for (std::string_view item : split(text, ',')) {
            if (trim(item).empty()) continue;
            float time = delay;
            Track* actionTrack = t->getTrack(TRACK_ACTION);
            // For ping-pong, the first keyframe on the action track goes at time 0 instead of the
            // delay.
            if (loop == TIMELINE_PING_PONG && (!actionTrack || actionTrack->getKeyFramesCount() == 0)) time = 0.0f;
            LArray<Action>* list = LArray<Action>::create();
            size_t at = item.find('@');
            if (at != std::string_view::npos) {
                std::string_view after = trim(item.substr(at + 1));
                if (after == "p")
                    list->addObject(createAction(element, AC_PAT, 0, 0, 0, 0));
                else
                    time = readFloat(after);
            }
            // With no '@', at is npos and substr takes the whole item as the number.
            list->addObject(createAction(element, AC_SDQ, float(readInt(item.substr(0, at))), 0, 0, 0));
            t->addKeyFrame(KeyFrame::makeActions(time, list));
            lastTime = time;
            lastList = list;
        }
        // For replay, the last item's action list is added a second time at the same time.
        if (loop == TIMELINE_REPLAY && lastList) t->addKeyFrame(KeyFrame::makeActions(lastTime, lastList));
        return t;
    }

    // Tracks are built in this fixed order; for each, only the first child with that name is read
    // and the rest are ignored.
    static const std::pair<const char*, TrackType> kTracks[] = {
        {"Pos", TRACK_POSITION}, {"Scale", TRACK_SCALE}, {"Rotation", TRACK_ROTATION},
        {"Color", TRACK_COLOR},  {"Skew", TRACK_SKEW},   {"Action", TRACK_ACTION},
    };
    LArray<XMLNode>* kids = node->children();
    for (const auto& tr : kTracks) {
        XMLNode* trackNode = nullptr;
        for (int i = 0; kids && i <= kids->lastIndex(); ++i) {
            XMLNode* c = kids->objectAtIndex(i);
            if (nameIs(c, tr.first)) {
                trackNode = c;
                break;
            }
        }
        if (trackNode) createKeyFrameforTimelineofTypeElement(trackNode, t, tr.second, element);
    }
    return t;
}

// Pieces are '+'-separated "values(transition)@time", with time 0 when no '@' is given. A
// transition carries over to later pieces that give none: on the position track, "0,0(2)@0+10,5@1"
// adds (0,0) at 0 and (10,5) at 1, both with transition 2.
void ElementFactory::createKeyFrameforTimelineofTypeElement(XMLNode* node, Timeline* timeline, TrackType type,
                                                            BaseElement* element) {
    std::string text = utf8(node->text.get());
    int transition = 0;
    LArray<Action>* pending = nullptr;
    float groupTime = 0.0f;

    for (std::string_view piece : split(text, '+')) {
        if (trim(piece).empty()) continue;
        auto atParts = split(piece, '@');
        float t = atParts.size() > 1 ? readFloat(atParts[1]) : 0.0f;
        std::string_view head = atParts[0];
        size_t paren = head.find('(');
        std::string_view valuesText = head.substr(0, paren);
        if (paren != std::string_view::npos) {
            std::string_view tr = head.substr(paren + 1);
            // Drops the last character, taken to be the closing parenthesis.
            if (!tr.empty()) tr.remove_suffix(1);  // the ")"
            transition = readInt(tr);
        }
        auto values = split(valuesText, ',');
        auto num = [&values](size_t i) { return i < values.size() ? readFloat(values[i]) : 0.0f; };
        uint8_t tra = uint8_t(transition);

        switch (type) {
            case TRACK_POSITION:
                timeline->addKeyFrame(KeyFrame::makePosition(t, num(0), num(1), tra));
                break;
            case TRACK_SCALE:
                timeline->addKeyFrame(KeyFrame::makeScale(t, num(0), num(1), tra));
                break;
            case TRACK_SKEW:
                timeline->addKeyFrame(KeyFrame::makeSkew(t, num(0), num(1), tra));
                break;
            case TRACK_ROTATION:
                timeline->addKeyFrame(KeyFrame::makeRotation(t, num(0), tra));
                break;
            case TRACK_COLOR:
                timeline->addKeyFrame(KeyFrame::makeColor(t, RGBAColor{num(0), num(1), num(2), num(3)}, tra));
                break;
            // Action values are "name,target,p1,p2". A target of "self" is bound at once; any
            // other target is bound later by name through a post link.
            case TRACK_ACTION: {
                std::string_view name = values.size() > 0 ? values[0] : std::string_view();
                std::string target = values.size() > 1 ? std::string(trim(values[1])) : std::string();
                bool self = target == "self";
                Action* action = createAction(self ? element : nullptr, actionCode(name), num(2), num(3), 0, 0);
                if (!self) {
                    PostLinkData* link = LAlloc<PostLinkData>();
                    if (link->initWithAddressandName(&action->target, LString::createFromStdString(target)))
                        postLinks_->addObject(link);
                    link->release();
                }
                // Actions are grouped by time: "A,self@0+B,x@0+C,x@2" keeps {A,B} pending, C at 2
                // adds {A,B} at time 0 and starts {C} at 2, and the end adds {C} at 2.
                if (t > 0 && pending) {
                    timeline->addKeyFrame(KeyFrame::makeActions(groupTime, pending));
                    pending = LArray<Action>::create();
                    groupTime = t;
                } else if (!pending) {
                    pending = LArray<Action>::create();
                    groupTime = 0.0f;
                }
                pending->addObject(action);
                break;
            }
            default:
                break;
        }
    }
    if (type == TRACK_ACTION && pending && groupTime > 0)
        timeline->addKeyFrame(KeyFrame::makeActions(groupTime, pending));

    // Set only when the attribute exists; the track keeps its own value otherwise.
    if (hasAttr(node, "relative")) {
        Track* track = timeline->getTrack(type);
        if (track) track->relative = intAttr(node, "relative", 0) != 0;
    }
}
