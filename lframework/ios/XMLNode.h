#pragma once
// The framework's own XML tree: names, texts and attribute values are
// LStrings; children are kept in document order.

#include <string>

#include "ios/LData.h"
#include "ios/LDictionary.h"
#include "ios/LObject.h"
#include "ios/LString.h"

class XMLNode : public LObject {
public:
    const char* className() const override { return "XMLNode"; }
    LObject* init() override;
    void dealloc() override;

    // The tag name and the text (null when the element has child elements
    // or no text).
    utility::shared<LString> name;
    utility::shared<LString> text;

    virtual LArray<XMLNode>* children();
    virtual LDictionary* attributes();
    virtual bool hasAttr(LString* attrName);
    virtual int intAttr(LString* attrName, int fallback);
    virtual long long int64Attr(LString* attrName, int fallback);
    virtual bool boolAttr(LString* attrName, bool fallback);
    virtual float floatAttr(LString* attrName, float fallback);
    virtual LString* stringAttr(LString* attrName, LString* fallback);
    virtual XMLNode* findChildWithTagNameRecursively(LString* tagName, bool recursive);
    virtual void setAttribute(LString* attrName, LString* value);

    // Sets the name / text, taking ownership of a retained reference.
    void setName(LString* n);
    void setText(LString* t);

private:
    utility::shared<LArray<XMLNode>> children_;
    utility::shared<LDictionary> attributes_;
};

class XMLDocument : public LObject {
public:
    // Limits applied before any parsing: documents come from downloads too.
    static constexpr size_t kMaxInputBytes = 16u * 1024u * 1024u;
    static constexpr int kMaxDepth = 256;
    // Attributes of one element and nodes (elements, comments, declarations
    // and other markup) of one document: the parser's own duplicate check
    // is linear per attribute, and every node costs memory.
    static constexpr int kMaxAttributes = 64;
    static constexpr int kMaxNodes = 200000;

    const char* className() const override { return "XMLDocument"; }
    static XMLDocument* create();
    LObject* init() override;
    void dealloc() override;

    // Parses the bytes as UTF-8 XML. Returns false (root null) for null data,
    // input over the size cap, text that is not UTF-8 (or holds NUL), nesting,
    // attributes or nodes over their caps (each with a line on stderr), or
    // malformed XML.
    virtual bool parseData(LData* data);
    bool parseBytes(const char* bytes, size_t length);

    XMLNode* root() const { return root_.get(); }

    // Deepest element nesting of the text, found by a light scan that stops
    // as soon as `limit` is exceeded (then returns limit + 1).
    static int scanDepth(const char* text, size_t length, int limit);

    struct ScanResult {
        int maxDepth = 0;
        int maxAttributes = 0;
        int nodes = 0;
    };
    // Measures the markup as the parser will split it; when `blank` (a copy
    // of the text) is given, declarations and processing instructions are
    // overwritten with spaces in it.
    static ScanResult scan(const char* text, size_t length, std::string* blank);

private:
    static constexpr size_t kPadding = 8;
    utility::shared<XMLNode> root_;
};
