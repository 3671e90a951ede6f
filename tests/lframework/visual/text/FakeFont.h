#pragma once
// A font with simple, known metrics for text layout tests: lines 20 high
// with 4 between them; letters 10 wide (W 16), the space 5, the full stop
// 8, line feeds, returns and the asterisk 0; no spacing between characters
// unless charOffset is set. Lower-case letters live on charmap 0 (quads
// 0-25), upper-case on charmap 1 (quads 26-51), the full stop on charmap 0
// (quad 52); '#' has no quad. Each charmap is an Image over a 64 x 64
// white texture whose quads have the characters' widths and the line
// height; nothing is uploaded until a test draws.
#include <cstdint>
#include <vector>

#include "gfx/Texture2D.h"
#include "ios/LString.h"
#include "visual/fonts/FontGeneric.h"
#include "visual/images/Image.h"

namespace lftest {

class FakeFont : public FontGeneric {
public:
    static constexpr int kQuads = 53;
    static constexpr int kDotQuad = 52;

    // Pixel colours of the two charmaps (RGBA).
    FakeFont* initFake(const uint8_t lower[4] = nullptr, const uint8_t upper[4] = nullptr) {
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        lineOffset = 4;
        const uint8_t* colours[2] = {lower ? lower : kWhite, upper ? upper : kWhite};
        for (int m = 0; m < 2; ++m) {
            std::vector<uint8_t> px(64 * 64 * 4);
            for (size_t i = 0; i < px.size(); i += 4)
                for (int k = 0; k < 4; ++k) px[i + size_t(k)] = colours[m][k];
            Texture2D* t = new Texture2D;
            t->initWithData(px.data(), Texture2DPixelFormat::RGBA8888, 64, 64, false, true);
            t->minFilter = t->magFilter = Texture2D::kNearest;
            t->setQuadsCapacity(kQuads);
            for (int q = 0; q < kQuads; ++q) {
                const Rectangle r{0, 0, widthOfQuad(q), 20};
                t->setQuadAt(&r, false, q);
            }
            charmaps[m] = Image::create(t);
            charmaps[m]->retain();
            t->release();
        }
        return this;
    }
    void dealloc() override {
        for (Image*& c : charmaps) {
            if (c) c->release();
            c = nullptr;
        }
        FontGeneric::dealloc();
    }

    static float widthOfQuad(int q) {
        if (q == kDotQuad) return 8;
        if (q == 26 + ('W' - 'A')) return 16;
        return 10;
    }

    float fontHeight() override { return 20; }
    bool canDraw(char32_t c) override { return c != U'#'; }
    float getCharWidth(char32_t c) override {
        ++widthQueries;
        switch (c) {
            case U'\n':
            case U'\r':
            case U'*':
                return 0;
            case U' ':
            case 0x00A0:
            case 0x2006:
                return 5;
            case U'.':
                return 8;
            case U'W':
                return 16;
            default:
                return 10;
        }
    }
    int getCharmapIndex(char32_t c) override { return (c >= U'A' && c <= U'Z') ? 1 : 0; }
    int getCharQuad(char32_t c) override {
        if (c >= U'a' && c <= U'z') return int(c - U'a');
        if (c >= U'A' && c <= U'Z') return 26 + int(c - U'A');
        if (c == U'.') return kDotQuad;
        if (c >= U'0' && c <= U'9') return int(c - U'0');  // drawn like letters
        return -1;
    }
    float getCharOffset(const char32_t*, int index, int count) override {
        return index >= count - 1 ? 0 : charOffset;
    }
    int totalCharmaps() override { return 2; }
    Image* getCharmap(int index) override { return (index == 0 || index == 1) ? charmaps[index] : nullptr; }
    void notifyTextCreated(Text*) override { ++created; }
    void notifyTextChanged(Text*, LString*) override { ++changed; }
    void notifyTextDeleted(Text*) override { ++deleted; }

    Image* charmaps[2] = {nullptr, nullptr};
    int created = 0, changed = 0, deleted = 0;
    long widthQueries = 0;
};

inline FakeFont* newFakeFont(const uint8_t lower[4] = nullptr, const uint8_t upper[4] = nullptr) {
    FakeFont* f = new FakeFont;
    return f->initFake(lower, upper);
}

}  // namespace lftest
