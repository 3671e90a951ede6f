#pragma once
// Builds element trees with their timelines from element XML or from
// ElementSerialization messages (the binary form). Used by the resource
// manager on its loader thread, one tree at a time.

#include <map>
#include <string>

#include "ios/LObject.h"
#include "ios/LString.h"
#include "visual/ElementTypes.h"

class BaseElement;
class LData;
class Timeline;
class XMLNode;

namespace ElementSerialization {
class BaseElement;
class Timeline;
}  // namespace ElementSerialization

// An action target to resolve by name once the whole tree is built.
class PostLinkData : public LObject {
public:
    const char* className() const override { return "PostLinkData"; }
    PostLinkData* initWithAddressandName(BaseElement** address, LString* name);

    BaseElement** address;  // not owned: the target field of an action
    utility::shared<LString> name;
};

// Action names of element files ("AC_SE" .. "AC_SDQ") to their codes.
extern std::map<std::string, BaseAction> actionMap;
void createActionMap();

class ElementFactory : public LObject {
public:
    // Ids read from element files above this are ignored (timeline ids).
    static constexpr int kMaxFileId = 1023;
    // Key frames per track a file may ask for.
    static constexpr int kMaxKeyFramesPerTrack = 4096;

    // Creator of "Text" nodes; text elements register it. Without one a
    // "Text" node builds nothing.
    using XMLCreator = BaseElement* (*)(XMLNode*);
    static void setTextCreator(XMLCreator creator);

    const char* className() const override { return "ElementFactory"; }
    static ElementFactory* create();
    LObject* init() override;

    // The binary form: one ElementSerialization.BaseElement message. Null
    // when the bytes do not parse or the root has no known type.
    virtual BaseElement* generateElement(LData* data);
    // The XML form: the root node of a parsed document. Null for null or
    // an unknown root kind.
    virtual BaseElement* generateElement(XMLNode* root);
    virtual void setBasicParamsforElement(XMLNode* node, BaseElement* element);
    // One timeline from a "Timeline" or "Sequence" node; owned by the caller.
    virtual Timeline* newTimelineforElement(XMLNode* node, BaseElement* element);
    virtual void createKeyFrameforTimelineofTypeElement(XMLNode* node, Timeline* timeline, TrackType type,
                                                        BaseElement* element);
    virtual BaseElement* generateElementsRecursively(XMLNode* node);

    // Binary form helpers (autoreleased results).
    BaseElement* generateElementsRecursively(const ElementSerialization::BaseElement& message);
    // Null for an empty timeline entry.
    Timeline* generateTimelineForElement(const ElementSerialization::Timeline& message, BaseElement* element);

private:
    void resolvePostLinks(BaseElement* root);

    utility::shared<LArray<PostLinkData>> postLinks_;
};
