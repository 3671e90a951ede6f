// The default banner controller: an empty table and hooks that do nothing,
// and the table operations as a subclass that fills it sees them.

#include <gtest/gtest.h>

#include <vector>

#include "core/BannerController.h"

namespace {

class FilledController : public BannerController {
public:
    std::vector<int> hides;
    void add(BannerType type, bool invalid) { banners_[type].invalid = invalid; }
    void setCurrent(BannerType type) { currentType_ = type; }
    // Packs the two flags into one number, animated * 2 + force, so (false, true) is recorded as
    // 1.
    void hideCurrentBanner(bool animated, bool force) override { hides.push_back(int(animated) * 2 + int(force)); }
};

TEST(BannerControllerTest, DefaultControllerIsDisabledAndKnowsNoBanner) {
    BannerController* c = new BannerController;
    ASSERT_TRUE(c->init());
    EXPECT_TRUE(c->isDisabled());
    // Types from -1 to 7 include values outside any table; a controller with an empty table
    // reports none of them loaded, shows none, and answers 0 for the next type.
    for (int type = -1; type < 8; ++type) {
        c->setBannerLoaded(type);
        EXPECT_FALSE(c->getIsBannerLoaded(type)) << type;
        EXPECT_FALSE(c->tryShowBanner(type));
        EXPECT_EQ(c->nextBannerType(type), 0);
        c->setBannerNotLoaded(type);
        c->requestBanner(type);
        c->bannerEvent(type);
    }
    c->disableBanners();
    EXPECT_TRUE(c->isDisabled());
    c->release();
}

TEST(BannerControllerTest, TableRecordsFollowLoadedAndInvalidated) {
    FilledController* c = new FilledController;
    ASSERT_TRUE(c->init());
    // Type 2 is added invalid, so it counts as loaded only after setBannerLoaded; type 3 is valid
    // and counts as loaded from the start.
    c->add(2, true);
    c->add(3, false);
    EXPECT_FALSE(c->getIsBannerLoaded(2));
    c->setBannerLoaded(2);
    EXPECT_TRUE(c->getIsBannerLoaded(2));
    EXPECT_TRUE(c->getIsBannerLoaded(3));

    c->setCurrent(3);
    // Marking the current type not loaded also resets the current type to 0.
    c->setBannerNotLoaded(3);
    EXPECT_FALSE(c->getIsBannerLoaded(3));
    EXPECT_EQ(c->getCurrentBannerType(), 0);
    c->setCurrent(2);
    c->invalidateBanner(3);  // another type: the current one stays
    EXPECT_EQ(c->getCurrentBannerType(), 2);

    // Disabling hides the current banner once, not animated and forced.
    c->disableBanners();
    EXPECT_EQ(c->hides, std::vector<int>{1});  // hideCurrentBanner(false, true)
    EXPECT_TRUE(c->isDisabled());
    c->release();
}

}  // namespace
