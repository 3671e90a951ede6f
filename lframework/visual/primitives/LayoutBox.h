#pragma once
// Layout boxes: HBox lines its children up left to right with a gap between
// them, VBox stacks them top to bottom. Each child added is placed at the
// running position and the box grows to cover its children (without the
// trailing gap). The alignment (anchor bits) picks the cross-axis edge the
// children share: an HBox with bottom, vertical-centre or top alignment
// anchors its children at that edge plus left; a VBox with right,
// horizontal-centre or left alignment at that edge plus top.

#include "visual/BaseElement.h"

class XMLNode;

class HBox : public BaseElement {
public:
    const char* className() const override { return "HBox"; }

    // Autoreleased.
    static HBox* createWithOffsetAlignHeight(float gap, int alignment, float height);
    // "offset" (the gap), "align" (anchor words) and "width" (the box's
    // height).
    static HBox* createFromXML(XMLNode* node);

    virtual HBox* initWithOffsetAlignHeight(float gap, int alignment, float height);
    // Lays every child out again from 0, taking their scales into account.
    virtual void updateChildrenPosition();

    int addChild(BaseElement* child) override;
    void addChildwithID(BaseElement* child, int id) override;
    void removeChildWithID(int id) override;

    float getGap() const { return gap; }
    int getAlignment() const { return alignment; }
    float getRunningPosition() const { return nextPosition; }

    float gap;
    int alignment;
    float nextPosition;
    bool relayoutOnRemoval;
};

class VBox : public BaseElement {
public:
    const char* className() const override { return "VBox"; }

    static VBox* createWithOffsetAlignWidth(float gap, int alignment, float width);
    // "offset" (the gap), "align" (anchor words) and "width".
    static VBox* createFromXML(XMLNode* node);

    virtual VBox* initWithOffsetAlignWidth(float gap, int alignment, float width);
    virtual void updateChildrenPosition();

    int addChild(BaseElement* child) override;
    void addChildwithID(BaseElement* child, int id) override;
    void removeChildWithID(int id) override;
    // Also starts the running position again at 0.
    void removeAllChildren() override;

    float getRunningPosition() const { return nextPosition; }

    float gap;
    int alignment;
    float nextPosition;
    bool relayoutOnRemoval;
};
