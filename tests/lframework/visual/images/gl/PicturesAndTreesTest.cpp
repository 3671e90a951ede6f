// Pictures from atlas resources, animations, and one element tree loaded
// from its XML form and from its protobuf form, drawn headless.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "resources/ResourceMgr.h"
#include "gfx/LGLBatch.h"
#include "gfx/Texture2D.h"
#include "ios/LData.h"
#include "ios/XMLDocument.h"
#include "lframework/gfx/image/TestPictures.h"
#include "support/HangTimeout.h"
#include "support/TestDirs.h"
#include "support_gl/GLTestSupport.h"
#include "visual/Timeline.h"
#include "visual/factory/ElementFactory.h"
#include "visual/flashproto/ElementSerialization.pb.h"
#include "visual/images/FlashAnimation.h"
#include "visual/images/Image.h"

namespace ES = ElementSerialization;
using lftest::Rgba;

namespace {

// ---- fixtures written by the test ----

// The program's raw picture container of RGBA8888 texels, as file bytes.
std::string rawPicture(int w, int h, const std::vector<uint8_t>& rgba) {
    // The texels go into the container that testpics::rawContainer builds, with width and height
    // narrowed to uint16_t, and the bytes are copied into a string because writeFile takes the
    // file's contents that way.
    const testpics::Bytes bytes = testpics::rawContainer(uint16_t(w), uint16_t(h), 0, rgba);
    return std::string(bytes.begin(), bytes.end());
}

// A w x h picture whose columns below splitX are colour a, the rest b.
std::vector<uint8_t> twoColours(int w, int h, int splitX, Rgba a, Rgba b) {
    // Four bytes per texel in R, G, B, A order, row after row; twoColours(64, 32, 32, kRed,
    // kGreen) gives red columns 0-31 and green 32-63, and a splitX equal to w paints the whole
    // picture colour a, as plain.raw and odd.raw use.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = x < splitX ? a : b;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return px;
}

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
// The colour the tests read wherever nothing was drawn over the freshly set up screen.
const Rgba kBlack{0, 0, 0, 255};

// Resource ids of the test table.
enum {
    // Each id is the index of its entry in the table built in SetUpTestSuite, so the two orders
    // must match; kCount sizes both static arrays and is the count passed to setResList.
    kAtlas = 0,
    kXmlTree = 1,
    kPbTree = 2,
    kPlain = 3,
    kBinary = 4,
    kTrimmed = 5,
    kOdd = 6,
    kScaled = 7,  // the atlas made for resolution 5
    kAspect = 8,  // the atlas scaled by the screen ratio
    kMissingAtlas = 9,
    kCount = 10
};

// The element tree under test, in XML: a flash animation whose timeline 0
// moves it; a group that fades and is hidden at 0.9 s; a red picture at the
// group's top-left and a green one at its bottom-right.
const char* kTreeXml = R"(<FlashAnimation name="tree">
  <Timeline ID="0"><Pos>0,0@0+100,50@1</Pos></Timeline>
  <BaseElement name="group" width="200" height="100" parentAnchor="LEFT TOP">
    <Timeline ID="0">
      <Color>1,1,1,1@0+1,1,1,0.5@1</Color>
      <Action>AC_D,self,0,0@0+AC_SV,self,0,0@0.9</Action>
    </Timeline>
    <Image name="red" src="0" quadToDraw="0" anchor="LEFT TOP" parentAnchor="LEFT TOP"/>
    <Image name="green" src="0" quadToDraw="1" anchor="RIGHT BOTTOM" parentAnchor="RIGHT BOTTOM"/>
  </BaseElement>
</FlashAnimation>)";

// Appends one key frame with up to four values, unused ones zero, and returns it so action keys
// can set their action afterwards.
ES::Timeline_KeyFrame* key(ES::Timeline_Track* t, float time, float v1 = 0, float v2 = 0, float v3 = 0,
                           float v4 = 0) {
    ES::Timeline_KeyFrame* k = t->add_keyframes();
    k->set_time(time);
    k->set_value1(v1);
    k->set_value2(v2);
    k->set_value3(v3);
    k->set_value4(v4);
    return k;
}

// The same tree as an ElementSerialization message.
std::string treeMessage() {
    // Built node for node after kTreeXml so expectSameTree can compare both forms; the integer
    // anchors set here must equal what the XML's anchor names parse to, or that comparison fails.
    ES::BaseElement root;
    root.set_type(ES::BaseElement_Type_FLASH_ANIMATION);
    root.set_name("tree");
    ES::Timeline* rt = root.add_timelines();
    rt->set_id(0);
    ES::Timeline_Track* pos = rt->add_tracks();
    pos->set_type(ES::Timeline_Track_Type_POSITION);
    key(pos, 0, 0, 0);
    key(pos, 1, 100, 50);

    ES::BaseElement* group = root.add_children();
    group->set_type(ES::BaseElement_Type_BASE_ELEMENT);
    group->set_name("group");
    group->set_width(200);
    group->set_height(100);
    group->set_parentanchor(9);
    ES::Timeline* gt = group->add_timelines();
    gt->set_id(0);
    ES::Timeline_Track* color = gt->add_tracks();
    color->set_type(ES::Timeline_Track_Type_COLOR);
    key(color, 0, 1, 1, 1, 1);
    key(color, 1, 1, 1, 1, 0.5f);
    ES::Timeline_Track* actions = gt->add_tracks();
    actions->set_type(ES::Timeline_Track_Type_ACTION);
    // Two action keys like the XML's: nothing at 0 s, then SET_VISIBLE with value 0 at 0.9 s,
    // which the playing test expects to hide the group.
    key(actions, 0)->set_action(ES::Timeline_KeyFrame_ActionType_DO_NOTHING);
    key(actions, 0.9f, 0, 0)->set_action(ES::Timeline_KeyFrame_ActionType_SET_VISIBLE);

    const struct {
        const char* name;
        int quad;
        int anchor;
    } images[] = {{"red", 0, 9}, {"green", 1, 36}};
    for (const auto& im : images) {
        ES::BaseElement* m = group->add_children();
        m->set_type(ES::BaseElement_Type_IMAGE);
        m->set_name(im.name);
        m->set_resourceid(kAtlas);
        m->set_quad(im.quad);
        m->set_anchor(im.anchor);
        m->set_parentanchor(im.anchor);
    }
    std::string bytes;
    // A serialization failure is reported without stopping, and the possibly empty bytes are still
    // written to tree.pb.
    EXPECT_TRUE(root.SerializeToString(&bytes));
    return bytes;
}

// Retained once and never released, so the names held by the static resource table survive every
// autorelease drain of every test.
LString* S(const char* s) {
    LString* str = LString::createWithUtf8(s);
    str->retain();
    return str;
}

// The atlas: 64 x 32, red left half (quad 0), green right half (quad 1).
const float kAtlasQuads[] = {0, 0, 32, 32, 32, 0, 32, 32};
// kAtlasQuads lists two quads as x, y, width, height: the left and the right 32 x 32 halves of
// atlas.raw.
const ImageInfo kAtlasInfo = {{-1, -1}, 0, 4, 0, 1, 0, 0, 2, kAtlasQuads, nullptr, nullptr};
// A blue picture without quads.
const ImageInfo kPlainInfo = {{-1, -1}, 0, 4, 0, 1, 0, 0, 0, nullptr, nullptr, nullptr};
// The atlas again, its quads trimmed out of a 100 x 60 picture: quad 1 sits
// at (40, 20) of it.
const float kTrimmedOffsets[] = {0, 0, 40, 20};
// kTrimmedOffsets gives each quad's place inside the untrimmed 100 x 60 picture: quad 0 at (0, 0),
// quad 1 at (40, 20).
const ImageInfo kTrimmedInfo = {{-1, -1}, 0, 4, 0, 1, 100, 60, 2, kAtlasQuads, kTrimmedOffsets, nullptr};
// A 15 x 10 quad.
const float kOddQuads[] = {0, 0, 15, 10};
const ImageInfo kOddInfo = {{-1, -1}, 0, 4, 0, 1, 0, 0, 1, kOddQuads, nullptr, nullptr};
// The same two quads for the entry whose quad sizes the aspect test expects divided by
// ScreenSizeMgr::ASPECT_RATIO.
const ImageInfo kAspectInfo = {{-1, -1}, 0, 4, 0, 0, 0, 0, 2, kAtlasQuads, nullptr, nullptr};
// Element infos of the XML and the protobuf tree entries respectively.
const ElementInfo kXml = {1};
const ElementInfo kPb = {0};

class Waiter : public ResourceMgrDelegate {
public:
    // Called when a loading run ends; done is set under the lock so wait cannot miss the
    // notification.
    void allResourcesLoaded() override {
        std::lock_guard<std::mutex> g(m);
        done = true;
        cv.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> g(m);
        // The predicate makes wait return true at once when the run already finished, and false
        // after kHangTimeoutMs, so a stuck loader fails the assertion instead of hanging the
        // suite.
        return cv.wait_for(g, std::chrono::milliseconds(lftest::kHangTimeoutMs), [this] { return done; });
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

class PicturesTest : public lftest::GLTest {
protected:
    // Runs once for the suite: the bundle files are written into a fresh directory that
    // LF_BUNDLE_DIR points the loader at, overwriting any earlier value.
    static void SetUpTestSuite() {
        std::string dir = lftest::makeTempDir("bundle");
        setenv("LF_BUNDLE_DIR", dir.c_str(), 1);
        lftest::writeFile(dir + "/atlas.raw", rawPicture(64, 32, twoColours(64, 32, 32, kRed, kGreen)));
        lftest::writeFile(dir + "/plain.raw", rawPicture(16, 16, twoColours(16, 16, 16, kBlue, kBlue)));
        lftest::writeFile(dir + "/odd.raw", rawPicture(16, 10, twoColours(16, 10, 16, kBlue, kBlue)));
        lftest::writeFile(dir + "/tree.xml", kTreeXml);
        lftest::writeFile(dir + "/tree.pb", treeMessage());
        // Readable bytes that are not a picture, loaded through the binary entry so tests can
        // check that non-texture resources are refused.
        lftest::writeFile(dir + "/data.bin", "not a picture");
        // Static so the pointers the table keeps stay valid for every test; atlas.raw backs four
        // entries with different infos, and nowhere.raw is never written, which makes
        // kMissingAtlas unreadable.
        static ResEntry e[kCount] = {
            {S("atlas.raw"), RES_TYPE_ATLAS, 0, &kAtlasInfo},   {S("tree.xml"), RES_TYPE_ELEMENT, 0, &kXml},
            {S("tree.pb"), RES_TYPE_ELEMENT, 0, &kPb},          {S("plain.raw"), RES_TYPE_ATLAS, 0, &kPlainInfo},
            {S("data.bin"), RES_TYPE_BINARY, 0, nullptr},       {S("atlas.raw"), RES_TYPE_ATLAS, 0, &kTrimmedInfo},
            {S("odd.raw"), RES_TYPE_ATLAS, 0, &kOddInfo},        {S("atlas.raw"), RES_TYPE_ATLAS, 5, &kAtlasInfo},
            {S("atlas.raw"), RES_TYPE_ATLAS, 0, &kAspectInfo},   {S("nowhere.raw"), RES_TYPE_ATLAS, 0, &kAtlasInfo},
        };
        static ResRecord r[kCount];
        for (int i = 0; i < kCount; ++i) r[i] = ResRecord{&e[i], 1};
        // Shared by every test's manager through setResList in SetUp.
        table = r;
    }

    void SetUp() override {
        GLTest::SetUp();
        setUpScreen(640, 960);
        // Each test gets its own manager, retained so autorelease drains cannot free it before
        // TearDown releases it.
        mgr = ResourceMgr::create();
        mgr->retain();
        mgr->setResList(table, kCount);
    }
    void TearDown() override {
        // Objects released by the test go first, then the queued uploads run so nothing decoded by
        // this test is left waiting for the next one, and only then is the manager released and
        // the pool drained once more.
        LAutoReleasePool::instance()->performAutorelease();
        // The frames that would upload what the test loaded, and let go
        // of what it freed.
        Texture2D::uploadQueued(60.0);
        mgr->release();
        LAutoReleasePool::instance()->performAutorelease();
        GLTest::TearDown();
    }

    // Loads the ids on the loader thread and waits for the end of the run.
    void loadAsync(std::initializer_list<int> ids) {
        // The delegate must be set before loadAsync starts, or allResourcesLoaded would reach
        // nobody and wait would time out.
        mgr->initLoading();
        for (int id : ids) mgr->addResourceToLoadQueue(id);
        mgr->delegate = &waiter;
        mgr->loadAsync();
        ASSERT_TRUE(waiter.wait());
    }

    std::vector<uint8_t> render(BaseElement* e) {
        // Each render is a fresh frame, so what earlier draws left is gone before e draws; the
        // full pixel buffer is returned for byte comparison.
        setUpScreen(640, 960);
        e->draw();
        EXPECT_TRUE(noGLError());
        return readPixels();
    }

    static inline const ResRecord* table = nullptr;
    ResourceMgr* mgr = nullptr;
    Waiter waiter;
};

// ---- images ----

TEST_F(PicturesTest, ImageOnAtlasAndOnWholePicture) {
    loadAsync({kAtlas, kPlain});
    Texture2D* atlas = dynamic_cast<Texture2D*>(mgr->getResource(kAtlas));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->resourceId, kAtlas);

    Image* quad0 = Image::create(atlas);
    ASSERT_NE(quad0, nullptr);
    EXPECT_EQ(quad0->quadToDraw, 0);
    EXPECT_FLOAT_EQ(quad0->width, 32);
    EXPECT_FLOAT_EQ(quad0->height, 32);
    // The quad ids the tests build put the resource id in the upper 16 bits and the quad index in
    // the lower ones, so quad 0 of resource 0 reads 0.
    EXPECT_EQ(quad0->getQuadId(), kAtlas << 16);

    Image* whole = Image::create(dynamic_cast<Texture2D*>(mgr->getResource(kPlain)));
    ASSERT_NE(whole, nullptr);
    // A picture without quads is drawn whole, marked by quad -1, and takes the picture's 16 x 16
    // size.
    EXPECT_EQ(whole->quadToDraw, -1);
    EXPECT_FLOAT_EQ(whole->width, 16);

    Image* green = Image::createWithQuad(kAtlas << 16 | 1);
    ASSERT_NE(green, nullptr);
    green->x = 100;
    green->y = 200;
    whole->x = 300;
    whole->y = 200;
    render(green);
    // Drawn into the frame render just made, without clearing it, so both images are on screen.
    whole->draw();
    // Quad 1 is 32 x 32 at (100, 200): x 116 is its middle, while 90 lies left of it and 140 right
    // of its edge at 132.
    EXPECT_TRUE(expectPixelAtLogic(116, 216, kGreen));
    EXPECT_TRUE(expectPixelAtLogic(308, 208, kBlue));
    EXPECT_TRUE(expectPixelAtLogic(90, 216, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(140, 216, kBlack));
}

// A picture the loader thread decoded goes to GL at the next frame's
// upload turn, before anything draws it, and its pixels leave memory then.
// After a context loss it is read again from its file, and let go again
// once uploaded. A picture freed while waiting is not uploaded at all.
TEST_F(PicturesTest, DecodedPicturesUploadAtTheNextFrameAndLetTheirPixelsGo) {
    // Drains uploads left by earlier tests, so the counts below cover only what this test loads.
    Texture2D::uploadQueued(60.0);  // whatever earlier tests left
    std::vector<Texture2D::UploadRecord> uploads;
    Texture2D::setUploadObserver([&](const Texture2D::UploadRecord& r) { uploads.push_back(r); });
    // The observer is removed when the test returns, even through a failed ASSERT.
    struct Reset {
        ~Reset() { Texture2D::setUploadObserver(nullptr); }
    } reset;

    loadAsync({kAtlas, kPlain});
    auto* atlas = dynamic_cast<Texture2D*>(mgr->getResource(kAtlas));
    ASSERT_NE(atlas, nullptr);
    // Before the next upload turn the loaded texture has no GL name and still holds its decoded
    // pixels.
    EXPECT_EQ(atlas->name, Texture2D::kNoName);
    EXPECT_NE(atlas->pixels, nullptr);
    EXPECT_EQ(Texture2D::queuedUploads(), 2);
    // Freed while still queued, so the upload turn must skip it.
    mgr->freeResource(kPlain);

    // After one turn both the call's result and queuedUploads read 0.
    EXPECT_EQ(Texture2D::uploadQueued(60.0), 0);
    EXPECT_EQ(Texture2D::queuedUploads(), 0);
    ASSERT_EQ(uploads.size(), 1u) << "only the picture still held";
    EXPECT_EQ(uploads[0].name, atlas->name);
    EXPECT_TRUE(uploads[0].whole);
    EXPECT_NE(atlas->name, Texture2D::kNoName);
    EXPECT_EQ(atlas->pixels, nullptr);
    Image* green = Image::createWithQuad(kAtlas << 16 | 1);
    ASSERT_NE(green, nullptr);
    green->x = 100;
    green->y = 200;
    render(green);
    EXPECT_TRUE(expectPixelAtLogic(116, 216, kGreen));
    EXPECT_EQ(uploads.size(), 1u) << "drawing uploads nothing more";

    // A lost context: the picture comes back from its file.
    Texture2D::rebindStarted();
    // rebindNext is called until it returns false; afterwards the atlas has lost its name and
    // holds pixels read again from its file.
    while (Texture2D::rebindNext()) {
    }
    EXPECT_EQ(atlas->name, Texture2D::kNoName);
    EXPECT_NE(atlas->pixels, nullptr);
    render(green);
    EXPECT_TRUE(expectPixelAtLogic(116, 216, kGreen));
    // The draw uploaded the reread picture and its pixels were released again.
    EXPECT_EQ(atlas->pixels, nullptr);
}

TEST_F(PicturesTest, TransparentImageStillDrawsItsChildren) {
    loadAsync({kAtlas});
    Image* parent = Image::createWithQuad(kAtlas << 16 | 0);
    Image* child = Image::createWithQuad(kAtlas << 16 | 1);
    parent->x = 50;
    parent->y = 50;
    // With alpha 0 and passColorToChildren off, the parent's own quad leaves no pixels while the
    // child keeps its full colour.
    parent->color.a = 0;
    parent->passColorToChildren = false;
    child->x = 100;
    child->y = 50;
    parent->addChild(child);
    render(parent);
    EXPECT_TRUE(expectPixelAtLogic(66, 66, kBlack));
    EXPECT_TRUE(expectPixelAtLogic(116, 66, kGreen));
}

TEST_F(PicturesTest, RestoredCutTransparencyKeepsTheUntrimmedSize) {
    loadAsync({kTrimmed});
    Image* im = Image::createWithQuad(kTrimmed << 16 | 0);
    ASSERT_NE(im, nullptr);
    // Takes the untrimmed 100 x 60 size from kTrimmedInfo; switching to quad 1 afterwards keeps
    // it.
    im->doRestoreCutTransparency();
    EXPECT_FLOAT_EQ(im->width, 100);
    EXPECT_FLOAT_EQ(im->height, 60);
    im->setDrawQuad(1);
    EXPECT_FLOAT_EQ(im->width, 100);
    im->x = 200;
    im->y = 300;
    render(im);
    // Quad 1 (green) drawn at its offset (40, 20) inside the picture.
    EXPECT_TRUE(expectPixelAtLogic(200 + 40 + 16, 300 + 20 + 16, kGreen));
    // (210, 310) lies in the part of the untrimmed picture that quad 1 does not cover.
    EXPECT_TRUE(expectPixelAtLogic(200 + 10, 300 + 10, kBlack));
}

TEST_F(PicturesTest, QuadGeometryHelpers) {
    loadAsync({kOdd, kTrimmed});
    Vector c = getQuadCenter(kOdd << 16 | 0);
    // The expected x of 8 for a 15-wide quad shows the centre is not the exact 7.5.
    EXPECT_FLOAT_EQ(c.x, 8);
    EXPECT_FLOAT_EQ(c.y, 5);
    Vector rel = getRelativeQuadOffset(kTrimmed << 16 | 0, kTrimmed << 16 | 1);
    EXPECT_FLOAT_EQ(rel.x, 40);
    EXPECT_FLOAT_EQ(rel.y, 20);
    // From the top-left of the whole untrimmed picture to the bottom-right of quad 1.
    Vector ex = getRelativeQuadOffsetEx(-1, ANCHOR_LEFT_TOP, kTrimmed << 16 | 1, ANCHOR_RIGHT | ANCHOR_BOTTOM);
    // Quad 1 starts at (40, 20) of the untrimmed picture and is 32 x 32, so its bottom-right is 40
    // + 32 = 72 and 20 + 32 = 52.
    EXPECT_FLOAT_EQ(ex.x, 72);
    EXPECT_FLOAT_EQ(ex.y, 52);
    BaseElement* e = BaseElement::create();
    setElementPositionWithQuadCenter(e, kOdd << 16 | 0);
    EXPECT_EQ(e->anchor, ANCHOR_CENTER);
    // With a centre anchor, x is the quad's centre, the same 8 as above.
    EXPECT_FLOAT_EQ(e->x, 8);
    // Quads outside the table read as zero size.
    EXPECT_FLOAT_EQ(getQuadSize(kOdd << 16 | 7).x, 0);
}

TEST_F(PicturesTest, ResourcesThatAreNotLoadedTexturesAreRefused) {
    loadAsync({kAtlas, kBinary});
    EXPECT_EQ(Image::createWithQuad(kBinary << 16), nullptr);  // a loaded binary file
    EXPECT_EQ(Image::createWithQuad(kPlain << 16), nullptr);   // not loaded
    EXPECT_EQ(Image::createWithQuad(0x7fff << 16), nullptr);   // outside the table
    EXPECT_EQ(Image::create(nullptr), nullptr);

    // XML and protobuf trees leave such pictures out.
    XMLDocument* doc = XMLDocument::create();
    // Of the three children only the one on the loaded atlas survives: src 4 is the binary file
    // and src 99 lies outside the table.
    std::string xml = "<BaseElement><Image src='4'/><Image src='0' quadToDraw='1'/><Animation src='99'/></BaseElement>";
    ASSERT_TRUE(doc->parseBytes(xml.data(), xml.size()));
    BaseElement* e = mgr->getElementFactory()->generateElement(doc->root());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->childrenCount(), 1);
    EXPECT_EQ(static_cast<Image*>(e->getChild(0))->quadToDraw, 1);

    ES::BaseElement m;
    m.set_type(ES::BaseElement_Type_BASE_ELEMENT);
    // 12345 is outside the table, so again only the atlas child is built.
    for (int res : {int(kBinary), int(kAtlas), 12345}) {
        ES::BaseElement* c = m.add_children();
        c->set_type(ES::BaseElement_Type_IMAGE);
        c->set_resourceid(res);
    }
    std::string bytes = m.SerializeAsString();
    BaseElement* p = mgr->getElementFactory()->generateElement(LData::dataWithBytes(bytes.data(), int(bytes.size())));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->childrenCount(), 1);
}

TEST_F(PicturesTest, AtlasQuadsAreScaledByTheResolutionOrTheScreenRatio) {
    // Set before loading, so kScaled, the entry made for resolution 5, loads with its sizes
    // halved: the 64 x 32 atlas reads 32 x 16 and quad 1 is 16 wide.
    mgr->setNormalScale(5, 2.0f);
    loadAsync({kScaled, kAspect, kMissingAtlas});
    EXPECT_FALSE(mgr->hasResource(kMissingAtlas));  // a picture that cannot be read
    Texture2D* hi = dynamic_cast<Texture2D*>(mgr->getResource(kScaled));
    ASSERT_NE(hi, nullptr);
    EXPECT_FLOAT_EQ(hi->quickWidth, 32);
    EXPECT_FLOAT_EQ(hi->quickHeight, 16);
    Image* green = Image::createWithQuad(kScaled << 16 | 1);
    ASSERT_NE(green, nullptr);
    EXPECT_FLOAT_EQ(green->width, 16);
    green->x = 100;
    green->y = 100;
    render(green);
    EXPECT_TRUE(expectPixelAtLogic(108, 108, kGreen));
    // The halved quad at (100, 100) ends at 116, so 108 is inside it and 124 outside.
    EXPECT_TRUE(expectPixelAtLogic(124, 108, kBlack));

    Texture2D* ratio = dynamic_cast<Texture2D*>(mgr->getResource(kAspect));
    ASSERT_NE(ratio, nullptr);
    Vector r = ScreenSizeMgr::ASPECT_RATIO;
    // The ratio must exceed 1, or the division below could not be told from no scaling.
    ASSERT_GT(r.x, 1.0f);
    EXPECT_FLOAT_EQ(getQuadSize(kAspect << 16 | 0).x, 32 / r.x);
    EXPECT_FLOAT_EQ(getQuadSize(kAspect << 16 | 0).y, 32 / r.y);
}

TEST_F(PicturesTest, AtlasTexturesAreReReadFromTheirEntryAfterAContextLoss) {
    loadAsync({kOdd});
    Image* im = Image::createWithQuad(kOdd << 16 | 0);
    ASSERT_NE(im, nullptr);
    im->x = 40;
    im->y = 40;
    render(im);
    EXPECT_TRUE(expectPixelAtLogic(45, 45, kBlue));
    // Rebinding by resource id hands back the same texture object the image holds, so the image
    // needs no update.
    Texture2D* t = Texture2D::rebindTexture(kOdd, true);
    ASSERT_EQ(t, im->texture);
    EXPECT_NE(t->pixels, nullptr);  // read again from the bundle, uploaded at the next draw
    render(im);
    EXPECT_TRUE(expectPixelAtLogic(45, 45, kBlue));
}

TEST_F(PicturesTest, XmlImageNodeTakesItsPictureAndPlacement) {
    loadAsync({kAtlas});
    XMLDocument* doc = XMLDocument::create();
    std::string xml =
        "<BaseElement><Image src='0' quadToDraw='1' x='10' y='20' anchor='CENTER' visible='0'/>"
        "<Image src='0' x='300' y='400'/></BaseElement>";
    ASSERT_TRUE(doc->parseBytes(xml.data(), xml.size()));
    BaseElement* e = mgr->getElementFactory()->generateElement(doc->root());
    ASSERT_NE(e, nullptr);
    Image* hidden = dynamic_cast<Image*>(e->getChild(0));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->quadToDraw, 1);
    EXPECT_FLOAT_EQ(hidden->x, 10);
    EXPECT_FLOAT_EQ(hidden->y, 20);
    EXPECT_EQ(hidden->anchor, 18);
    EXPECT_FALSE(hidden->visible);
    Image* shown = dynamic_cast<Image*>(e->getChild(1));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->quadToDraw, 0);  // "quadToDraw" absent: the first quad
    render(e);
    // The first image is built with visible 0, so nothing shows at its place.
    EXPECT_TRUE(expectPixelAtLogic(10, 20, kBlack));
    // Without quadToDraw the image shows quad 0, red 32 x 32 at (300, 400), whose middle is (316,
    // 416).
    EXPECT_TRUE(expectPixelAtLogic(316, 416, kRed));
}

// ---- animations ----

TEST_F(PicturesTest, FrameAnimationsSwitchQuads) {
    loadAsync({kAtlas});
    Animation* a = Animation::create(dynamic_cast<Texture2D*>(mgr->getResource(kAtlas)));
    ASSERT_NE(a, nullptr);
    // Frames 5 down to 2 make four keys, and the last frame is repeated for the replay loop: five
    // keys, the first at time 0 and each later one 0.1 s.
    a->addAnimationWithIDDelayLoopFirstLast(0, 0.1f, TIMELINE_REPLAY, 5, 2);
    Timeline* t = a->getTimeline(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->loopType, TIMELINE_REPLAY);
    Track* track = t->getTrack(TRACK_ACTION);
    ASSERT_EQ(track->getKeyFramesCount(), 5);
    const float quads[] = {5, 4, 3, 2, 2};
    const float times[] = {0, 0.1f, 0.1f, 0.1f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        KeyFrame* k = track->keyFrameAt(i);
        EXPECT_FLOAT_EQ(k->time, times[i]) << i;
        // The quad a key shows is the a value of its first action's data.
        EXPECT_FLOAT_EQ(k->value.actions->objectAtIndex(0)->getData()->a, quads[i]) << i;
    }

    // Shows quads 1, 0, 1 for 0.5 s each; the returned id is 1, the next timeline after 0.
    int id = a->addAnimationWithDelayLoopedCountSequence(0.5f, false, 3, 1, 0, 1);
    EXPECT_EQ(id, 1);
    a->setPauseAtIndexforAnimation(1, id);
    a->playTimeline(id);
    // Playing starts on the first quad of the sequence, and each 0.5 s update moves to the next.
    EXPECT_EQ(a->quadToDraw, 1);
    a->update(0.5f);
    EXPECT_EQ(a->quadToDraw, 0);
    a->update(0.5f);
    EXPECT_EQ(a->quadToDraw, 1);

    // A ping-pong animation has no repeated last frame; one frame is one key frame.
    a->addAnimationWithIDDelayLoopFirstLast(2, 0.1f, TIMELINE_PING_PONG, 0, 1);
    EXPECT_EQ(a->getTimeline(2)->getTrack(TRACK_ACTION)->getKeyFramesCount(), 2);
    a->addAnimationWithIDDelayLoopFirstLast(3, 0.1f, TIMELINE_NO_LOOP, 1, 1);
    EXPECT_EQ(a->getTimeline(3)->getTrack(TRACK_ACTION)->getKeyFramesCount(), 1);
}

TEST_F(PicturesTest, ReplacingANamedPartByAPicture) {
    loadAsync({kAtlas, kPbTree});
    FlashAnimation* f = FlashAnimation::createWithRes(kPbTree, false);
    ASSERT_NE(f, nullptr);
    BaseElement* group = f->getChildWithName(LString::createWithUtf8("group"));
    ASSERT_NE(group, nullptr);
    BaseElement* red = group->getChild(0);
    // The part named red is replaced by a new Image of quad 1 at the same child index, under the
    // same parent and name, leaving the child count unchanged.
    f->setResourceForPartNamed(LString::createWithUtf8("red"), kAtlas << 16, 1);
    Image* swapped = dynamic_cast<Image*>(group->getChild(0));
    ASSERT_NE(swapped, nullptr);
    EXPECT_NE(swapped, red);
    EXPECT_EQ(swapped->quadToDraw, 1);
    EXPECT_EQ(swapped->parent, group);
    EXPECT_EQ(swapped->name->asUtf8(), "red");
    EXPECT_EQ(group->childrenCount(), 2);
}

// ---- one tree, two forms ----

void expectSameTree(BaseElement* a, BaseElement* b, bool root) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Failures below are reported under the name of the element being compared.
    SCOPED_TRACE(a->name ? a->name->asUtf8() : std::string("(unnamed)"));
    EXPECT_STREQ(a->className(), b->className());
    // Root names are not compared; every child must carry a name in both forms, and they must
    // match.
    if (!root) {
        ASSERT_TRUE(a->name && b->name);
        EXPECT_EQ(a->name->asUtf8(), b->name->asUtf8());
    }
    EXPECT_EQ(a->anchor, b->anchor);
    EXPECT_EQ(a->parentAnchor, b->parentAnchor);
    EXPECT_FLOAT_EQ(a->width, b->width);
    EXPECT_FLOAT_EQ(a->height, b->height);
    EXPECT_FLOAT_EQ(a->x, b->x);
    EXPECT_FLOAT_EQ(a->y, b->y);
    EXPECT_EQ(a->visible, b->visible);
    for (float RGBAColor::*c : {&RGBAColor::r, &RGBAColor::g, &RGBAColor::b, &RGBAColor::a})
        EXPECT_FLOAT_EQ(a->color.*c, b->color.*c);
    if (auto* ia = dynamic_cast<Image*>(a)) {
        auto* ib = dynamic_cast<Image*>(b);
        ASSERT_NE(ib, nullptr);
        EXPECT_EQ(ia->quadToDraw, ib->quadToDraw);
        EXPECT_EQ(ia->texture, ib->texture);
    }
    // Timelines are compared slot by slot; a null slot in one tree must be null in the other.
    ASSERT_EQ(a->getTimelinesCount(), b->getTimelinesCount());
    for (int i = 0; i < a->getTimelinesCount(); ++i) {
        Timeline* ta = a->getTimeline(i);
        Timeline* tb = b->getTimeline(i);
        ASSERT_EQ(ta == nullptr, tb == nullptr);
        if (!ta) continue;
        for (int type = 0; type < TRACKS_COUNT; ++type) {
            Track* ka = ta->getTrack(TrackType(type));
            Track* kb = tb->getTrack(TrackType(type));
            ASSERT_EQ(ka == nullptr, kb == nullptr) << "track " << type;
            if (!ka) continue;
            ASSERT_EQ(ka->getKeyFramesCount(), kb->getKeyFramesCount());
            // Only key times are compared here; the values are checked by playing both trees and
            // comparing the results.
            for (int k = 0; k < ka->getKeyFramesCount(); ++k)
                EXPECT_FLOAT_EQ(ka->keyFrameAt(k)->time, kb->keyFrameAt(k)->time);
        }
    }
    ASSERT_EQ(a->childrenCount(), b->childrenCount());
    // Children are compared recursively in order, so both forms must list them in the same order.
    for (int i = 0; i < a->childrenCount(); ++i) expectSameTree(a->getChild(i), b->getChild(i), false);
}

TEST_F(PicturesTest, XmlAndProtobufFormsBuildPlayAndDrawTheSame) {
    loadAsync({kAtlas, kXmlTree, kPbTree});
    ASSERT_TRUE(mgr->isAllLoaded());
    BaseElement* loaded = dynamic_cast<BaseElement*>(mgr->getResource(kXmlTree));
    ASSERT_NE(loaded, nullptr);
    // The element loaded as a resource is named after its file.
    EXPECT_EQ(loaded->name->asUtf8(), "tree.xml");

    FlashAnimation* fromXml = FlashAnimation::createWithRes(kXmlTree, false);
    FlashAnimation* fromPb = FlashAnimation::createWithRes(kPbTree, false);
    ASSERT_NE(fromXml, nullptr);
    ASSERT_NE(fromPb, nullptr);
    expectSameTree(fromXml, fromPb, true);

    // Before playing, both show the first state: red at the group's
    // top-left, green at its bottom-right.
    std::vector<uint8_t> a = render(fromXml);
    EXPECT_TRUE(expectPixelAtLogic(16, 16, kRed));
    EXPECT_TRUE(expectPixelAtLogic(200 - 16, 100 - 16, kGreen));
    EXPECT_TRUE(expectPixelAtLogic(100, 50, kBlack));
    std::vector<uint8_t> b = render(fromPb);
    // The two forms must give identical frames, byte for byte.
    EXPECT_TRUE(a == b);

    fromXml->playTimeline(0);
    fromPb->playTimeline(0);
    BaseElement* groupXml = fromXml->getChild(0);
    BaseElement* groupPb = fromPb->getChild(0);
    // Twelve steps of 0.1 s reach 1.2 s, past both the 0.9 s hiding key and the 1 s end of the
    // moves.
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        fromXml->update(0.1f);
        fromPb->update(0.1f);
        EXPECT_FLOAT_EQ(fromXml->x, fromPb->x);
        EXPECT_FLOAT_EQ(fromXml->y, fromPb->y);
        EXPECT_FLOAT_EQ(groupXml->color.a, groupPb->color.a);
        EXPECT_EQ(groupXml->visible, groupPb->visible);
        a = render(fromXml);
        b = render(fromPb);
        EXPECT_TRUE(a == b);
        if (step == 5) {
            // Half-way: moved by (50, 25), half faded (premultiplied red at 0.75).
            EXPECT_NEAR(fromXml->x, 50, 1e-3);
            // The alpha runs from 1 to 0.5 over one second, so it is 0.75 at 0.5 s, and 255 x 0.75
            // = 191.25 reads as 191 within a tolerance of 3.
            EXPECT_TRUE(expectPixelAtLogic(50 + 16, 25 + 16, Rgba{191, 0, 0, 255}, 3));
        }
    }
    // Past 0.9 s the group is hidden in both.
    EXPECT_FALSE(groupXml->visible);
    // Where the red picture sits after the full move of (100, 50), only black remains once the
    // group is hidden.
    EXPECT_TRUE(expectPixelAtLogic(100 + 16, 50 + 16, kBlack));
    // At 1.2 s the position stays at the last key, x = 100.
    EXPECT_NEAR(fromPb->x, 100, 1e-3);
}

}  // namespace
