// The measure of the tour's darkening check on made-up frames: a wall of
// grey under a darkening that covers the whole frame, or stops short of it
// as a veil sized for a narrower or shorter screen does.

#include <gtest/gtest.h>

#include <cstdint>

#include "DarkeningCheck.h"

namespace {

// A frame of grey 200, darkened to grey `dark` inside the rectangle
// (pixels), towards the frame's edges to grey `edge` (a vignette) within
// `rim` pixels of them.
tour::Frame frame(int w, int h, int x0, int y0, int x1, int y1, uint8_t dark, uint8_t edge = 0, int rim = 0) {
    tour::Frame f{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = 200;
            if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                const bool nearEdge = x < rim || y < rim || x >= w - rim || y >= h - rim;
                v = nearEdge ? edge : dark;
            }
            uint8_t* p = &f.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = v;
        }
    return f;
}

TEST(DarkeningCheck, AnEdgeLeftUndarkenedIsAFault) {
    const int w = 300, h = 500;
    const tour::Frame under = frame(w, h, 0, 0, 0, 0, 0);
    struct Case {
        const char* what;
        int x0, y0, x1, y1;  // the darkening's rectangle
        const char* edge;    // the edge expected at fault, or null for none
    };
    const Case cases[] = {
        {"the whole frame", 0, 0, w, h, nullptr},
        {"past the frame", -20, -20, w + 20, h + 20, nullptr},
        {"short of the bottom (a tall surface)", 0, 0, w, 430, "bottom"},
        {"short of both sides (a wide surface)", 12, 0, w - 12, h, "left"},
        // A hard line through the last block of the side strips: that
        // block is measured on its own.
        {"short of the bottom by a few rows", 0, 0, w, h - 40, "left"},
    };
    for (const Case& c : cases) {
        const tour::Darkening d = tour::measureDarkening(frame(w, h, c.x0, c.y0, c.x1, c.y1, 70, 40, 20), under);
        EXPECT_NEAR(d.centre, 0.106f, 0.01f) << c.what;
        EXPECT_EQ(d.blocks.size(), 40u) << c.what;
        const std::vector<std::string> faults = d.faults();
        if (!c.edge) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults.front());
            continue;
        }
        bool named = false;
        for (const std::string& f : faults) named = named || f.find(std::string(c.edge) + " edge") != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": no fault on the " << c.edge << " edge of " << faults.size();
        ASSERT_NE(d.brightest(), nullptr);
        EXPECT_GT(d.brightest()->share, 0.95f) << c.what;
    }
}

// Where nothing is drawn under the darkening there is nothing to measure:
// such blocks are left out rather than judged.
TEST(DarkeningCheck, BlackUnderTheDarkeningIsNotMeasured) {
    const int w = 200, h = 200;
    tour::Frame under = frame(w, h, 0, 0, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 10; ++x)
            for (int k = 0; k < 3; ++k) under.rgba[(size_t(y) * w + size_t(x)) * 4 + size_t(k)] = 0;
    tour::Frame with = frame(w, h, 10, 0, w, h, 60);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 10; ++x)
            for (int k = 0; k < 3; ++k) with.rgba[(size_t(y) * w + size_t(x)) * 4 + size_t(k)] = 0;
    const tour::Darkening d = tour::measureDarkening(with, under);
    EXPECT_EQ(d.blocks.size(), 30u);
    EXPECT_TRUE(d.faults().empty());
}

}  // namespace
