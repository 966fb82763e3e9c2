/*
 * Checks when a cycler, which shows one item of its data source at a time, moves to the next one.
 * Items supplies labelled controls, the fixture puts the cycler on a screen, and the tests send
 * focus calls, move the clock and read the label of the shown control. After focus the first
 * change comes at 2 s and later ones follow every 2.5 s, which the expected labels depend on.
 */
#include "ui/controls/GXCyclerControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/TransitionAnimation.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items are labelled controls, made once so that the test can tell which is shown.
class Items final : public pf::Object, public GXCyclerDataSource {
public:
    explicit Items(std::vector<std::string> labels) { setLabels(std::move(labels)); }
    // Replaces the controls without telling the cycler; a test that changes the data has to post
    // the notification itself.
    void setLabels(std::vector<std::string> labels) {
        controls.clear();
        for (auto& label : labels) {
            auto control = GXControl::control();
            control->setAccessibilityLabel(label);
            controls.push_back(control);
        }
    }
    int32_t numberOfItemsInCycler(GXCyclerControl&) override { return int32_t(controls.size()); }
    // Hands out the same control each time for an index. An index past the end throws, so a cycler
    // that kept an old index after the data shrank would not go unnoticed.
    pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl&, int32_t index) override {
        return controls.at(size_t(index));
    }
    std::vector<pf::Ref<GXControl>> controls;
};

// Gives the same refusal for every index, so the cycler never gets leave to move on.
class Freezer final : public pf::Object, public GXCyclerDelegate {
public:
    std::optional<int32_t> cyclerWillCycleToItemAtIndex(GXCyclerControl&, int32_t) override {
        return kGXCyclerNotFound;
    }
};

class GXCyclerTest : public vtest::UIHarnessTest {
protected:
    // The data source is set before the cycler goes on screen, and the run until idle lets the
    // first item appear before a test looks at it. Callers keep the items in a local variable
    // while the cycler is in use.
    pf::Ref<GXCyclerControl> show(pf::Ref<Items> items) {
        ui();
        auto cycler = pf::make<GXCyclerControl>();
        cycler->setDataSource(items);
        cycler->setFrame({0, 0, 200, 100});
        auto view = GXControl::control();
        view->setFrame({0, 0, 1280, 720});
        view->addSubview(cycler);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().runUntilIdle();
        return cycler;
    }
    std::string shown(const GXCyclerControl& cycler) {
        return cycler.shownControl() ? cycler.shownControl()->accessibilityLabel() : "<none>";
    }
};

}  // namespace

TEST_F(GXCyclerTest, FocusCyclesOnTheTimersAndUnfocusReturnsToTheStart) {
    for (bool returns : {true, false}) {
        auto items = pf::make<Items>(std::vector<std::string>{"0", "1", "2"});
        auto cycler = show(items);
        cycler->setReturnsToStart(returns);
        EXPECT_EQ(shown(*cycler), "0");
        cycler->controlWasFocused();
        ui().advance(1.99);
        EXPECT_EQ(shown(*cycler), "0");
        ui().advance(0.02);  // 2.0 s
        EXPECT_EQ(shown(*cycler), "1");
        ui().advance(2.5);  // 4.5 s
        EXPECT_EQ(shown(*cycler), "2");
        ui().advance(2.5);  // 7.0 s
        EXPECT_EQ(shown(*cycler), "0");
        ui().advance(2.5);
        EXPECT_EQ(shown(*cycler), "1");
        // Focus is lost while item 1 is shown. With returnsToStart the cycler goes back to 0 at
        // once, otherwise it stays at 1. The 5 s after that are longer than either interval, so a
        // timer still running would show up as a changed label.
        cycler->controlWasUnfocused();
        EXPECT_EQ(shown(*cycler), returns ? "0" : "1");
        ui().advance(5);
        EXPECT_EQ(shown(*cycler), returns ? "0" : "1");
        // Takes this cycler out of its view before the next pass builds another one.
        cycler->removeFromSuperview();
    }
}

TEST_F(GXCyclerTest, DelegateAnsweringNotFoundFreezesTheItem) {
    auto items = pf::make<Items>(std::vector<std::string>{"0", "1", "2"});
    auto cycler = show(items);
    auto freezer = pf::make<Freezer>();
    cycler->setDelegate(freezer);
    cycler->controlWasFocused();
    ui().advance(7.1);
    EXPECT_EQ(shown(*cycler), "0");
}

TEST_F(GXCyclerTest, NewDataShowsOnlyAfterTheStartInterval) {
    auto items = pf::make<Items>(std::vector<std::string>{"0", "1", "2"});
    auto cycler = show(items);
    cycler->controlWasFocused();
    ui().advance(2.01);
    ASSERT_EQ(shown(*cycler), "1");
    // The control labelled 1 leaves the data source here yet has to stay on screen, so the cycler
    // can't count on the data source to keep it alive. The notification starts a new wait of 2 s:
    // nothing changes at 1.99 s, and the new data is up at 2.01 s.
    items->setLabels({"a", "b"});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXProviderDataSetChangedNotification, items.get());
    EXPECT_EQ(shown(*cycler), "1");
    ui().advance(1.99);
    EXPECT_EQ(shown(*cycler), "1");
    // The next index (2) is past the new count, so the cycle starts over at the first item.
    ui().advance(0.02);
    EXPECT_EQ(shown(*cycler), "a");
}

TEST_F(GXCyclerTest, FadeLengthFollowsFocusAndLabelsJoinTheItems) {
    // The empty label in the middle is skipped when the labels are joined, so there is no doubled
    // comma.
    auto items = pf::make<Items>(std::vector<std::string>{"A", "", "B"});
    auto cycler = show(items);
    auto fade = pf::dynamicCast<pf::TransitionAnimation>(cycler->preferredActionForKey("sublayers"));
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), cycler->isFocused() ? 1.0 : 0.5);
    EXPECT_EQ(cycler->accessibilityLabel(), "A, B");
    EXPECT_EQ(pf::make<GXCyclerControl>()->accessibilityLabel(), "");
}
