// Element-tree resources and the manager's element factory.

#include "resources/ResourceMgr.h"
#include "ios/LData.h"
#include "ios/XMLDocument.h"
#include "visual/BaseElement.h"
#include "visual/factory/ElementFactory.h"

// The factory is returned only if its init succeeds; on failure it is released and null is
// returned, so callers never receive a half-initialised factory.
LObject* ResourceMgr::newElementFactory() {
    ElementFactory* f = LAlloc<ElementFactory>();
    if (!f->init()) {
        f->release();
        return nullptr;
    }
    return f;
}

// This cast trusts that elementFactory_ holds the object made by newElementFactory.
ElementFactory* ResourceMgr::getElementFactory() const { return static_cast<ElementFactory*>(elementFactory_.get()); }

LObject* ResourceMgr::loadElementInfo(LString* path, const ElementInfo* info) {
    if (!path) return nullptr;
    LData* bytes = getBundleFile(path);
    if (!bytes) return nullptr;
    ElementFactory* factory = getElementFactory();
    BaseElement* element = nullptr;
    // XML resources are parsed first and the document root goes to the factory. Otherwise, and
    // also when info is null, the factory reads the raw bytes. A failed parse leaves element null.
    if (info && info->isXML) {
        XMLDocument* doc = XMLDocument::create();
        if (doc && doc->parseData(bytes)) element = factory->generateElement(doc->root());
    } else {
        element = factory->generateElement(bytes);
    }
    // The element is named after the path it was loaded from.
    if (element) element->setName(path);
    return element;
}
