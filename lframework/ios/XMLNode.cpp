#include "ios/XMLNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tinyxml.h>

#include "ios/LData.h"

LObject* XMLNode::init() {
    if (!LObject::init()) return nullptr;
    children_ = LArray<XMLNode>::create();
    attributes_ = LDictionary::dictionary();
    if (!children_ || !attributes_) return nullptr;
    return this;
}

void XMLNode::dealloc() {
    name = nullptr;
    text = nullptr;
    children_ = nullptr;
    attributes_ = nullptr;
    LObject::dealloc();
}

void XMLNode::setName(LString* n) {
    name = n;
    LSafeRelease(n);  // the caller's reference now lives in the member
}

void XMLNode::setText(LString* t) {
    text = t;
    LSafeRelease(t);  // the caller's reference now lives in the member
}

LArray<XMLNode>* XMLNode::children() { return children_.get(); }
LDictionary* XMLNode::attributes() { return attributes_.get(); }

bool XMLNode::hasAttr(LString* attrName) {
    return attrName && attributes_->objectForKey(attrName) != nullptr;
}

LString* XMLNode::stringAttr(LString* attrName, LString* fallback) {
    if (!attrName) return fallback;
    LString* v = attributes_->stringForKey(attrName);
    return v ? v : fallback;
}

int XMLNode::intAttr(LString* attrName, int fallback) {
    LString* v = attrName ? attributes_->stringForKey(attrName) : nullptr;
    return v ? v->intValue() : fallback;
}

long long XMLNode::int64Attr(LString* attrName, int fallback) {
    LString* v = attrName ? attributes_->stringForKey(attrName) : nullptr;
    return v ? v->int64Value() : static_cast<long long>(fallback);
}

float XMLNode::floatAttr(LString* attrName, float fallback) {
    LString* v = attrName ? attributes_->stringForKey(attrName) : nullptr;
    return v ? v->floatValue() : fallback;
}

bool XMLNode::boolAttr(LString* attrName, bool fallback) {
    LString* v = attrName ? attributes_->stringForKey(attrName) : nullptr;
    if (!v) return fallback;
    static const std::u32string kTrue = U"true";
    return v->asUtf32() == kTrue;
}

void XMLNode::setAttribute(LString* attrName, LString* value) {
    if (!attrName || !value) return;
    LString* k = attrName->copy();
    LString* v = value->copy();
    attributes_->setObjectforKey(v, k);
    k->release();
    v->release();
}

XMLNode* XMLNode::findChildWithTagNameRecursively(LString* tagName, bool recursive) {
    if (!tagName) return nullptr;
    for (int i = 0; i < children_->count(); ++i) {
        XMLNode* c = children_->objectAtIndex(i);
        if (!c) continue;
        if (c->name && c->name->isEqualToString(tagName)) return c;
        if (recursive) {
            XMLNode* found = c->findChildWithTagNameRecursively(tagName, true);
            if (found) return found;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------

namespace {

LString* newUtf8String(const char* s) {
    LString* str = LAlloc<LString>();
    if (!str->initWithUtf8(s ? s : "", -1)) {
        str->release();
        return nullptr;
    }
    return str;
}

// Builds a node (count 1) from a TinyXML element; depth is bounded by the
// pre-scan, so the recursion is shallow.
XMLNode* buildNode(const TiXmlElement* el) {
    XMLNode* node = LAlloc<XMLNode>();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->setName(newUtf8String(el->Value()));
    for (const TiXmlAttribute* a = el->FirstAttribute(); a; a = a->Next()) {
        LString* k = newUtf8String(a->Name());
        LString* v = newUtf8String(a->Value());
        // The parser refuses duplicate names, so each pair is simply added;
        // a lookup per attribute would make a long attribute list quadratic.
        if (k && v) node->attributes()->addPair(new LDictionary::Pair{k, v, nullptr, nullptr});
        LSafeRelease(k);
        LSafeRelease(v);
    }
    if (el->FirstChildElement()) {
        for (const TiXmlElement* c = el->FirstChildElement(); c; c = c->NextSiblingElement()) {
            XMLNode* child = buildNode(c);
            if (child) {
                node->children()->addObject(child);
                child->release();
            }
        }
    } else {
        for (const TiXmlNode* c = el->FirstChild(); c; c = c->NextSibling()) {
            if (c->Type() == TiXmlNode::TINYXML_TEXT) node->setText(newUtf8String(c->Value()));
        }
    }
    return node;
}

}  // namespace

XMLDocument* XMLDocument::create() { return LCreate<XMLDocument>(); }

LObject* XMLDocument::init() { return LObject::init(); }

void XMLDocument::dealloc() {
    root_ = nullptr;
    LObject::dealloc();
}

bool XMLDocument::parseData(LData* data) {
    if (!data) {
        root_ = nullptr;
        return false;
    }
    return parseBytes(reinterpret_cast<const char*>(data->bytes()), static_cast<size_t>(data->length()));
}

namespace {

bool isUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points above U+10FFFF) and hold no NUL. The XML parser steps over
// a multi-byte sequence by its lead byte alone, so a sequence cut short at
// the end of the text would make it read past the terminator.
bool isCleanUtf8(const unsigned char* p, size_t n, size_t* badAt) {
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c == 0) {
            *badAt = i;
            return false;
        } else if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            *badAt = i;
            return false;
        }
        if (n - i < len || p[i + 1] < lo || p[i + 1] > hi) {
            *badAt = i;
            return false;
        }
        for (size_t k = 2; k < len; ++k) {
            if (!isUtf8Continuation(p[i + k])) {
                *badAt = i;
                return false;
            }
        }
        i += len;
    }
    return true;
}

bool startsWith(const char* p, size_t n, size_t at, const char* lit) {
    const size_t l = std::strlen(lit);
    return at + l <= n && std::memcmp(p + at, lit, l) == 0;
}

// Index just past the first `lit` at or after `from`, or n when none.
size_t skipPast(const char* p, size_t n, size_t from, const char* lit) {
    const size_t l = std::strlen(lit);
    for (size_t j = from; j + l <= n; ++j)
        if (std::memcmp(p + j, lit, l) == 0) return j + l;
    return n;
}

// Whether the parser starts an element at a '<' followed by this byte: an
// ASCII letter, '_' or any byte from 127 up (a name in another script).
bool startsElementName(unsigned char c) {
    return c >= 127 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// Walks the markup the way the XML parser splits it, so that the limits
// counted here are the ones the parser meets:
//  - "<!--" ends at "-->", "<![CDATA[" at "]]>";
//  - "<?...?>" and the other "<!...>" declarations (DOCTYPE with an internal
//    subset) are blanked out in `blank` when given: the parser never sees
//    them, so how it would have split them cannot matter;
//  - "</" closes an element at the next '>';
//  - '<' followed by a name start opens an element; its tag ends at the
//    first '>' outside quotes; '=' outside quotes counts one attribute (an
//    upper bound: the parser needs one per attribute);
//  - '<' followed by anything else is an unknown construct up to the first
//    '>', as the parser reads it.
XMLDocument::ScanResult XMLDocument::scan(const char* p, size_t n, std::string* blank) {
    ScanResult r;
    int depth = 0;
    size_t i = 0;
    auto blankOut = [&](size_t from, size_t to) {
        if (blank)
            for (size_t k = from; k < to && k < n; ++k) (*blank)[k] = ' ';
    };
    while (i < n) {
        if (p[i] != '<') {
            ++i;
            continue;
        }
        if (!startsWith(p, n, i, "</")) ++r.nodes;
        if (startsWith(p, n, i, "<!--")) {
            i = skipPast(p, n, i + 4, "-->");
        } else if (startsWith(p, n, i, "<![CDATA[")) {
            i = skipPast(p, n, i + 9, "]]>");
        } else if (startsWith(p, n, i, "<?")) {
            const size_t end = skipPast(p, n, i + 2, "?>");
            blankOut(i, end);
            i = end;
        } else if (startsWith(p, n, i, "<!")) {
            // Declarations such as DOCTYPE may hold a bracketed subset.
            int brackets = 0;
            size_t j = i + 2;
            for (; j < n; ++j) {
                if (p[j] == '[') ++brackets;
                else if (p[j] == ']') --brackets;
                else if (p[j] == '>' && brackets <= 0) break;
            }
            const size_t end = j < n ? j + 1 : n;
            blankOut(i, end);
            i = end;
        } else if (startsWith(p, n, i, "</")) {
            if (depth > 0) --depth;
            i = skipPast(p, n, i + 2, ">");
        } else if (i + 1 < n && startsElementName(static_cast<unsigned char>(p[i + 1]))) {
            size_t j = i + 1;
            char quote = 0;
            int attributes = 0;
            for (; j < n; ++j) {
                const char c = p[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '>') {
                    break;
                }
            }
            if (attributes > r.maxAttributes) r.maxAttributes = attributes;
            const bool selfClosing = j < n && p[j - 1] == '/';
            r.maxDepth = std::max(r.maxDepth, depth + 1);
            if (!selfClosing) ++depth;
            i = j < n ? j + 1 : n;
        } else {
            i = skipPast(p, n, i + 1, ">");
        }
    }
    return r;
}

int XMLDocument::scanDepth(const char* p, size_t n, int limit) {
    const int depth = scan(p, n, nullptr).maxDepth;
    return depth > limit ? limit + 1 : depth;
}

bool XMLDocument::parseBytes(const char* bytes, size_t length) {
    root_ = nullptr;
    if (!bytes) return false;
    auto refuse = [](const char* why, long long value) {
        std::fprintf(stderr, "XMLDocument: refused: %s (%lld)\n", why, value);
        return false;
    };
    if (length > kMaxInputBytes) return refuse("document larger than the size cap", static_cast<long long>(length));
    size_t badAt = 0;
    if (!isCleanUtf8(reinterpret_cast<const unsigned char*>(bytes), length, &badAt))
        return refuse("not UTF-8 text at byte", static_cast<long long>(badAt));

    // The parser reads a copy in which declarations are blanked out; the
    // padding past the terminator is a second guard against reading beyond.
    std::string buffer(bytes, length);
    const ScanResult shape = scan(bytes, length, &buffer);
    if (shape.maxDepth > kMaxDepth) return refuse("elements nested deeper than the cap", shape.maxDepth);
    if (shape.maxAttributes > kMaxAttributes)
        return refuse("more attributes on one element than the cap", shape.maxAttributes);
    if (shape.nodes > kMaxNodes) return refuse("more nodes than the cap", shape.nodes);
    buffer.append(kPadding, '\0');

    // The parser's white-space setting is one process-wide flag; it is set
    // once, so that documents parsed on several threads never race on it.
    static const bool whiteSpaceKept = (TiXmlBase::SetCondenseWhiteSpace(false), true);
    (void)whiteSpaceKept;
    TiXmlDocument doc;
    doc.Parse(buffer.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) return false;
    const TiXmlElement* first = doc.RootElement();
    if (!first) return false;
    root_.adopt(buildNode(first));
    return bool(root_);
}
