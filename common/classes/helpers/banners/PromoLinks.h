#pragma once
// What the promotion elements do with a banner beyond drawing it: opening
// its link, the build's own store page, and asking again for a picture
// that turned out missing or unreadable. Main thread.

#include <functional>

#include "ios/LString.h"

class BaseBanner;

namespace PromoLinks {

// "lk:" followed by anything but "app:": a link into the game itself,
// handed to the owner of the element.
bool isInternalLink(LString* link);
// Opens a feed link through the application's URL opener: "lk:app:<id>"
// opens that store page, an http or https address the browser; any other
// scheme is refused (false): nothing is started and the player is told
// (the refusal notice below). No shell is involved.
bool openLink(LString* link);
// What opens an allowed link (the game's root view, which tells the player
// when no browser could be started); without one the application's URL
// opener is called directly. An empty function restores that.
using Opener = std::function<bool(LString*)>;
void setOpener(Opener opener);
// What tells the player that a link could not be opened because its scheme
// is refused (the root view's browser-off alert); without one a refusal is
// silent. An empty function removes it.
using RefusalNotice = std::function<void()>;
void setRefusalNotice(RefusalNotice notice);
// Opens the store page of the build's own product.
bool openOwnStorePage();
// The picture of the banner could not be shown: it is passed over and the
// banner feed is asked to download it again.
void pictureMissing(BaseBanner* banner);

}  // namespace PromoLinks
