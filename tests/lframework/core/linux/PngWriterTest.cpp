/*
 * Checks the PNG encoder and file writer against the independent reader. Pixels round-trip with
 * the top row first; zero, negative and over-16384 sizes and null pixels are refused. A file
 * written to an existing folder reads back the same, while one aimed at a missing folder fails.
 */
#include <gtest/gtest.h>

#include "PngCheck.h"
#include "core/linux/PngWriter.h"
#include "support/TestDirs.h"

namespace {

TEST(PngWriter, RoundTripsPixelsTopRowFirst) {
    const int w = 3, h = 2;
    std::vector<uint8_t> px;
    // Every pixel differs, for example pixel 1 is 40, 254, 1, 129, so swapped rows or channels
    // would show.
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {uint8_t(i * 40), uint8_t(255 - i), uint8_t(i), uint8_t(128 + i)});
    std::vector<uint8_t> png;
    ASSERT_TRUE(LF::Linux::encodePngRGBA(px.data(), w, h, png));
    apptest::DecodedPng d = apptest::readShellPng(png);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    // Equal bytes in order mean the top row came out first.
    EXPECT_EQ(d.rgba, px);
}

TEST(PngWriter, RefusesBadSizes) {
    std::vector<uint8_t> px(16, 0), png;
    struct Case {
        int w, h;
    } cases[] = {{0, 1}, {1, 0}, {-1, 4}, {16385, 1}, {1, 16385}};
    for (const auto& c : cases) EXPECT_FALSE(LF::Linux::encodePngRGBA(px.data(), c.w, c.h, png)) << c.w << "x" << c.h;
    EXPECT_FALSE(LF::Linux::encodePngRGBA(nullptr, 1, 1, png));
}

TEST(PngWriter, WritesTheFileWholeOrNotAtAll) {
    std::string dir = lftest::makeTempDir("png");
    std::vector<uint8_t> px(4 * 4 * 4, 200);
    std::string path = dir + "/shot.png";
    // A 4 x 4 image with every byte 200.
    ASSERT_TRUE(LF::Linux::writePngFile(path, px.data(), 4, 4));
    std::string bytes = lftest::readFile(path);
    apptest::DecodedPng d = apptest::readShellPng(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.rgba, px);
    // A folder that does not exist: refused, nothing left behind.
    EXPECT_FALSE(LF::Linux::writePngFile(dir + "/missing/shot.png", px.data(), 4, 4));
}

}  // namespace
