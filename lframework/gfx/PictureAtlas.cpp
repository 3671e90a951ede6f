/*
 * Keeps up to kMaxPages atlas pages, each pairing a RenderTarget with a ShelfPacker of the same
 * size. A slot records its page index, place, shelf and the epoch it was made in, and pageOf
 * accepts a slot only when that epoch is current. contextLost therefore voids every older slot by
 * raising the epoch and clearing the packers. reserve searches the pages in order and appends a
 * new page when none has room; giveBack returns a slot's room to its page's packer.
 */
#include "gfx/PictureAtlas.h"

#include <memory>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/RenderTarget.h"
#include "gfx/ShelfPacker.h"

namespace {

// Wide enough for three paragraphs of a phone-wide screen side by side.
constexpr int kPreferredWidth = 2048;
constexpr int kPreferredHeight = 1024;
// One pixel of transparent space right of and above every picture.
constexpr int kGap = 1;

struct Page {
    RenderTarget target;
    ShelfPacker packer;
    Page(int width, int height) : packer(width, height) {}
};

struct Pages {
    std::vector<std::unique_ptr<Page>> pages;
    unsigned epoch = 1;
};

// Never destroyed: the pages' names belong to a context that may be gone
// when static objects are torn down at exit.
Pages& pages() {
    static Pages* p = new Pages;
    return *p;
}

Page* pageOf(const PictureAtlas::Slot& slot) {
    Pages& all = pages();
    // Rejects empty slots, slots made before a context loss, and page indices past the list.
    if (slot.page < 0 || slot.epoch != all.epoch || slot.page >= int(all.pages.size())) return nullptr;
    return all.pages[size_t(slot.page)].get();
}

}  // namespace

int PictureAtlas::pageWidth() {
    const int most = RenderTarget::maxSide();
    return most < kPreferredWidth ? most : kPreferredWidth;
}

int PictureAtlas::pageHeight() {
    const int most = RenderTarget::maxSide();
    return most < kPreferredHeight ? most : kPreferredHeight;
}

bool PictureAtlas::reserve(Slot& slot, int width, int height) {
    giveBack(slot);
    Pages& all = pages();
    const int pageW = pageWidth(), pageH = pageHeight();
    // The gap counts against the page, so a picture must be at least one pixel narrower and lower
    // than the page. On a 2048-wide page, a width of 2047 fits and 2048 does not.
    if (width <= 0 || height <= 0 || width + kGap > pageW || height + kGap > pageH) return false;
    for (size_t i = 0;; ++i) {
        if (i == all.pages.size()) {
            if (all.pages.size() >= size_t(kMaxPages)) return false;
            all.pages.push_back(std::make_unique<Page>(pageW, pageH));
        }
        Page& page = *all.pages[i];
        // A page whose size differs from the current page size gets no new rooms; the loop moves
        // on to the next page.
        if (page.packer.width() != pageW || page.packer.height() != pageH) continue;
        // Asks for one extra pixel each way so that neighbours stay apart; the slot itself keeps
        // the picture's own size.
        const ShelfPacker::Place p = page.packer.place(width + kGap, height + kGap);
        // A negative shelf means this page is full; the loop tries the next page, making one while
        // fewer than kMaxPages exist.
        if (p.shelf < 0) continue;
        slot = Slot{int(i), p.x, p.y, width, height, p.shelf, all.epoch};
        return true;
    }
}

void PictureAtlas::giveBack(Slot& slot) {
    if (Page* page = pageOf(slot)) {
        ShelfPacker::Place p;
        p.x = slot.x;
        p.y = slot.y;
        p.shelf = slot.shelf;
        // Gives back the width including the gap, matching what was reserved.
        page->packer.giveBack(p, slot.width + kGap);
    }
    // The slot is cleared even when it was stale, so a slot from before a context loss also ends
    // up empty.
    slot = Slot{};
}

bool PictureAtlas::holds(const Slot& slot) { return pageOf(slot) != nullptr; }

bool PictureAtlas::begin(const Slot& slot) {
    Page* page = pageOf(slot);
    if (!page) return false;
    return page->target.beginRegion(page->packer.width(), page->packer.height(), slot.x, slot.y, slot.width,
                                    slot.height);
}

void PictureAtlas::end(const Slot& slot) {
    if (Page* page = pageOf(slot)) page->target.end();
}

unsigned PictureAtlas::textureName(const Slot& slot) {
    const Page* page = pageOf(slot);
    return page ? page->target.textureName() : kNoTextureName;
}

void PictureAtlas::textureCoordinates(const Slot& slot, float uv[4]) {
    const Page* page = pageOf(slot);
    // Without a page the divisors are 1, giving raw pixel numbers instead of dividing by zero. On
    // a 2048-wide page, x=10 and width 20 give u values from 10/2048 to 30/2048.
    const float w = page ? float(page->packer.width()) : 1.0f, h = page ? float(page->packer.height()) : 1.0f;
    uv[0] = float(slot.x) / w;
    uv[1] = float(slot.y) / h;
    uv[2] = float(slot.x + slot.width) / w;
    uv[3] = float(slot.y + slot.height) / h;
}

int PictureAtlas::pageCount() { return int(pages().pages.size()); }

int PictureAtlas::liveSlots() {
    int n = 0;
    for (const auto& page : pages().pages) n += page->packer.liveCount();
    return n;
}

void PictureAtlas::contextLost() {
    Pages& all = pages();
    // Raising the epoch makes pageOf fail for every earlier slot; the Page objects are kept and
    // reused.
    ++all.epoch;
    // The targets forget their names by themselves (RenderTarget::contextLost).
    for (auto& page : all.pages) page->packer.clear();
}
