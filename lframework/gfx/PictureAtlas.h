#pragma once
// Shared pages for pictures that are drawn into a texture once and then
// drawn often (cached text). Each page is one RenderTarget whose room is
// handed out by a ShelfPacker. Pictures on one page share its texture, so
// drawn one after another they go out in one draw call; with a texture of
// their own each picture is a draw call of its own, and on a software
// renderer every texture change also copies the whole sampler state.
//
// A slot is room on a page. It lasts until it is given back or the context
// is lost (a loss empties every page: holds() is false for every slot made
// before). Main thread only, with the GL context current. The header is
// free of GL.

class PictureAtlas {
public:
    struct Slot {
        int page = -1;  // -1: no room
        int x = 0, y = 0, width = 0, height = 0;
        int shelf = -1;
        unsigned epoch = 0;
    };
    // The size of a page in pixels, and how many pages there may be.
    static int pageWidth();
    static int pageHeight();
    static constexpr int kMaxPages = 4;

    // Room for width x height pixels in `slot`, giving back what it held
    // first; false (the slot empty) when no page has room or may be made.
    static bool reserve(Slot& slot, int width, int height);
    // Gives the slot's room back; the slot is empty afterwards.
    static void giveBack(Slot& slot);
    // Whether the slot holds room on a page of the current context.
    static bool holds(const Slot& slot);

    // Draws into the slot's room as RenderTarget::beginRegion does (the
    // room cleared, everything else on the page kept); false when the slot
    // holds no room or the page cannot be made.
    static bool begin(const Slot& slot);
    static void end(const Slot& slot);
    // The page's texture, and the slot's texture coordinates on it (left,
    // bottom, right, top).
    static unsigned textureName(const Slot& slot);
    static void textureCoordinates(const Slot& slot, float uv[4]);

    // Pages made so far, and rooms handed out and not given back (for tests).
    static int pageCount();
    static int liveSlots();
    // The context was lost: every page is emptied and forgets its names.
    static void contextLost();
};
