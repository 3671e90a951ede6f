// Pictures need textures, which this build does not have yet: every
// picture resource is refused until they arrive.

#include "core/resources/ResourceMgr.h"
#include "visual_res/images/Image.h"

LObject* ResourceMgr::loadTextureImageInfo(LString*, const ImageInfo*, float, float, int, bool) { return nullptr; }

Texture2D* Image::textureOfResource(int) { return nullptr; }
Image* Image::create(Texture2D*) { return nullptr; }
Image* Image::createWithQuad(int) { return nullptr; }
Image* Image::createFromXML(XMLNode*) { return nullptr; }
Animation* Animation::createFromXML(XMLNode*) { return nullptr; }
