// Shelf packing of pictures on a page: places never overlap and stay on
// the page, a full page says so, and room given back is used again.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/ShelfPacker.h"

namespace {

struct Placed {
    ShelfPacker::Place at;
    int w, h;
};

bool overlap(const Placed& a, const Placed& b) {
    return a.at.x < b.at.x + b.w && b.at.x < a.at.x + a.w && a.at.y < b.at.y + b.h && b.at.y < a.at.y + a.h;
}

// Every live place inside the page and apart from every other.
::testing::AssertionResult sound(const std::vector<Placed>& live, int pageW, int pageH) {
    for (size_t i = 0; i < live.size(); ++i) {
        const Placed& p = live[i];
        if (p.at.x < 0 || p.at.y < 0 || p.at.x + p.w > pageW || p.at.y + p.h > pageH)
            return ::testing::AssertionFailure() << "place " << i << " leaves the page";
        for (size_t j = i + 1; j < live.size(); ++j)
            if (overlap(p, live[j])) return ::testing::AssertionFailure() << "places " << i << " and " << j << " overlap";
    }
    return ::testing::AssertionSuccess();
}

TEST(ShelfPackerTest, FillsThePageWithoutOverlapAndRefusesWhatDoesNotFit) {
    ShelfPacker packer(100, 64);
    std::vector<Placed> live;
    // Rows of three 30 x 14 (shelves of 16): four shelves fill 64 rows.
    for (int i = 0; i < 12; ++i) {
        const ShelfPacker::Place p = packer.place(30, 14);
        ASSERT_GE(p.shelf, 0) << i;
        live.push_back(Placed{p, 30, 14});
    }
    EXPECT_TRUE(sound(live, 100, 64));
    EXPECT_EQ(packer.liveCount(), 12);
    EXPECT_LT(packer.place(30, 14).shelf, 0);  // full
    // A narrow one still fits at the end of a shelf.
    const ShelfPacker::Place narrow = packer.place(10, 14);
    ASSERT_GE(narrow.shelf, 0);
    live.push_back(Placed{narrow, 10, 14});
    EXPECT_TRUE(sound(live, 100, 64));

    const int refused[][2] = {{0, 5}, {5, 0}, {-3, 5}, {101, 5}, {5, 65}};
    for (const auto& r : refused) EXPECT_LT(ShelfPacker(100, 64).place(r[0], r[1]).shelf, 0) << r[0] << " x " << r[1];
    EXPECT_GE(ShelfPacker(100, 64).place(100, 64).shelf, 0);  // the whole page
}

TEST(ShelfPackerTest, RoomGivenBackIsUsedAgain) {
    ShelfPacker packer(100, 64);
    std::vector<Placed> live;
    for (int i = 0; i < 4; ++i) live.push_back(Placed{packer.place(90, 14), 90, 14});
    ASSERT_LT(packer.place(90, 14).shelf, 0);

    // An emptied shelf in the middle takes a picture of another width.
    packer.giveBack(live[1].at, 90);
    const Placed wide{packer.place(100, 10), 100, 10};
    ASSERT_GE(wide.at.shelf, 0);
    EXPECT_EQ(wide.at.y, live[1].at.y);
    live.erase(live.begin() + 1);
    live.push_back(wide);
    EXPECT_TRUE(sound(live, 100, 64));

    // Emptied shelves at the top give their height back: a taller picture
    // fits where two short shelves were.
    packer.giveBack(live[2].at, 90);  // the top shelf
    packer.giveBack(live[1].at, 90);  // the one below it
    const Placed tall{packer.place(50, 30), 50, 30};
    ASSERT_GE(tall.at.shelf, 0);
    live.erase(live.begin() + 1, live.begin() + 3);
    live.push_back(tall);
    EXPECT_TRUE(sound(live, 100, 64));

    // The rightmost picture of a shelf gives its width back at once.
    ShelfPacker row(100, 16);
    const ShelfPacker::Place a = row.place(40, 16), b = row.place(40, 16);
    ASSERT_LT(row.place(40, 16).shelf, 0);
    EXPECT_EQ(b.x, a.x + 40);
    row.giveBack(b, 40);
    EXPECT_EQ(row.place(40, 16).x, b.x);
    EXPECT_EQ(row.liveCount(), 2);
    row.clear();
    EXPECT_EQ(row.liveCount(), 0);
    EXPECT_EQ(row.place(100, 16).x, 0);
}

}  // namespace
