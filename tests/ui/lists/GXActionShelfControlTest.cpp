/*
 * Checks two parts of the detail screens: how action providers reach the shelf of a
 * GXDetailedMediaControl, and how a metadata title line measures and describes itself. The shelf
 * keeps a running log of its calls, so the first test can compare the exact order of work before
 * and after the control comes on screen. The second works on a title control alone, without a
 * controller.
 */
#include "ui/lists/GXActionShelfControl.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXDetailedMediaControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXProviderDataSourceAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A provider of numbers: each datum is its own index. It offers no control factory, so the test
// depends on nothing but counts and order.
class Actions final : public pf::Object, public GXProvider {
public:
    explicit Actions(int64_t count) : _count(count) {}
    int32_t dataCount() const override { return _count; }
    pf::Value dataAtIndex(int32_t index) const override { return pf::Value(index); }
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override { return std::to_string(index); }
    pf::IRef<GXControlFactory> controlFactory() const override { return nullptr; }

private:
    int64_t _count;
};

using GXDetailSeamsTest = vtest::UIHarnessTest;

}  // namespace

// The detail screens hand the shelf one adapter over their providers; while the shelf is on
// screen the selection is saved before and restored after the reload.
TEST_F(GXDetailSeamsTest, NewProvidersReachTheShelfThroughOneAdapter) {
    ui();
    auto media = pf::make<GXDetailedMediaControl>();
    GXActionShelfControl* shelf = media->actionShelf();
    EXPECT_TRUE(shelf->centered());
    EXPECT_FALSE(shelf->isScrollable());

    auto buy = pf::make<Actions>(2), rent = pf::make<Actions>(0);
    media->setActionProviders({buy, rent});
    EXPECT_EQ(shelf->calls(), (std::vector<std::string>{"reloadData"}));  // not on screen yet
    ASSERT_TRUE(shelf->dataSource());
    // One adapter plays both parts, data source and delegate.
    EXPECT_EQ(shelf->delegate().get(), shelf->dataSource());
    EXPECT_FALSE(shelf->dataSource()->showsDividers());
    // The provider without any data is kept in the list as well.
    ASSERT_EQ(media->actionProviders().size(), 2u);
    EXPECT_EQ(media->actionProviders()[0].object().get(), buy.get());

    auto view = GXControl::control();
    view->setFrame({0, 0, 1280, 720});
    media->setFrame({0, 0, 1280, 441});
    view->addSubview(media);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().runUntilIdle();
    // The shelf counts as active once its control sits in the view of a pushed controller; the
    // save and restore below depend on it.
    ASSERT_TRUE(shelf->active());
    media->setActionProviders({rent});
    // The log is never cleared, so the first entry is still the off-screen reload. The on-screen
    // change adds the other three.
    EXPECT_EQ(shelf->calls(), (std::vector<std::string>{"reloadData", "update", "reloadData", "restore"}));
    EXPECT_EQ(media->actionProviders().size(), 1u);
}

TEST_F(GXDetailSeamsTest, TitleLineAnswersItsRenderedSizeAndJoinsItsLabels) {
    ui();
    auto title = pf::make<GXMetadataTitleControl>();
    title->setTitle("Night Ferry");
    // The height follows from the content, whatever height is offered; the width is the offer's.
    const double height = title->sizeThatFits({800, 400}).height;
    EXPECT_GT(height, 20);
    // One offer changes the height, the other also narrows the width; the measured height has to
    // hold for both.
    for (pf::Size offered : {pf::Size{800, 200}, pf::Size{300, 400}})
        EXPECT_EQ(title->sizeThatFits(offered), pf::Size(offered.width, height));
    title->setRating("PG");
    EXPECT_EQ(title->accessibilityLabel(), "Night Ferry, PG");  // the empty subtext is skipped
    title->setTitleSubtext("2009");
    // The subtext was set last but is read before the rating: the order belongs to the label, not
    // to the calls.
    EXPECT_EQ(title->accessibilityLabel(), "Night Ferry, 2009, PG");
}
