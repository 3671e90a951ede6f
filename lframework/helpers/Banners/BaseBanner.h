#pragma once
// BaseBanner: one banner of the cross-promotion feed, read from a feed
// element such as
//   <banner id="7" image_id="12" pack_id="0" weight="5"
//           type="curtain" location="main_menu,pause_menu">
//     <url>https://...</url><text><en>Play it</en><de>Spiel es</de></text>
//   </banner>
// Its picture is the internal file "bannerimage_<image id>".
//
// Every operation may run on the main thread or a worker thread (the
// curtain prepares its next banner view on one); nothing here holds state
// outside the object but the picture file.

#include <string>

#include "ios/LDictionary.h"
#include "ios/LObject.h"
#include "ios/LString.h"
#include "ios/XMLNode.h"

class BannerPicture;
class Image;

class BaseBanner : public LObject {
public:
    const char* className() const override { return "BaseBanner"; }

    // Autoreleased banner of the element, or null when it gives none.
    static BaseBanner* createWithNode(XMLNode* node);
    // An element not named "banner" gives a placeholder that keeps only its
    // weight; a "banner" without a "url" child gives null (the caller
    // releases the object). Integer attributes missing read as 0; an
    // "image_id" that is not a plain non-negative number gives image id -1
    // (no picture), a weight outside 0..Banners::kMaxWeight is clamped.
    virtual BaseBanner* initWithNode(XMLNode* node);

    // The text for the language of the PREFS_LOCALE preference, else the
    // "en" text, else null. Not retained beyond the banner's life.
    LString* getString();
    // The internal path of the picture file (autoreleased); null for an
    // image id below 0.
    LString* getImagePath();
    static LString* getImagePath(int imageId);
    // The picture as an image element (autoreleased), or null when the file
    // is missing, empty, not a picture, larger than its slot shows or does
    // not decode. Decodes on the calling thread (the screens take
    // getPicture). rgb565 picks 16-bit RGB 565 texels, else RGBA 8888. The
    // texture is uploaded on its first draw.
    Image* getImage(bool rgb565);
    // The picture as an element that decodes it on a worker thread
    // (autoreleased), or null when the file is missing, not a picture or
    // larger than its slot shows (nothing decoded then).
    BannerPicture* getPicture(bool rgb565);
    // valid = the picture file exists, its header is a picture's that its
    // slot can show, and no worker found these bytes not to decode
    // (Banners::isKnownUndecodable). Nothing is decoded here: a picture is
    // decoded whole on the download's worker before it is stored, and a
    // file damaged since counts as valid until a screen's worker has tried
    // it. Stored and returned.
    virtual bool checkValid();

    // Whether the url may be opened: an http or https address.
    bool hasOpenableUrl();
    // Opens the url through the application's URL opener; false when it is
    // not an http or https address or the opener refuses it.
    bool openUrl();

    int id;
    int imageId;
    int packId;
    int weight;
    bool forced;
    bool valid;
    bool placeholder;
    // The BannerSystemType whose slot shows the picture (set by the system
    // that made the banner; -1: none, the largest slot's limit holds).
    int slotType = -1;
    // Null when the banner has none.
    utility::shared<LString> url;
    // Language code -> text (LString).
    utility::shared<LDictionary> texts;
};
