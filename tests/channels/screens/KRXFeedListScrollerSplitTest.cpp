// The list/scroller split screen and the item collection under an image header, at 1280 x 720
// and 1920 x 1080: the split's list column, its arrival and departure as an item-detail page's
// more-info screen, and the image header's list view.

#include "channels/screens/KRXFeedListScrollerSplitViewController.h"
#include "channels/screens/KRXListsWithImageHeader.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/ListScreenTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXContentController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

using namespace listtest;

class KRXFeedListScrollerSplitTest : public FeedScreenSizesTest {
protected:
    std::vector<KRXFeedControlTypeRow> rows() const override { return testRows(); }
    void TearDown() override {
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        FeedScreenSizesTest::TearDown();
    }
    bool onStack(const GXController* screen) {
        for (const auto& controller : ui().stack().controllers())
            if (controller.get() == screen) return true;
        return false;
    }
    pf::Value threeRows() {
        pf::Value shape = page({row("a"), row("b"), row("c")});
        (void)merchant->assignToDictionary(shape);
        return shape;
    }
};
class KRXFeedItemCollectionWithImageHeaderTest : public KRXFeedListScrollerSplitTest {};

INSTANTIATE_TEST_SUITE_P(Sizes, KRXFeedListScrollerSplitTest, testing::Values(720, 1080), FeedScreenSizesTest::sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, KRXFeedItemCollectionWithImageHeaderTest, testing::Values(720, 1080),
                         FeedScreenSizesTest::sizeName);

TEST_P(KRXFeedListScrollerSplitTest, TheListStandsAtTheLeftInANarrowColumnBesideAWidePreview) {
    auto screen = KRXFeedListScrollerSplitViewController::initWithDictionary(threeRows());
    GXMediaMenuView* view = screen->mediaMenuView();
    struct Case {
        const char* name;
        double value, design;
    };
    const std::vector<Case> cases = {{"leading gap", view->listLeadingGap(), 35},
                                     {"list width", view->listWidth(), 386},
                                     {"header maximum width", view->headerMaxWidth(), 1152},
                                     {"preview gap", view->previewTrailingGap(), 39}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(float(c.value), float(c.design / 1280)) << c.name << ": a share of the 1280-wide design screen";
    EXPECT_EQ(view->listAlignment(), 0);
    EXPECT_TRUE(view->headerCanExpandListWidth());
    EXPECT_TRUE(screen->dimUnselectedOnFocusOut());
    // The view holds the menu view over the whole interface and a cursor above it.
    ASSERT_TRUE(screen->view());
    EXPECT_NE(screen->view(), view);
    EXPECT_EQ(view->superview(), screen->view());
}

TEST_P(KRXFeedListScrollerSplitTest, AsMoreInfoItPushesInAndUpOnTheFirstRowTakesItAway) {
    ui().pushController(pf::make<GXContentController>());
    auto plain = KRXFeedListScrollerSplitViewController::initWithDictionary(threeRows());
    EXPECT_NE(plain->transitionType(), std::string(kPFTransitionPush));
    auto screen = KRXFeedListScrollerSplitViewController::initWithDictionary(threeRows());
    screen->setMoreInfo(true);
    EXPECT_EQ(screen->transitionType(), std::string(kPFTransitionPush));
    ui().pushController(screen);
    ui().settle();
    ASSERT_TRUE(screen->_topOfListIsFocused());

    // Up from the second row moves the focus; from the first it leaves.
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_FALSE(screen->_topOfListIsFocused());
    ui().press(kGXRemoteUpButton);
    ui().settle();
    EXPECT_TRUE(onStack(screen.get()));
    EXPECT_TRUE(screen->_topOfListIsFocused());
    ui().press(kGXRemoteUpButton);
    ui().settle();
    EXPECT_FALSE(onStack(screen.get()));
}

TEST_P(KRXFeedListScrollerSplitTest, ADimmedListDimsEveryRowButTheSelectedOne) {
    auto screen = KRXFeedListScrollerSplitViewController::initWithDictionary(threeRows());
    ui().pushController(screen);
    ui().settle();
    GXListView& list = *screen->mediaMenuView()->list();
    auto dimmedRows = [&] {
        std::vector<bool> dimmed;
        for (int32_t row = 0; row < 3; ++row) {
            auto* item = dynamic_cast<GXMenuItem*>(list.visibleRowAtIndexPath(*pf::IndexPath::make(0, row)));
            dimmed.push_back(item && item->dimmed());
        }
        return dimmed;
    };
    EXPECT_FALSE(screen->isListDimmed());
    EXPECT_EQ(dimmedRows(), (std::vector<bool>{false, false, false}));
    screen->setIsListDimmed(true);
    EXPECT_EQ(dimmedRows(), (std::vector<bool>{false, true, true}));
    screen->setIsListDimmed(false);
    EXPECT_EQ(dimmedRows(), (std::vector<bool>{false, false, false}));
}

TEST_P(KRXFeedItemCollectionWithImageHeaderTest, TheListLiesInAnImageHeaderView) {
    auto screen = KRXFeedItemCollectionWithImageHeaderController::initWithDictionary(threeRows());
    auto* view = dynamic_cast<KRXItemCollectionWithImageHeaderView*>(screen->mediaMenuView());
    ASSERT_TRUE(view);
    EXPECT_EQ(screen->view(), view);
    EXPECT_TRUE(view->listHeader()) << "the header went to the image header view";
    GXListView& list = *view->list();
    EXPECT_EQ(screen->listNumberOfRowsInSection(list, 0), 3);
    ui().pushController(screen);
    ui().settle();
    EXPECT_EQ(identifierOf(list.visibleRowAtIndexPath(*pf::IndexPath::make(0, 2))), "c");
}

}  // namespace
