/*
 * Checks row and column layout boxes without any GL drawing. Each child added is placed at the
 * box's running position plus the gap, and the box grows along its axis. Alignment rewrites the
 * child's anchors, while the cross-axis size stays the one given at creation. Relayout after a
 * scale change, resetting when emptied and building from XML are checked too.
 */
#include <gtest/gtest.h>

#include <string>

#include "ios/XMLDocument.h"
#include "visual/primitives/LayoutBox.h"

namespace {

BaseElement* sized(float w, float h) {
    BaseElement* e = BaseElement::create();
    e->setSize(Vector{w, h});
    return e;
}

class LayoutBoxTest : public ::testing::Test {
protected:
    void TearDown() override { LAutoReleasePool::instance()->performAutorelease(); }
};

TEST_F(LayoutBoxTest, RowPlacesChildrenAtTheRunningPositionAndAnchorsThemToTheAlignedEdge) {
    struct Case {
        int alignment;
        signed char wantAnchor;  // -2: left as created
    };
    // ANCHOR_LEFT does not align a row's children vertically, so they keep their anchors as
    // created.
    const Case cases[] = {{ANCHOR_BOTTOM, 33}, {ANCHOR_VCENTER, 17}, {ANCHOR_TOP, 9}, {ANCHOR_LEFT, -2}};
    for (const Case& c : cases) {
        HBox* box = HBox::createWithOffsetAlignHeight(5, c.alignment, 40);
        BaseElement* kids[] = {sized(10, 8), sized(20, 8), sized(30, 8)};
        for (BaseElement* k : kids) box->addChild(k);
        // Running position: 0, then 0 + 10 + 5 = 15, then 15 + 20 + 5 = 40; the width is 40 + 30.
        EXPECT_FLOAT_EQ(kids[0]->x, 0);
        EXPECT_FLOAT_EQ(kids[1]->x, 15);
        EXPECT_FLOAT_EQ(kids[2]->x, 40);
        EXPECT_FLOAT_EQ(box->width, 70);  // no trailing gap
        EXPECT_FLOAT_EQ(box->height, 40);
        const signed char anchor = c.wantAnchor == -2 ? static_cast<signed char>(ANCHOR_LEFT_TOP) : c.wantAnchor;
        EXPECT_EQ(kids[1]->anchor, anchor) << c.alignment;
        EXPECT_EQ(kids[1]->parentAnchor, c.wantAnchor == -2 ? ANCHOR_ABSOLUTE : c.wantAnchor) << c.alignment;
    }
}

TEST_F(LayoutBoxTest, RelayoutTakesScalesIntoAccount) {
    HBox* box = HBox::createWithOffsetAlignHeight(5, ANCHOR_BOTTOM, 40);
    BaseElement* a = sized(10, 8);
    BaseElement* b = sized(20, 8);
    BaseElement* c = sized(30, 8);
    box->addChild(a);
    box->addChild(b);
    box->addChild(c);
    b->setScale(Vector{0.5f, 0.5f});
    // Scale changes do not move siblings until this explicit relayout.
    box->updateChildrenPosition();
    EXPECT_FLOAT_EQ(a->x, 0);
    EXPECT_FLOAT_EQ(b->x, 10);   // 15 - (1 - 0.5) x 20 / 2: the scaled child's left edge sits at 15
    EXPECT_FLOAT_EQ(c->x, 30);   // 15 + 10 + 5
    EXPECT_FLOAT_EQ(b->y, 10);   // bottom alignment: (1 - 0.5) x 40 / 2
    // c starts at 30 and is 30 wide.
    EXPECT_FLOAT_EQ(box->width, 60);
}

TEST_F(LayoutBoxTest, ColumnStacksByHeightAndResetsWhenEmptied) {
    VBox* box = VBox::createWithOffsetAlignWidth(2, ANCHOR_HCENTER, 100);
    BaseElement* a = sized(10, 10);
    BaseElement* b = sized(10, 20);
    box->addChild(a);
    box->addChild(b);
    // b follows a's height of 10 plus the gap of 2, and the height is 12 + 20.
    EXPECT_FLOAT_EQ(b->y, 12);
    EXPECT_FLOAT_EQ(box->height, 32);
    EXPECT_EQ(b->anchor, 10);
    box->removeAllChildren();
    // The running position must go back to 0, or the next child would start below the removed
    // ones.
    EXPECT_FLOAT_EQ(box->getRunningPosition(), 0);
    BaseElement* c = sized(10, 5);
    box->addChild(c);
    EXPECT_FLOAT_EQ(c->y, 0);
}

TEST_F(LayoutBoxTest, RowFromXml) {
    XMLDocument* doc = XMLDocument::create();
    const std::string xml = "<HBox offset=\"4\" align=\"BOTTOM\" width=\"30\"/>";
    ASSERT_TRUE(doc->parseBytes(xml.data(), xml.size()));
    HBox* box = HBox::createFromXML(doc->root());
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->getGap(), 4);
    EXPECT_EQ(box->getAlignment(), ANCHOR_BOTTOM);
    // For a row, the XML width attribute becomes the box's height.
    EXPECT_FLOAT_EQ(box->height, 30);
}

}  // namespace
