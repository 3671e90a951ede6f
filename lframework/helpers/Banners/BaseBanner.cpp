/*
 * Builds one banner from a feed element and answers what the screens ask of it: its text in the
 * player's language, the internal path of its picture, whether that picture file passes its slot's
 * check, and whether its url may be opened. createWithNode wraps initWithNode so that a failed
 * set-up never escapes. checkValid reads the picture file through the Banners helpers and stores
 * its answer in valid. Nothing here decodes a picture.
 */
#include "helpers/Banners/BaseBanner.h"

#include <cctype>

#include "prefs/Preferences.h"
#include "helpers/Banners/BannerFeed.h"
#include "helpers/Banners/BannerPicture.h"
#include "native/ApplicationFunctionality.h"
#include "native/FileManager.h"
#include "native/ImageChecker.h"

namespace {
// Makes a new string from a literal on each call. It is used for element names and the fallback
// language key.
LString* key(const char* text) { return LString::createWithUtf8(text); }
}  // namespace

BaseBanner* BaseBanner::createWithNode(XMLNode* node) {
    BaseBanner* b = new BaseBanner;
    // initWithNode gives null both when LObject::init fails and when a banner has no url. The
    // object still holds the count from new, so it is released here rather than autoreleased.
    if (!b->initWithNode(node)) {
        b->release();
        return nullptr;
    }
    return LAutorelease(b);
}

BaseBanner* BaseBanner::initWithNode(XMLNode* node) {
    // forced, valid and imageId are reset before the branch, so a placeholder has them at these
    // values too. id and packId are set only for a real banner.
    if (!LObject::init() || !node) return nullptr;
    forced = false;
    valid = false;
    imageId = 0;
    if (!node->name || !node->name->isEqualToString(key("banner"))) {
        placeholder = true;
        weight = Banners::parseWeight(Banners::attribute(node, "weight"));
        return this;
    }
    placeholder = false;
    LString* idText = Banners::attribute(node, "id");
    // id and pack_id go through intValue unchecked. Only image_id is validated, since it becomes
    // part of the picture's file name.
    id = idText ? idText->intValue() : 0;
    weight = Banners::parseWeight(Banners::attribute(node, "weight"));
    LString* imageText = Banners::attribute(node, "image_id");
    // A missing image_id leaves imageId at 0. A malformed one such as "12a" sets -1, and
    // getImagePath then gives null.
    if (imageText && !Banners::parseId(imageText, &imageId)) imageId = -1;
    LString* packText = Banners::attribute(node, "pack_id");
    packId = packText ? packText->intValue() : 0;

    XMLNode* urlNode = Banners::childNamed(node, "url");
    // The url child is required. A url element with no text still passes, but url stays null and
    // hasOpenableUrl answers false.
    if (!urlNode) return nullptr;
    if (urlNode->text) url = urlNode->text;

    texts = LDictionary::create();
    if (XMLNode* textNode = Banners::childNamed(node, "text")) {
        LArray<XMLNode>* children = textNode->children();
        for (int i = 0; children && i < children->count(); ++i) {
            XMLNode* c = children->objectAtIndex(i);
            // Each child of <text> maps its element name, the language code, to its text. A later
            // element with the same name overwrites the earlier one.
            if (c && c->name && c->text) texts->setObjectforKey(c->text.get(), c->name.get());
        }
    }
    return this;
}

LString* BaseBanner::getString() {
    if (!texts) return nullptr;
    Preferences* prefs = Preferences::myInstance;
    // Without preferences or a stored locale, only the "en" text is tried. A locale that has no
    // text of its own also falls back to "en".
    LString* lang = prefs ? prefs->getStringForKey(PREFS_LOCALE) : nullptr;
    if (lang) {
        if (LString* s = texts->stringForKey(lang)) return s;
    }
    return texts->stringForKey(key("en"));
}

LString* BaseBanner::getImagePath(int image) {
    const std::string name = Banners::pictureFileName(image);
    if (name.empty()) return nullptr;
    return LNative::ApplicationFunctionality::getInternalPath(LString::createWithUtf8(name.c_str()));
}

LString* BaseBanner::getImagePath() { return getImagePath(imageId); }

bool BaseBanner::checkValid() {
    LString* path = getImagePath();
    std::vector<uint8_t> bytes;
    // A null path (image id below 0) makes valid false without touching the disk. The same byte
    // buffer is handed from the header check to the undecodable test.
    valid = path &&
            Banners::checkPictureFile(path->asUtf8(), Banners::pictureLimit(slotType), bytes) ==
                Banners::PictureCheck::Ok &&
            !Banners::isKnownUndecodable(path->asUtf8(), bytes);
    return valid;
}

bool BaseBanner::hasOpenableUrl() {
    if (!url) return false;
    const std::string u = url->asUtf8();
    auto startsWith = [&](const char* p) {
        const std::string prefix(p);
        if (u.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(u[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

bool BaseBanner::openUrl() {
    if (!hasOpenableUrl()) return false;
    return LNative::ApplicationFunctionality::openURL(url.get());
}
