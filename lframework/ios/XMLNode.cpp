#include "ios/XMLNode.h"

#include <cstring>
#include <string>
#include <tinyxml.h>

#include "ios/LData.h"

LObject* XMLNode::init() {
    if (!LObject::init()) return nullptr;
    children_ = LArray<XMLNode>::create();
    if (children_) children_->retain();
    attributes_ = LDictionary::dictionary();
    if (attributes_) attributes_->retain();
    if (!children_ || !attributes_) return nullptr;
    return this;
}

void XMLNode::dealloc() {
    LSafeRelease(name);
    LSafeRelease(text);
    LSafeRelease(children_);
    LSafeRelease(attributes_);
    name = text = nullptr;
    children_ = nullptr;
    attributes_ = nullptr;
    LObject::dealloc();
}

void XMLNode::setName(LString* n) {
    LSafeRelease(name);
    name = n;
}

void XMLNode::setText(LString* t) {
    LSafeRelease(text);
    text = t;
}

LArray<XMLNode>* XMLNode::children() { return children_; }
LDictionary* XMLNode::attributes() { return attributes_; }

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
        if (k && v) node->attributes()->setObjectforKey(v, k);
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

XMLDocument* XMLDocument::create() {
    XMLDocument* d = LAlloc<XMLDocument>();
    if (!d->init()) {
        d->release();
        return nullptr;
    }
    return LAutorelease(d);
}

LObject* XMLDocument::init() { return LObject::init(); }

void XMLDocument::dealloc() {
    LSafeRelease(root_);
    root_ = nullptr;
    LObject::dealloc();
}

bool XMLDocument::parseData(LData* data) {
    if (!data) {
        LSafeRelease(root_);
        root_ = nullptr;
        return false;
    }
    return parseBytes(reinterpret_cast<const char*>(data->bytes()), static_cast<size_t>(data->length()));
}

int XMLDocument::scanDepth(const char* p, size_t n, int limit) {
    int depth = 0, maxDepth = 0;
    size_t i = 0;
    auto startsWith = [&](size_t at, const char* lit) {
        size_t l = std::strlen(lit);
        return at + l <= n && std::memcmp(p + at, lit, l) == 0;
    };
    auto skipPast = [&](size_t from, const char* lit) -> size_t {
        size_t l = std::strlen(lit);
        for (size_t j = from; j + l <= n; ++j)
            if (std::memcmp(p + j, lit, l) == 0) return j + l;
        return n;
    };
    while (i < n) {
        if (p[i] != '<') {
            ++i;
            continue;
        }
        if (startsWith(i, "<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (startsWith(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (startsWith(i, "<?")) {
            i = skipPast(i + 2, "?>");
        } else if (startsWith(i, "<!")) {
            // Declarations such as DOCTYPE may nest brackets.
            int brackets = 0;
            size_t j = i + 2;
            for (; j < n; ++j) {
                if (p[j] == '[') ++brackets;
                else if (p[j] == ']') --brackets;
                else if (p[j] == '>' && brackets <= 0) break;
            }
            i = j + 1;
        } else if (startsWith(i, "</")) {
            if (depth > 0) --depth;
            i = skipPast(i + 2, ">");
        } else {
            // Start tag: find its end, honouring quoted attribute values.
            size_t j = i + 1;
            char quote = 0;
            for (; j < n; ++j) {
                char c = p[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            bool selfClosing = j < n && j > i + 1 && p[j - 1] == '/';
            if (!selfClosing) {
                ++depth;
                if (depth > maxDepth) {
                    maxDepth = depth;
                    if (maxDepth > limit) return limit + 1;
                }
            } else if (depth + 1 > maxDepth) {
                maxDepth = depth + 1;
                if (maxDepth > limit) return limit + 1;
            }
            i = j + 1;
        }
    }
    return maxDepth;
}

bool XMLDocument::parseBytes(const char* bytes, size_t length) {
    LSafeRelease(root_);
    root_ = nullptr;
    if (!bytes || length > kMaxInputBytes) return false;
    if (scanDepth(bytes, length, kMaxDepth) > kMaxDepth) return false;

    std::string buffer(bytes, length);  // zero-terminated copy
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument doc;
    doc.Parse(buffer.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) return false;
    const TiXmlElement* first = doc.RootElement();
    if (!first) return false;
    root_ = buildNode(first);
    return root_ != nullptr;
}
