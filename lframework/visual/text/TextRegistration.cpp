// Makes "Text" nodes of element XML build text elements. The element
// factory (resources library) asks a creator hook; this unit installs it
// during static initialisation. Static libraries only link units that are
// referenced, so the build forces this one in through its symbol
// lfTextElementFactoryHook (see the text fragment of the build).
#include "visual/text/Text.h"
#include "visual/factory/ElementFactory.h"

namespace {

BaseElement* textFromXML(XMLNode* node) { return Text::createFromXML(node); }

int installTextCreator() {
    ElementFactory::setTextCreator(&textFromXML);
    return 1;
}

}  // namespace

extern "C" {
extern int lfTextElementFactoryHook;
int lfTextElementFactoryHook = installTextCreator();
}
