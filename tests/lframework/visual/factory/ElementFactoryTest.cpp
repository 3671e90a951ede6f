// Element trees from element XML and from ElementSerialization messages,
// and flash animations over them (no pictures, no GL).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ios/LData.h"
#include "ios/XMLDocument.h"
#include "visual/Action.h"
#include "visual/BaseElement.h"
#include "visual/Timeline.h"
#include "visual/factory/ElementFactory.h"
#include "visual/flashproto/ElementSerialization.pb.h"
#include "visual/images/FlashAnimation.h"

namespace ES = ElementSerialization;

namespace {

// Each test gets a fresh factory and builds elements by one of three routes: element XML, a
// protobuf message, or raw message bytes, the last two both ending in generateElement(LData*).
class ElementFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { factory = ElementFactory::create(); }
    // The pool's autorelease runs only once the test body is over, after every raw pointer the
    // test holds has been used.
    void TearDown() override { LAutoReleasePool::instance()->performAutorelease(); }

    BaseElement* fromXML(const std::string& xml) {
        XMLDocument* doc = XMLDocument::create();
        // A parse failure is only reported here; whatever root the document has still goes to the
        // factory.
        EXPECT_TRUE(doc->parseBytes(xml.data(), xml.size())) << xml;
        return factory->generateElement(doc->root());
    }
    BaseElement* fromMessage(const ES::BaseElement& m) {
        // The partial form serialises without checking that required fields are set, so tests can
        // send messages with fields left out on purpose.
        std::string bytes = m.SerializePartialAsString();
        return fromBytes(bytes);
    }
    BaseElement* fromBytes(const std::string& bytes) {
        // The length is passed as int, so byte strings here stay well within int range.
        return factory->generateElement(LData::dataWithBytes(bytes.data(), int(bytes.size())));
    }

    // Set anew by SetUp before every test.
    ElementFactory* factory = nullptr;
};

// An absent timeline or track gives an empty list instead of a crash, which is how the tables
// below can expect {} for tracks built with no key frames.
std::vector<float> keyFrameTimes(Timeline* t, TrackType type) {
    std::vector<float> out;
    Track* track = t ? t->getTrack(type) : nullptr;
    for (int i = 0; track && i < track->getKeyFramesCount(); ++i) out.push_back(track->keyFrameAt(i)->time);
    return out;
}

// The codes of the actions of action key frame i.
std::vector<int> actionCodes(Timeline* t, int i) {
    // Unlike keyFrameTimes, nothing is checked here: the action track and key frame i must both
    // exist.
    std::vector<int> out;
    KeyFrame* k = t->getTrack(TRACK_ACTION)->keyFrameAt(i);
    LArray<Action>* list = k->value.actions;
    for (int j = 0; j < list->count(); ++j) out.push_back(list->objectAtIndex(j)->getData()->code);
    return out;
}

// Same preconditions as actionCodes, and index must lie within that key frame's action list.
Action* actionAt(Timeline* t, int frame, int index) {
    return t->getTrack(TRACK_ACTION)->keyFrameAt(frame)->value.actions->objectAtIndex(index);
}

// ------------------------------------------------------------------ XML

TEST_F(ElementFactoryTest, XmlAttributesSetTheElement) {
    // Scale="2" sets both axes, '0' on visible, touchable and passColorToChildren clears each
    // flag, and an attribute the factory does not know is passed over without failing the build.
    BaseElement* e = fromXML(
        R"(<BaseElement name="box" x="10" y="20.5" anchor="CENTER" parentAnchor="RIGHT BOTTOM" visible="0" )"
        R"(Color="0.5,0.25,1,0.75" Scale="2" Rotation="45" width="30" height="12" touchable="0" )"
        R"(rotationCenterX="3" translateY="-4" passColorToChildren="0" unknown="7" rotation="99"/>)");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name->asUtf8(), "box");
    EXPECT_FLOAT_EQ(e->x, 10);
    EXPECT_FLOAT_EQ(e->y, 20.5f);
    EXPECT_EQ(e->anchor, 18);
    EXPECT_EQ(e->parentAnchor, 4 | 32);
    EXPECT_FALSE(e->visible);
    EXPECT_FLOAT_EQ(e->color.r, 0.5f);
    EXPECT_FLOAT_EQ(e->color.g, 0.25f);
    EXPECT_FLOAT_EQ(e->color.b, 1.0f);
    EXPECT_FLOAT_EQ(e->color.a, 0.75f);
    EXPECT_FLOAT_EQ(e->scaleX, 2);
    EXPECT_FLOAT_EQ(e->scaleY, 2);
    EXPECT_FLOAT_EQ(e->rotation, 45);  // the lowercase spelling is not read
    EXPECT_FLOAT_EQ(e->width, 30);
    EXPECT_FLOAT_EQ(e->height, 12);
    EXPECT_FALSE(e->getTouchModeValue(TOUCHABLE));
    EXPECT_FLOAT_EQ(e->rotationCenterX, 3);
    EXPECT_FLOAT_EQ(e->translateY, -4);
    EXPECT_FALSE(e->passColorToChildren);
}

TEST_F(ElementFactoryTest, XmlChildrenTakeConsecutiveIdsAndUnknownNodesLeaveNoHole) {
    // The Widget node is dropped together with its own child, so the FlashAnimation after it
    // becomes child 1, not 2.
    BaseElement* e = fromXML(
        "<BaseElement><BaseElement name='a'/><Widget name='w'><BaseElement/></Widget>"
        "<FlashAnimation name='b'/></BaseElement>");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->childrenCount(), 2);
    EXPECT_EQ(e->getChild(0)->name->asUtf8(), "a");
    EXPECT_EQ(e->getChild(1)->name->asUtf8(), "b");
    EXPECT_NE(dynamic_cast<FlashAnimation*>(e->getChild(1)), nullptr);
    // Children read from XML are marked noRecursiveTimelines while the root is not; children built
    // from a message are not marked, as the protobuf tree test shows.
    EXPECT_FALSE(e->noRecursiveTimelines);
    EXPECT_TRUE(e->getChild(0)->noRecursiveTimelines);
    EXPECT_TRUE(e->getChild(1)->noRecursiveTimelines);
    // A root node of unknown name builds nothing at all.
    EXPECT_EQ(fromXML("<Widget/>"), nullptr);
}

TEST_F(ElementFactoryTest, XmlTrackTransitionsCarryOver) {
    // Tracing the Pos track: the first key names no transition (0), the second names (2), and the
    // third, naming none, takes the 2 of the key before it.
    BaseElement* e = fromXML(
        "<BaseElement><Timeline ID='1'><Pos>0,0@0+100,0(2)@1+100,50@1</Pos>"
        "<Color relative='1'>1,1,1,1@0+0.5,0.5@2</Color></Timeline></BaseElement>");
    ASSERT_NE(e, nullptr);
    // With ID='1' the timeline goes to slot 1 and slot 0 stays empty.
    EXPECT_EQ(e->getTimeline(0), nullptr);
    Timeline* t = e->getTimeline(1);
    ASSERT_NE(t, nullptr);
    Track* pos = t->getTrack(TRACK_POSITION);
    ASSERT_EQ(pos->getKeyFramesCount(), 3);
    const int transitions[] = {0, 2, 2};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pos->keyFrameAt(i)->transition, transitions[i]) << i;
    EXPECT_FLOAT_EQ(pos->keyFrameAt(2)->value.pos.x, 100);
    EXPECT_FLOAT_EQ(pos->keyFrameAt(2)->value.pos.y, 50);
    EXPECT_FALSE(pos->relative);
    Track* color = t->getTrack(TRACK_COLOR);
    ASSERT_EQ(color->getKeyFramesCount(), 2);
    EXPECT_TRUE(color->relative);
    // Missing values read as 0.
    EXPECT_FLOAT_EQ(color->keyFrameAt(1)->value.color.b, 0);
    EXPECT_FLOAT_EQ(color->keyFrameAt(1)->value.color.a, 0);
    EXPECT_FLOAT_EQ(color->keyFrameAt(1)->time, 2);
}

TEST_F(ElementFactoryTest, XmlActionGroupsAndLinksByName) {
    // In the first case the third action, timed 0, joins the group at 0.5, so two frames hold
    // three actions; in the second the same action timed 0.5 gets a frame of its own. The lone
    // show action and the lone AC_PLT leave the track with no key frames, and AC_NOPE reads as
    // AC_NONE yet keeps its frame.
    struct Case {
        const char* track;
        std::vector<float> times;
        std::vector<std::vector<int>> codes;
    } cases[] = {
        {"AC_D,self,0,0@0+AC_SV,self,1,0@0.5+AC_SV,child,0,0@0", {0, 0.5f}, {{AC_D}, {AC_SV, AC_SV}}},
        {"AC_D,self,0,0@0+AC_SV,self,1,0@0.5+AC_SV,child,0,0@0.5", {0, 0.5f, 0.5f}, {{AC_D}, {AC_SV}, {AC_SV}}},
        {"AC_SV,self,1,0@0.5", {}, {}},
        {"AC_PLT,self,0,2@0", {}, {}},
        {"AC_NOPE,self,0,0@0+AC_SE,self,0,1@1", {0, 1}, {{AC_NONE}, {AC_SE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        std::string xml = std::string("<BaseElement name='root'><Timeline><Action>") + c.track +
                          "</Action></Timeline><BaseElement name='mid'><BaseElement name='child'/>"
                          "</BaseElement></BaseElement>";
        BaseElement* e = fromXML(xml);
        ASSERT_NE(e, nullptr);
        Timeline* t = e->getTimeline(0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(keyFrameTimes(t, TRACK_ACTION), c.times);
        for (size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(actionCodes(t, int(i)), c.codes[i]);
    }
    // The second show action acts on the descendant named "child".
    BaseElement* e = fromXML(
        "<BaseElement><Timeline><Action>AC_D,self,0,0@0+AC_SV,self,1,0@0.5+AC_SV,child,0,0@0+"
        "AC_SV,ghost,0,0@0</Action></Timeline><BaseElement><BaseElement name='child'/></BaseElement>"
        "</BaseElement>");
    Timeline* t = e->getTimeline(0);
    // "self" resolves to the element holding the timeline, "child" to a descendant two levels down
    // found by name, and a name no element has to a null target.
    EXPECT_EQ(actionAt(t, 0, 0)->getTarget(), e);
    EXPECT_EQ(actionAt(t, 1, 0)->getTarget(), e);
    EXPECT_EQ(actionAt(t, 1, 1)->getTarget(), e->getChild(0)->getChild(0));
    EXPECT_EQ(actionAt(t, 1, 2)->getTarget(), nullptr);  // no such element
    // The third comma field, 1, becomes the action's a.
    EXPECT_FLOAT_EQ(actionAt(t, 1, 0)->getData()->a, 1);
}

TEST_F(ElementFactoryTest, XmlSequenceOfQuads) {
    BaseElement* e = fromXML(
        "<BaseElement><Sequence ID='2' delay='0.1' loop='1'>0,1,2@0.5,3@p</Sequence>"
        "<Sequence ID='3' delay='0.2' loop='2'>4,5</Sequence></BaseElement>");
    Timeline* t = e->getTimeline(2);
    ASSERT_NE(t, nullptr);
    // loop='1' gives replay; loop='2' below gives the ping-pong layout.
    EXPECT_EQ(t->loopType, TIMELINE_REPLAY);
    // Four entries make five frames: 0.1 for each plain entry, 0.5 where @0.5 is given, and the
    // last entry yields frames 3 and 4, each of 0.1 and each holding AC_PAT then AC_SDQ.
    EXPECT_EQ(keyFrameTimes(t, TRACK_ACTION), (std::vector<float>{0.1f, 0.1f, 0.5f, 0.1f, 0.1f}));
    EXPECT_EQ(actionCodes(t, 3), (std::vector<int>{AC_PAT, AC_SDQ}));
    EXPECT_EQ(actionCodes(t, 4), (std::vector<int>{AC_PAT, AC_SDQ}));
    EXPECT_FLOAT_EQ(actionAt(t, 3, 1)->getData()->a, 3);
    // An entry's quad number lands in a of its frame's first action: the third entry, 2, gives a =
    // 2.
    EXPECT_FLOAT_EQ(actionAt(t, 2, 0)->getData()->a, 2);
    // Ping-pong: the first frame has no delay and nothing is repeated.
    Timeline* p = e->getTimeline(3);
    EXPECT_EQ(keyFrameTimes(p, TRACK_ACTION), (std::vector<float>{0, 0.2f}));
}

TEST_F(ElementFactoryTest, XmlEmptyTimelinesHideTheElementAndBadIdsAreIgnored) {
    // Of "1;3;;-2;99999" only 1 and 3 are taken; the empty, negative and too-large entries are
    // skipped, and so is timeline 5000 with its Pos and action tracks, leaving four slots, 0 to 3.
    BaseElement* e = fromXML(
        "<BaseElement><EmptyTimelines>1;3;;-2;99999</EmptyTimelines>"
        "<Timeline ID='5000'><Pos>1,1@0</Pos><Action>AC_D,self,0,0@0+AC_SV,kid,0,0@1</Action></Timeline>"
        "<BaseElement name='kid'/></BaseElement>");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getTimelinesCount(), 4);
    EXPECT_EQ(e->getTimeline(0), nullptr);
    EXPECT_EQ(e->getTimeline(2), nullptr);
    ASSERT_NE(e->getTimeline(3), nullptr);
    // Unlike a message's empty timeline, which leaves a null slot, the XML one is a real timeline
    // whose playing hides the element; timeline 1 does the same once visible is set back.
    e->playTimeline(3);
    EXPECT_FALSE(e->visible);
    e->visible = true;
    e->playTimeline(1);
    EXPECT_FALSE(e->visible);
}

TEST_F(ElementFactoryTest, XmlFlashAnimationStartsInTheFirstStateOfTimelineZero) {
    BaseElement* e = fromXML(
        "<FlashAnimation><Timeline><Pos>5,6@0+50,60@1</Pos></Timeline>"
        "<BaseElement><Timeline><Pos>7,8@0+70,80@1</Pos></Timeline><BaseElement/></BaseElement>"
        "</FlashAnimation>");
    ASSERT_NE(e, nullptr);
    // The animation and its part each take the first Pos key of their timeline 0 at build time,
    // yet that timeline is not left playing.
    EXPECT_FLOAT_EQ(e->x, 5);
    EXPECT_FLOAT_EQ(e->y, 6);
    EXPECT_FLOAT_EQ(e->getChild(0)->x, 7);
    EXPECT_FALSE(e->isTimelineAtIndexPlaying(0));
}

// ------------------------------------------------------------------ protobuf

ES::Timeline* addTimeline(ES::BaseElement* m, int id) {
    // The id is set explicitly because timelines are placed by id, not by the order they are
    // added.
    ES::Timeline* t = m->add_timelines();
    t->set_id(id);
    return t;
}

// Both values are written even when zero, so unused ones arrive as 0 rather than unset.
ES::Timeline_KeyFrame* addKey(ES::Timeline_Track* track, float time, float v1 = 0, float v2 = 0) {
    ES::Timeline_KeyFrame* k = track->add_keyframes();
    k->set_time(time);
    k->set_value1(v1);
    k->set_value2(v2);
    return k;
}

// Children built from a message are not marked noRecursiveTimelines, unlike XML children, and
// parentAnchor -1 comes through unchanged.
TEST_F(ElementFactoryTest, ProtobufTreeWithTimelines) {
    ES::BaseElement root;
    root.set_type(ES::BaseElement_Type_FLASH_ANIMATION);
    root.set_name("flash");
    for (int i = 0; i < 2; ++i) {
        ES::BaseElement* child = root.add_children();
        child->set_type(ES::BaseElement_Type_BASE_ELEMENT);
        child->set_name("part" + std::to_string(i));
        child->set_width(40);
        child->set_anchor(18);
        child->set_parentanchor(-1);
        ES::Timeline_Track* track = addTimeline(child, 0)->add_tracks();
        track->set_type(ES::Timeline_Track_Type_POSITION);
        addKey(track, 0, 0, 0);
        addKey(track, 1, 10, 0)->set_transition(ES::Timeline_KeyFrame_TransitionType_EASE_IN);
    }
    BaseElement* e = fromMessage(root);
    FlashAnimation* f = dynamic_cast<FlashAnimation*>(e);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name->asUtf8(), "flash");
    ASSERT_EQ(f->childrenCount(), 2);
    for (int i = 0; i < 2; ++i) {
        BaseElement* c = f->getChild(i);
        EXPECT_EQ(c->name->asUtf8(), "part" + std::to_string(i));
        EXPECT_FALSE(c->noRecursiveTimelines);
        EXPECT_FLOAT_EQ(c->width, 40);
        EXPECT_EQ(c->anchor, 18);
        EXPECT_EQ(c->parentAnchor, -1);
        EXPECT_EQ(keyFrameTimes(c->getTimeline(0), TRACK_POSITION), (std::vector<float>{0, 1}));
        EXPECT_EQ(c->getTimeline(0)->getTrack(TRACK_POSITION)->keyFrameAt(1)->transition, 2);
    }
    // Played through the animation, every part moves.
    f->playTimeline(0);
    // Four updates of 0.25 make one second and reach the key at time 1, so part 1 stands at x =
    // 10; the animation has no timeline of its own, so playing 0 on it is what starts its parts.
    for (int i = 0; i < 4; ++i) f->update(0.25f);
    EXPECT_NEAR(f->getChild(1)->x, 10, 1e-4);
}

TEST_F(ElementFactoryTest, ProtobufEmptyTimelineLeavesAHoleAndColourDefaultsToZero) {
    ES::BaseElement root;
    root.set_type(ES::BaseElement_Type_BASE_ELEMENT);
    // Timeline 3 is flagged empty and leaves a null slot; ids -1 and 100000 are dropped, and the
    // count, 5, is the highest kept id plus one.
    addTimeline(&root, 3)->set_empty(true);
    ES::Timeline* t4 = addTimeline(&root, 4);
    t4->set_framestep(0.5f);
    ES::Timeline_Track* color = t4->add_tracks();
    color->set_type(ES::Timeline_Track_Type_COLOR);
    // A colour key gets only r and g from value1 and value2; b and a come out 0.
    addKey(color, 0, 0.5f, 0.25f);
    addTimeline(&root, -1);      // out of range: ignored
    addTimeline(&root, 100000);  // out of range: ignored
    BaseElement* e = fromMessage(root);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getTimelinesCount(), 5);
    EXPECT_EQ(e->getTimeline(3), nullptr);
    Timeline* t = e->getTimeline(4);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->frameStep, 0.5f);
    KeyFrame* k = t->getTrack(TRACK_COLOR)->keyFrameAt(0);
    EXPECT_FLOAT_EQ(k->value.color.r, 0.5f);
    EXPECT_FLOAT_EQ(k->value.color.g, 0.25f);
    EXPECT_FLOAT_EQ(k->value.color.b, 0);
    EXPECT_FLOAT_EQ(k->value.color.a, 0);
}

TEST_F(ElementFactoryTest, ProtobufActionGroupsEndAfterTheLastTrack) {
    auto build = [](bool trackAfter) {
        ES::BaseElement root;
        root.set_type(ES::BaseElement_Type_BASE_ELEMENT);
        ES::Timeline* t = addTimeline(&root, 0);
        ES::Timeline_Track* actions = t->add_tracks();
        actions->set_type(ES::Timeline_Track_Type_ACTION);
        // DO_NOTHING becomes AC_D, and each DRAW_QUAD becomes a frame of its own with AC_SDQ and
        // value1 in a; all of them target the element itself.
        addKey(actions, 0)->set_action(ES::Timeline_KeyFrame_ActionType_DO_NOTHING);
        addKey(actions, 0.2f, 3)->set_action(ES::Timeline_KeyFrame_ActionType_DRAW_QUAD);
        addKey(actions, 0.2f, 4)->set_action(ES::Timeline_KeyFrame_ActionType_DRAW_QUAD);
        if (trackAfter) {
            ES::Timeline_Track* scale = t->add_tracks();
            scale->set_type(ES::Timeline_Track_Type_SCALE);
            addKey(scale, 0, 1, 1);
        }
        return root;
    };
    BaseElement* e = fromMessage(build(false));
    Timeline* t = e->getTimeline(0);
    EXPECT_EQ(keyFrameTimes(t, TRACK_ACTION), (std::vector<float>{0, 0.2f, 0.2f}));
    EXPECT_EQ(actionCodes(t, 0), (std::vector<int>{AC_D}));
    EXPECT_EQ(actionCodes(t, 1), (std::vector<int>{AC_SDQ}));
    EXPECT_EQ(actionCodes(t, 2), (std::vector<int>{AC_SDQ}));
    EXPECT_FLOAT_EQ(actionAt(t, 2, 0)->getData()->a, 4);
    EXPECT_EQ(actionAt(t, 2, 0)->getTarget(), e);

    // With a scale track after the action track, only two action frames come out: the last quad at
    // 0.2 is not among them.
    BaseElement* lost = fromMessage(build(true));
    EXPECT_EQ(keyFrameTimes(lost->getTimeline(0), TRACK_ACTION), (std::vector<float>{0, 0.2f}));
}

TEST_F(ElementFactoryTest, ProtobufUnknownTypesAreLeftOutAndDamageFailsTheLoad) {
    ES::BaseElement root;
    root.set_type(ES::BaseElement_Type_BASE_ELEMENT);
    root.add_children()->set_type(ES::BaseElement_Type_BASE_ELEMENT);
    // This untyped child and the type-3 one appended as raw bytes are left out; the first child
    // and the type-0 one after them are kept, which makes two.
    root.add_children();  // no type at all
    // A track with no type becomes neither a scale nor a position track, though its timeline is
    // still built.
    ES::Timeline_Track* noType = addTimeline(&root, 0)->add_tracks();
    addKey(noType, 0, 1, 1);
    std::string bytes = root.SerializePartialAsString();
    // A child whose type is 3 (field 9, length 2: field 1 varint 3), then a
    // valid child after it.
    std::string child3 = {0x4A, 0x02, 0x08, 0x03};
    std::string child0 = {0x4A, 0x02, 0x08, 0x00};
    BaseElement* e = fromBytes(bytes + child3 + child0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->childrenCount(), 2);
    EXPECT_NE(e->getChild(1), nullptr);
    ASSERT_NE(e->getTimeline(0), nullptr);
    EXPECT_EQ(e->getTimeline(0)->getTrack(TRACK_SCALE), nullptr);
    EXPECT_EQ(e->getTimeline(0)->getTrack(TRACK_POSITION), nullptr);

    // A root of unknown or absent type builds nothing.
    EXPECT_EQ(fromBytes(std::string{0x08, 0x07}), nullptr);
    EXPECT_EQ(fromBytes(std::string{0x12, 0x01, 'x'}), nullptr);
    // Bytes that are not a message, and a message cut short, fail the load.
    EXPECT_EQ(fromBytes("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"), nullptr);
    // Dropping the last three bytes leaves a message cut short, and the load fails as a whole
    // instead of building what was read.
    EXPECT_EQ(fromBytes(bytes.substr(0, bytes.size() - 3)), nullptr);
    // A null LData is answered with a null element.
    EXPECT_EQ(factory->generateElement(static_cast<LData*>(nullptr)), nullptr);
}

// ------------------------------------------------------------------ flash animations

TEST_F(ElementFactoryTest, FlashAnimationPlayHidesPartsWithoutTheTimeline) {
    FlashAnimation* f = FlashAnimation::create();
    BaseElement* a = BaseElement::create();
    BaseElement* b = BaseElement::create();
    // Part a gets slots 0 to 3 with slot 2 left empty; part b gets only 0 and 1.
    for (int id : {0, 1, 3}) a->addTimelinewithID(Timeline::createWithMaxKeyFramesOnTrack(2), id);
    for (int id : {0, 1}) b->addTimelinewithID(Timeline::createWithMaxKeyFramesOnTrack(2), id);
    f->addChild(a);
    f->addChild(b);
    // For timeline 2, a's array holds an empty slot there, so a is hidden, while b's array ends
    // before id 2 and b stays visible.
    f->playTimeline(2);
    EXPECT_FALSE(a->visible);
    EXPECT_TRUE(b->visible);
}

TEST_F(ElementFactoryTest, FlashAnimationCloneKeepsPartsAndTimelines) {
    BaseElement* e = fromXML(
        "<FlashAnimation name='f'><BaseElement name='p'><Timeline ID='1'><Pos>1,2@0</Pos></Timeline>"
        "<BaseElement/></BaseElement></FlashAnimation>");
    FlashAnimation* f = dynamic_cast<FlashAnimation*>(e);
    ASSERT_NE(f, nullptr);
    // A deep clone: parts and their timelines are new objects, with names copied over.
    FlashAnimation* copy = dynamic_cast<FlashAnimation*>(f->clone(true, true, false));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->childrenCount(), 1);
    EXPECT_NE(copy->getChild(0), f->getChild(0));
    EXPECT_EQ(copy->getChild(0)->name->asUtf8(), "p");
    ASSERT_NE(copy->getChild(0)->getTimeline(1), nullptr);
    EXPECT_NE(copy->getChild(0)->getTimeline(1), f->getChild(0)->getTimeline(1));
    // A name that no part has changes nothing.
    copy->setResourceForPartNamed(LString::createWithUtf8("nobody"), 5 << 16, 0);
    EXPECT_EQ(copy->childrenCount(), 1);
    EXPECT_EQ(copy->getChild(0)->name->asUtf8(), "p");
}

TEST_F(ElementFactoryTest, FlashAnimationDelegateAndLoopType) {
    // The listener overrides nothing; only its address is compared.
    struct Listener : TimelineDelegate {
    } listener;
    BaseElement* e = fromXML(
        "<FlashAnimation><Timeline><Pos>0,0@0+1,1@1</Pos></Timeline>"
        "<BaseElement><Timeline><Pos>0,0@0+1,1@1</Pos></Timeline><BaseElement/></BaseElement></FlashAnimation>");
    FlashAnimation* f = dynamic_cast<FlashAnimation*>(e);
    ASSERT_NE(f, nullptr);
    f->setDelegate(&listener);
    // setDelegate reaches the animation's own timeline 0 only, whereas loop type, play and pause
    // are passed on to timeline 0 of each part.
    EXPECT_EQ(f->getTimeline(0)->getDelegate(), &listener);
    EXPECT_EQ(f->getChild(0)->getTimeline(0)->getDelegate(), nullptr);  // parts keep theirs
    f->setTimelineLoopType(0, TIMELINE_PING_PONG);
    EXPECT_EQ(f->getTimeline(0)->loopType, TIMELINE_PING_PONG);
    EXPECT_EQ(f->getChild(0)->getTimeline(0)->loopType, TIMELINE_PING_PONG);
    f->playTimeline(0);
    EXPECT_TRUE(f->getChild(0)->isTimelineAtIndexPlaying(0));
    f->pauseTimeline(0);
    EXPECT_TRUE(f->getChild(0)->getTimeline(0)->isPaused());
}

}  // namespace
