/*
 * Parses XML text into an XMLDocument tree, then checks node names, text, typed attributes and
 * searches. It also checks the limits the parser enforces: input size, nesting depth, attribute
 * and node counts, and valid UTF-8. Every input goes through the parse helper, which wraps the
 * text in LData and calls parseData. After a refused parse, root() is null. TearDown drains the
 * autorelease pool, because documents, data and strings made in a test are never released by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "ios/LData.h"
#include "ios/XMLDocument.h"
#include "support/ThreadTime.h"

namespace {

LString* S(const char32_t* s) { return LString::createWithUtf32(s, -1); }

class XMLTree : public ::testing::Test {
protected:
    void TearDown() override { LAutoReleasePool::instance()->clearPool(true); }

    // Returns the document even when parsing fails, so callers can still check root(); ok, if
    // given, receives parseData's result.
    XMLDocument* parse(const std::string& text, bool* ok = nullptr) {
        XMLDocument* doc = XMLDocument::create();
        LData* data = LData::dataWithBytes(text.data(), static_cast<int>(text.size()));
        bool r = doc->parseData(data);
        if (ok) *ok = r;
        return doc;
    }
};

TEST_F(XMLTree, ChildrenTextAndWhiteSpace) {
    bool ok = false;
    // The declaration and comment before the root are skipped. Only leaf elements keep text, with
    // its spaces (" x "); a parent or an empty element has null text.
    XMLDocument* doc = parse("<?xml version=\"1.0\"?><!-- c --><a><b> x </b><c/></a>", &ok);
    ASSERT_TRUE(ok);
    XMLNode* a = doc->root();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->name->isEqualToString(S(U"a")));
    EXPECT_EQ(a->text, nullptr);
    ASSERT_EQ(a->children()->count(), 2);
    XMLNode* b = a->children()->objectAtIndex(0);
    XMLNode* c = a->children()->objectAtIndex(1);
    EXPECT_TRUE(b->name->isEqualToString(S(U"b")));
    ASSERT_NE(b->text, nullptr);
    EXPECT_EQ(b->text->asUtf8(), " x ");
    EXPECT_TRUE(c->name->isEqualToString(S(U"c")));
    EXPECT_EQ(c->text, nullptr);
}

TEST_F(XMLTree, MixedContentKeepsChildrenOnlyAndEntitiesDecode) {
    XMLDocument* doc = parse("<r>lead<k>&lt;&amp;\xC3\xA9</k>tail</r>");
    ASSERT_NE(doc->root(), nullptr);
    // Text mixed with child elements is dropped from the parent, so r's text is null while k keeps
    // its decoded text.
    EXPECT_EQ(doc->root()->text, nullptr);
    XMLNode* k = doc->root()->children()->objectAtIndex(0);
    ASSERT_NE(k->text, nullptr);
    EXPECT_EQ(k->text->asUtf32(), std::u32string(U"<&\u00E9"));
}

TEST_F(XMLTree, RefusesNullMalformedAndTooLarge) {
    XMLDocument* doc = XMLDocument::create();
    // A null LData is refused at once, and root() stays null.
    EXPECT_FALSE(doc->parseData(nullptr));
    EXPECT_EQ(doc->root(), nullptr);

    // These cover a mismatched close, a truncated tag, empty input, text with no element, and an
    // unterminated attribute quote.
    for (const char* bad : {"<a><b></a>", "<a", "", "just text", "<a x=\"1></a>"}) {
        bool ok = true;
        XMLDocument* d = parse(bad, &ok);
        EXPECT_FALSE(ok) << bad;
        EXPECT_EQ(d->root(), nullptr) << bad;
    }

    // A good parse followed by a failed one leaves no stale root.
    ASSERT_TRUE(doc->parseBytes("<a/>", 4));
    EXPECT_FALSE(doc->parseBytes("<a", 2));
    EXPECT_EQ(doc->root(), nullptr);

    // 3 + kMaxInputBytes + 4 bytes exceeds the input cap by 7, so the parse is refused.
    std::string huge = "<a>" + std::string(XMLDocument::kMaxInputBytes, 'x') + "</a>";
    EXPECT_FALSE(doc->parseBytes(huge.data(), huge.size()));
}

TEST_F(XMLTree, DeepNestingIsRefusedWithoutCrashing) {
    const int n = 100000;
    std::string deep;
    // Each level takes "<a>" plus "</a>", 7 bytes.
    deep.reserve(n * 7);
    for (int i = 0; i < n; ++i) deep += "<a>";
    for (int i = 0; i < n; ++i) deep += "</a>";
    bool ok = true;
    XMLDocument* doc = parse(deep, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(doc->root(), nullptr);

    // Right at the cap still parses; one more level does not.
    auto nested = [](int levels) {
        std::string s;
        // Each opening tag holds a quoted '>', so the depth count must honour quotes for exactly
        // kMaxDepth levels to pass.
        for (int i = 0; i < levels; ++i) s += "<n v='>'>";
        for (int i = 0; i < levels; ++i) s += "</n>";
        return s;
    };
    parse(nested(XMLDocument::kMaxDepth), &ok);
    EXPECT_TRUE(ok);
    parse(nested(XMLDocument::kMaxDepth + 1), &ok);
    EXPECT_FALSE(ok);
    // Self-closing children, comments and CDATA do not inflate the depth.
    EXPECT_EQ(XMLDocument::scanDepth("<a><b/><!-- <x><y> --><![CDATA[<z>]]></a>", 41, 10), 2);
}

// Markup the parser reads differently from a naive scan (a declaration that
// ends at its first '>', a bracketed subset, an unknown construct with a
// quote) must not hide nesting from the depth cap.
TEST_F(XMLTree, DepthCapHoldsBehindDeclarationsAndUnknownMarkup) {
    const int levels = 40000;
    std::string open, close;
    for (int i = 0; i < levels; ++i) open += "<a>";
    for (int i = 0; i < levels; ++i) close += "</a>";
    // Whatever a processing instruction or a bracketed declaration holds is
    // skipped as a whole, so some of these are documents without the nesting.
    struct Case {
        const char* before;
        const char* after;
        bool accepted;
    } cases[] = {
        {"<?x?>", "", false},
        {"<?x>", "?>", false},
        {"<!DOCTYPE a>", "", false},
        {"<!DOCTYPE d [>", "]>", false},
        {"<!x>", "", false},
        {"<1 \">", "\"", false},
        {"<r><?x>", "?></r>", true},
        {"<r><!DOCTYPE d [>", "]></r>", true},
        {"<r><1 \">", "\"></r>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        bool ok = !c.accepted;
        XMLDocument* doc = parse(c.before + open + close + c.after, &ok);
        EXPECT_EQ(ok, c.accepted);
        if (c.accepted) {
            ASSERT_NE(doc->root(), nullptr);
            // In accepted cases the 40000 levels were swallowed by skipped markup, so r has no
            // children.
            EXPECT_EQ(doc->root()->children()->count(), 0);
        }
    }
}

TEST_F(XMLTree, DeclarationsAndInstructionsAreSkipped) {
    bool ok = false;
    XMLDocument* doc =
        parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r [ <!ENTITY e \"x\"> ]>"
              "<r a=\"1\"><?pi <b>?><b t='<?no?>'/><!x></r>",
              &ok);
    ASSERT_TRUE(ok);
    XMLNode* r = doc->root();
    ASSERT_EQ(r->children()->count(), 1);
    XMLNode* b = r->children()->objectAtIndex(0);
    EXPECT_EQ(b->stringAttr(S(U"t"), nullptr)->asUtf8(), "<?no?>");
}

TEST_F(XMLTree, AttributeAndNodeCapsRefuseQuickly) {
    // Refusing must stay far from the minutes a quadratic reader took. The
    // yardstick is what reading a document just under the node cap costs
    // this thread (processor time, best of three, so that neither a busy
    // machine nor an instrumented build decides the outcome): refusing a
    // flood of attributes or nodes must not cost much more than that.
    auto attributes = [](int n) {
        std::string s = "<a";
        // Names k0, k1, ... are all distinct, so each pair counts toward the cap.
        for (int i = 0; i < n; ++i) s += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        return s + "/>";
    };
    bool ok = false;
    // Exactly kMaxAttributes is accepted; one more is refused.
    XMLDocument* doc = parse(attributes(XMLDocument::kMaxAttributes), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(doc->root()->attributes()->count(), XMLDocument::kMaxAttributes);
    EXPECT_EQ(doc->root()->stringAttr(S(U"k0"), nullptr)->asUtf8(), "0");
    parse(attributes(XMLDocument::kMaxAttributes + 1), &ok);
    EXPECT_FALSE(ok);

    auto empties = [](int n) {
        std::string s = "<r>";
        for (int i = 0; i < n; ++i) s += "<e/>";
        return s + "</r>";
    };
    // Inputs are built before timing: only reading and refusing count.
    auto cost = [this](const std::string& text, bool* accepted) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const double start = lftest::threadSeconds();
            parse(text, accepted);
            best = std::min(best, lftest::threadSeconds() - start);
            LAutoReleasePool::instance()->clearPool(true);
        }
        return best;
    };
    const std::string atCap = empties(XMLDocument::kMaxNodes - 1);
    const double yardstick = cost(atCap, &ok);
    ASSERT_TRUE(ok);
    doc = parse(atCap, &ok);
    EXPECT_EQ(doc->root()->children()->count(), XMLDocument::kMaxNodes - 1);
    LAutoReleasePool::instance()->clearPool(true);

    const std::string manyAttributes = attributes(100000);
    const double attributeCost = cost(manyAttributes, &ok);
    EXPECT_FALSE(ok);
    EXPECT_LT(attributeCost, 2 * yardstick) << "refusing " << attributeCost << " s, yardstick " << yardstick << " s";

    std::string flood;
    while (flood.size() + 4 <= XMLDocument::kMaxInputBytes) flood += "<e/>";
    flood = "<r>" + flood.substr(0, flood.size() - 8) + "</r>";
    const double floodCost = cost(flood, &ok);
    EXPECT_FALSE(ok);
    EXPECT_LT(floodCost, 2 * yardstick) << "refusing " << floodCost << " s, yardstick " << yardstick << " s";
    std::string comments = "<r>";
    // kMaxNodes empty comments, each counted as a node, push r past the cap.
    for (int i = 0; i < XMLDocument::kMaxNodes; ++i) comments += "<!---->";
    parse(comments + "</r>", &ok);
    EXPECT_FALSE(ok) << "comments count as nodes";
}

TEST_F(XMLTree, RefusesTextThatIsNotUtf8) {
    const std::string longText(200, 'x');
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {"<a>" + longText + "\xF0", false},
        {"<a>" + longText + "</a>\xE2\x82", false},
        {"<a/>\xF4\x8F\xBF", false},
        {"<a t=\"\xC3\"/>", false},
        {std::string("<a/>\0<b>", 8), false},
        {"<a>\xC0\xBC</a>", false},
        {"<a>\xED\xA0\x80</a>", false},
        {"<a>\xE2\x82\xAC</a>", true},
        {"<a>\xF0\x9F\x98\x80</a>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = !c.accepted;
        XMLDocument* doc = parse(c.text, &ok);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(doc->root() != nullptr, c.accepted);
    }
}

TEST_F(XMLTree, TypedAttributes) {
    XMLDocument* doc = parse("<a i='42' f='2.5' s='abc' t='true' T='True' one='1' big='9000000000' a='1' a2='x'/>");
    XMLNode* a = doc->root();
    ASSERT_NE(a, nullptr);
    struct Case {
        const char32_t* name;
        int asInt;
        // Non-numeric text reads as 0 rather than the default. Only lowercase "true" reads as
        // true; "True" and "1" read false. A missing attribute gives the default, -7 or true.
        bool asBool;
    } cases[] = {
        {U"i", 42, false}, {U"s", 0, false}, {U"t", 0, true},
        {U"T", 0, false},  {U"one", 1, false}, {U"missing", -7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Unicode::utf32ToUtf8(c.name)));
        EXPECT_EQ(a->intAttr(S(c.name), -7), c.asInt);
        EXPECT_EQ(a->boolAttr(S(c.name), true), c.asBool);
    }
    EXPECT_FLOAT_EQ(a->floatAttr(S(U"f"), 0), 2.5f);
    EXPECT_FLOAT_EQ(a->floatAttr(S(U"nope"), 1.25f), 1.25f);
    // 9000000000 needs 64 bits and is read whole.
    EXPECT_EQ(a->int64Attr(S(U"big"), 0), 9000000000LL);
    EXPECT_EQ(a->int64Attr(S(U"nope"), -3), -3LL);
    EXPECT_TRUE(a->hasAttr(S(U"s")));
    EXPECT_FALSE(a->hasAttr(S(U"nope")));
    LString* fb = S(U"fallback");
    // For a missing attribute, the fallback object itself comes back, not a copy.
    EXPECT_EQ(a->stringAttr(S(U"nope"), fb), fb);
    EXPECT_EQ(a->stringAttr(S(U"s"), fb)->asUtf8(), "abc");
    // The dictionary lists attributes newest first: reverse document order.
    LArray<LObject>* keys = a->attributes()->allKeys();
    // Nine attributes, i through a2; a2 is last in the document, so it is listed first.
    ASSERT_EQ(keys->count(), 9);
    EXPECT_TRUE(static_cast<LString*>(keys->objectAtIndex(0))->isEqualToString(S(U"a2")));
}

TEST_F(XMLTree, RecursiveSearchIsDepthFirstPreOrder) {
    XMLDocument* doc = parse("<r><b><x/><c id='inner'/></b><c id='outer'/></r>");
    XMLNode* r = doc->root();
    // With true the search enters b before r's later children and finds inner. With false it
    // checks direct children only, finding outer, and misses the grandchild x.
    XMLNode* deep = r->findChildWithTagNameRecursively(S(U"c"), true);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->stringAttr(S(U"id"), nullptr)->asUtf8(), "inner");
    XMLNode* flat = r->findChildWithTagNameRecursively(S(U"c"), false);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->stringAttr(S(U"id"), nullptr)->asUtf8(), "outer");
    EXPECT_EQ(r->findChildWithTagNameRecursively(S(U"x"), false), nullptr);
    EXPECT_EQ(r->findChildWithTagNameRecursively(S(U"none"), true), nullptr);
}

TEST_F(XMLTree, SetAttributeStoresCopies) {
    XMLDocument* doc = parse("<a k='old'/>");
    XMLNode* a = doc->root();
    LString* key = S(U"k");
    LString* value = S(U"new value");
    a->setAttribute(key, value);
    // Afterwards value reads "value" and key is empty, yet the node still holds "new value" under
    // "k", replacing old, so the count stays 1.
    value->deleteCharactersInRange(LRange{0, 4});
    key->deleteCharactersInRange(LRange{0, 1});
    EXPECT_EQ(a->stringAttr(S(U"k"), nullptr)->asUtf8(), "new value");
    EXPECT_EQ(a->attributes()->count(), 1);
}

}  // namespace
