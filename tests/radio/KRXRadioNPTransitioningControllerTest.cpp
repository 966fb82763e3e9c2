#include "radio/screens/KRXRadioNPTransitioningController.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/PFLayer.h"
#include "radio/screens/KRXRadioNPHistoryView.h"
#include "radio/screens/KRXRadioNPTrackView.h"
#include "tests/radio/RadioNowPlayingTestSupport.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include <gtest/gtest.h>

namespace {

// A layout that answers a fixed configuration and puts the item at position × 100.
class FixedLayout final : public pf::Object, public KRXCarouselViewUIDelegate {
public:
    explicit FixedLayout(KRXCarouselViewItemsConfig c) : config(c) {}
    // Answers the same for any kind of operation, so differences between operation types in the
    // results come from the controller.
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {
        return config;
    }
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    // Moves the item at once and returns no animation, so the place a layout chose can be read
    // straight from the item's center: position 4 gives x = 400.
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(KRXCarouselView&, GXControl& item,
                                                                                 uint32_t position,
                                                                                 KRXCarouselViewUIOpContext&) override {
        item.setCenter({100.0 * position, 0});
        item.setAlpha(1);
        return nullptr;
    }
    KRXCarouselViewItemsConfig config;
};

class KRXRadioNPTransitioningControllerTest : public radiotest::NowPlayingTest {
protected:
    // Needs start() to have run, and at least one item, because the last one is played. Only the
    // history view goes on the board: it is the view to be left, and the track view gets its songs
    // while off screen.
    void build(size_t count) {
        trackView = pf::make<KRXRadioNPTrackView>();
        historyView = pf::make<KRXRadioNPHistoryView>();
        trackView->setFrame(board->bounds());
        historyView->setFrame(board->bounds());
        for (size_t i = 0; i < count; ++i) items.push_back(named("t" + std::to_string(i)));
        playItem(items.back());
        board->addSubview(historyView);
        trackView->setHistory(items, KRXRadioNPHistoryEventHistoryLoaded);
        historyView->setHistory(items, KRXRadioNPHistoryEventHistoryLoaded);
        ui().settle();
        controller = pf::make<KRXRadioNPTransitioningController>(trackView, historyView);
    }

    void TearDown() override {
        // The posters' pictures hold the radio client: they go before it.
        controller = nullptr;
        trackView = nullptr;
        historyView = nullptr;
        items.clear();
        radiotest::NowPlayingTest::TearDown();
    }

    pf::Ref<KRXRadioNPTrackView> trackView;
    pf::Ref<KRXRadioNPHistoryView> historyView;
    pf::Ref<KRXRadioNPTransitioningController> controller;
    std::vector<pf::Ref<KRXDataItem>> items;
};

TEST_F(KRXRadioNPTransitioningControllerTest, TheMorphRunsOnceOverAWideCarouselAndEndsOnTheNewView) {
    ASSERT_NO_FATAL_FAILURE(start());
    build(3);
    int completions = 0;
    // Later waits are counted from this moment: advancing by begun + 0.95 - now lands on 0.95 s
    // after the start, however much time earlier steps have used.
    double begun = ui().now();
    controller->transitionToViewHistoryItemsCompletion(*trackView, items, [&] { ++completions; });
    ASSERT_TRUE(controller->transitioningView());
    // 4800 wide and centred on the screen: -1440 + 2400 = 960. The extra width reaches 1440 beyond
    // either edge.
    EXPECT_EQ(controller->carousel()->frame(), pf::Rect(-1440, 541, 4800, 539));
    ASSERT_EQ(controller->transitioningView()->subviews().size(), 2u);
    EXPECT_EQ(controller->transitioningView()->subviews()[1]->frame(), pf::Rect(0, 329, 105, 581));
    EXPECT_EQ(controller->fromUIDelegate(), static_cast<KRXCarouselViewUIDelegate*>(historyView.get()));
    ui().advance(0.5);
    // The carousel begins with the layout of the view being left and by now has been given the
    // controller's own, which leads over to the new view.
    EXPECT_EQ(controller->carousel()->uiDelegate(), static_cast<KRXCarouselViewUIDelegate*>(controller.get()));
    EXPECT_EQ(controller->carousel()->_presentedItems().size(), 3u);
    ui().advance(begun + 0.95 - ui().now());
    // This check and the next bracket the end of the morph at one second.
    EXPECT_EQ(completions, 0);
    ui().advance(begun + 1.05 - ui().now());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(trackView->parent(), board.get());
    EXPECT_FALSE(controller->transitioningView());
    EXPECT_FALSE(controller->carousel()->dataSource());
    ui().settle();
    // Settling once more shows that no late animation calls the completion a second time.
    EXPECT_EQ(completions, 1);

    // Neither of the two views: nothing, and no completion.
    controller->transitionToViewHistoryItemsCompletion(*board, items, [&] { ++completions; });
    ui().settle();
    EXPECT_EQ(completions, 1);
}

TEST_F(KRXRadioNPTransitioningControllerTest, TheMorphLayoutKeepsWhatBothLayoutsShare) {
    ASSERT_NO_FATAL_FAILURE(start());
    build(8);
    // The old layout has 3 places before its focus and 3 after; the new one has 5 before and none
    // after. The morph keeps the smaller number on each side, 3 + 1 + 0 = 4 places, with the focus
    // on place 3.
    auto older = pf::make<FixedLayout>(KRXCarouselViewItemsConfig{7, {3, 1}, 0});
    auto newer = pf::make<FixedLayout>(KRXCarouselViewItemsConfig{6, {5, 1}, 0});
    // The carousels hold their layouts weakly, so the two local references have to live as long as
    // the test uses them.
    historyView->carousel()->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(older.get()));
    trackView->carousel()->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(newer.get()));
    controller->transitionToViewHistoryItemsCompletion(*trackView, items, [] {});
    ASSERT_TRUE(controller->transitioningView());
    auto context = pf::make<KRXCarouselViewUIOpContext>();
    for (int32_t type : {KRXCarouselViewUIOpTypeUIDelegateChanged, KRXCarouselViewUIOpTypeEvent}) {
        context->setType(type);
        KRXCarouselViewItemsConfig config = controller->carouselViewItemsConfigForContext(*controller->carousel(), *context);
        EXPECT_EQ(config.numberOfPositions, 4u);
        EXPECT_EQ(config.rangeOfFocusablePositions, (KRXCarouselViewRange{3, 1}));
        // The change of layout is what gets animated, and other operations take no time. The long
        // figure is 0.6 as a float, widened to a double.
        EXPECT_DOUBLE_EQ(config.animationDuration, type == KRXCarouselViewUIOpTypeUIDelegateChanged ? 0.6000000238418579 : 0);
    }
    context->setType(KRXCarouselViewUIOpTypeUIDelegateChanged);
    context->setItemsConfig({4, {3, 1}, 0.6});
    // One past the focus: the old layout has position 4, the new one no position 6.
    auto item = GXControl::control();
    // Morph place 4 is one past the focus. In the old layout that is 3 + 1 = 4, in the new one 5 +
    // 1 = 6, which is outside its six places 0 to 5, so the item fades out without moving.
    auto animation = controller->carouselViewSetPositionOfItemToPositionAtIndexContext(*controller->carousel(), *item, 4, *context);
    EXPECT_TRUE(animation);
    EXPECT_EQ(item->center(), pf::Point(400, 0)) << "where it was";
    EXPECT_DOUBLE_EQ(item->alpha(), 0);
    // The focus: from position 3 to position 5.
    controller->carouselViewSetPositionOfItemToPositionAtIndexContext(*controller->carousel(), *item, 3, *context);
    // Both layouts have the focus, so the item ends where the new one puts it: place 5, at x =
    // 500.
    EXPECT_EQ(item->center(), pf::Point(500, 0));
    EXPECT_DOUBLE_EQ(item->alpha(), 1);
    ui().settle();
}

TEST_F(KRXRadioNPTransitioningControllerTest, AnOlderSelectionCrossDissolvesInHalfASecond) {
    ASSERT_NO_FATAL_FAILURE(start());
    build(3);
    // The last of the three songs is playing, so index 1 is an older one. The view and its
    // carousel each keep a selection, and both are set so that they agree.
    historyView->setSelectedIndex(1);
    historyView->carousel()->setSelectedIndex(1);
    int completions = 0;
    double begun = ui().now();
    controller->transitionToViewHistoryItemsCompletion(*trackView, items, [&] { ++completions; });
    EXPECT_FALSE(controller->transitioningView());
    // The new view is on the board from the start of the dissolve, while the completion waits for
    // its end at half a second.
    EXPECT_EQ(trackView->parent(), board.get());
    ui().advance(begun + 0.45 - ui().now());
    EXPECT_EQ(completions, 0);
    ui().advance(begun + 0.55 - ui().now());
    EXPECT_EQ(completions, 1);
}

}  // namespace
