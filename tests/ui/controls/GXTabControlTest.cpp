/*
 * Checks a bar of tabs by giving it five sets of six separate images and reading back which set
 * and positions each tab took for its three pictures. A fixture puts the bar on screen above a
 * focusable button, so that pressing Down takes the focus away and shows how the images change.
 * Other tests use bars that are never shown, for the order of delegate calls, the measured size
 * and the built resources.
 */
#include "ui/controls/GXTabControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Each call gives a new image object, though the pixels are the same. Sets::describe() compares
// pointers, so one shared image would make the sets look alike.
pf::Ref<KRXImage> picture() {
    std::vector<uint32_t> pixels(4 * 4, 0xff808080);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(4, 4, pixels.data()), true);
}

// Five sets of six distinct images, so that a tab's triple names the set and the parts it took.
struct Sets {
    std::map<std::string, GXTabControl::ImageSet> byName;
    Sets() {
        for (const char* name : {"grey", "black", "left", "leftUnfocused", "blue"}) {
            GXTabControl::ImageSet set;
            for (int i = 0; i < 6; ++i) set.push_back(picture());
            byName[name] = set;
        }
    }
    // The keys turn up again in the expected strings: "blue" is a selected tab in focus, "grey" a
    // selected one without it, "black" a plain tab.
    void install(GXTabControl& bar) const {
        bar.setTabItemSelectedNonFocusedImages(byName.at("grey"));
        bar.setTabItemNonSelectedImages(byName.at("black"));
        bar.setTabItemNonSelectedItemToLeftIsSelectedImages(byName.at("left"));
        bar.setTabItemNonSelectedItemToLeftIsSelectedControlUnfocusedImages(byName.at("leftUnfocused"));
        bar.setTabItemSelectedInFocusImages(byName.at("blue"));
    }
    // "blue0 blue1 blue2": the set and position of each of a tab's three images.
    std::string describe(const GXTabControlItem& item) const {
        // An image found in no set adds nothing, so a wrong picture shows up as a shorter string.
        // Images 0, 1 and 5 of "left" give "left0 left1 left5".
        std::string out;
        for (const auto& image : item.tabImages())
            for (const auto& [name, set] : byName)
                for (size_t i = 0; i < set.size(); ++i)
                    if (set[i].get() == image.get())
                        out += (out.empty() ? "" : " ") + name + std::to_string(i);
        return out.empty() ? "none" : out;
    }
};

// Writes the three kinds of call into one list, so that their order can be checked. The bar names
// tabs by position: the tab labelled "A" is logged as "will 0".
class Recorder final : public pf::Object, public GXTabControlDelegate {
public:
    void tabControlWillSelectTabItem(GXTabControl& bar, GXTabControlItem& item) override {
        calls.push_back("will " + item.name());
        (void)bar;
    }
    void tabControlDidSelectTabItem(GXTabControl& bar, GXTabControlItem& item) override {
        calls.push_back("did " + item.name());
        (void)bar;
    }
    void tabControlDidChangeNumberOfTabItems(GXTabControl& bar) override {
        calls.push_back("count " + std::to_string(bar.tabItemCount()));
    }
    std::vector<std::string> calls;
};

pf::Ref<GXTabControlItem> tab(const std::string& label) {
    auto item = pf::make<GXTabControlItem>();
    item->setLabel(label);
    return item;
}

class GXTabScreen : public vtest::UIHarnessTest {
protected:
    // A bar of three tabs above a button, on screen, with the focus on the bar.
    pf::Ref<GXTabControl> showBar(size_t tabs = 3) {
        bar = pf::make<GXTabControl>();
        bar->setAcceptsFocus(true);
        sets.install(*bar);
        std::vector<pf::Ref<GXTabControlItem>> items;
        for (size_t i = 0; i < tabs; ++i) items.push_back(tab("Tab " + std::to_string(i)));
        bar->addTabItems(items);
        // y grows upwards here: the bar at 500 stands above the button at 100, which is why Down
        // leads from the one to the other.
        bar->setFrame({100, 500, 600, 40});
        below = GXControl::control();
        below->setAcceptsFocus(true);
        below->setFrame({100, 100, 600, 100});
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(bar);
        view->addSubview(below);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
        return bar;
    }
    std::vector<std::string> looks() const {
        std::vector<std::string> out;
        for (const auto& item : bar->tabItems()) out.push_back(sets.describe(*item));
        return out;
    }
    Sets sets;
    // Null until showBar() runs, and looks() dereferences it. Some tests declare a local bar that
    // hides this one; they cannot use looks().
    pf::Ref<GXTabControl> bar;
    pf::Ref<GXControl> below;
};

}  // namespace

TEST_F(GXTabScreen, AddingTabsSelectsTheFirstAndTellsTheDelegate) {
    ui();
    auto bar = pf::make<GXTabControl>();
    auto recorder = pf::make<Recorder>();
    // The delegate is passed as a weak reference, so the local variable has to keep the recorder
    // alive.
    bar->setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(recorder.get()));
    auto a = tab("A"), b = tab("B"), c = tab("C");
    bar->addTabItems({a, b, c});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"count 3", "will 0", "did 0"}));
    EXPECT_EQ(bar->selectedTabItem(), a.get());
    EXPECT_DOUBLE_EQ(a->labelControl()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(b->labelControl()->alpha(), 0.5);
    recorder->calls.clear();
    // Four calls that must do nothing: b is already in the bar, -1 and 3 lie outside 0 to 2, and a
    // is already selected.
    bar->addTabItem(b);
    bar->selectTabItemAtIndex(-1);
    bar->selectTabItemAtIndex(3);
    bar->selectTabItem(a.get());
    EXPECT_TRUE(recorder->calls.empty());

    bar->selectTabItem(c.get());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will 2", "did 2"}));
    recorder->calls.clear();
    // Losing the selected tab falls back to the first one, not to its neighbour b, and the new
    // count is told before the selection.
    bar->removeTabItem(c.get());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"count 2", "will 0", "did 0"}));
    EXPECT_EQ(bar->selectedTabItemIndex(), 0);
    bar->removeAllTabItems();
    EXPECT_EQ(bar->selectedTabItemIndex(), -1);
    EXPECT_EQ(bar->tabItemCount(), 0u);
}

TEST_F(GXTabScreen, EachTabShowsTheEndsOfItsPlaceAndState) {
    showBar();
    ASSERT_TRUE(bar->isFocused());
    bar->selectTabItemAtIndex(1);
    // A middle tab shows positions 0, 1 and 2 of its set; the first tab has 4 in place of 0 and
    // the last has 5 in place of 2. The set comes from the state, so tab 2, just right of the
    // selected tab, uses "left".
    EXPECT_EQ(looks(), (std::vector<std::string>{"black4 black1 black2", "blue0 blue1 blue2",
                                                 "left0 left1 left5"}));
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_FALSE(bar->isFocused());
    EXPECT_EQ(looks(), (std::vector<std::string>{"black4 black1 black2", "grey0 grey1 grey2",
                                                 "leftUnfocused0 leftUnfocused1 leftUnfocused5"}));
    // Moving the selection while unfocused leaves no left-selected edge behind.
    bar->selectTabItemAtIndex(0);
    EXPECT_EQ(looks(), (std::vector<std::string>{"grey4 grey1 grey2",
                                                 "leftUnfocused0 leftUnfocused1 leftUnfocused2",
                                                 "black0 black1 black5"}));
}

TEST_F(GXTabScreen, InsertingAndRemovingRecomputeTheEnds) {
    showBar();
    auto items = bar->tabItems();
    bar->removeTabItem(items[2].get());
    EXPECT_EQ(looks().back(), "left0 left1 left5");  // last now, right of the selected tab
    auto added = tab("New");
    bar->insertTabItemAtIndex(added, 0);
    EXPECT_EQ(bar->tabItems().front().get(), added.get());
    // The selection stays with the tab and not with the index: inserting in front moves its index
    // and name from 0 to 1.
    EXPECT_EQ(bar->selectedTabItem(), items[0].get());
    EXPECT_EQ(bar->selectedTabItemIndex(), 1);
    EXPECT_EQ(items[0]->name(), "1");
    EXPECT_EQ(looks()[1], "blue0 blue1 blue2");  // the old first tab is a middle one now
    EXPECT_EQ(looks()[0], "black4 black1 black2");

    auto single = pf::make<GXTabControl>();
    sets.install(*single);
    single->addTabItem(tab("Only"));
    // This bar is not on screen, hence the unfocused set. A lone tab is both first and last, but
    // takes only the last tab's change: 5 in the third place, and 0 rather than 4 in the first.
    EXPECT_EQ(sets.describe(*single->tabItems()[0]), "grey0 grey1 grey5");
}

TEST_F(GXTabScreen, LeftAndRightMoveTheSelectionWithinTheBar) {
    showBar();
    struct Step {
        int32_t action;
        int32_t value;
        bool handled;
        int32_t selected;
    };
    // The steps run on one bar, each starting from the selection the previous one left: 0, 1, 2,
    // 2, 2, 1, 1. A step that is not handled leaves the selection alone.
    const Step steps[] = {
        {kGXRemoteLeftButton, 1, false, 0},  // the first tab: the owner may take it
        {kGXRemoteRightButton, 1, true, 1},  {kGXRemoteTouchRight, 1, true, 2},
        {kGXRemoteRightButton, 1, false, 2}, {kGXRemoteLeftButton, 2, false, 2},  // held
        {kGXRemoteTouchLeft, 1, true, 1},    {kGXRemoteUpButton, 1, false, 1},
    };
    for (const auto& step : steps) {
        auto event = GXEvent::eventWithActionValue(step.action, step.value);
        EXPECT_EQ(bar->gxEventAction(*event), step.handled) << step.action << "/" << step.value;
        EXPECT_EQ(bar->selectedTabItemIndex(), step.selected) << step.action;
    }
    // Focus follows the selection.
    ui().settle();
    EXPECT_EQ(ui().focusedControl(), bar->tabItems()[1].get());
}

TEST_F(GXTabScreen, TheBarMeasuresItsWidestLabelTimesItsTabs) {
    for (int lines : {720, 1080}) {
        if (lines == 1080) useSize(1920, 1080);
        ui();
        for (bool menu : {false, true}) {
            auto bar = menu ? GXTabControl::menuTabControl() : GXTabControl::fullSizeTabControl();
            bar->addTabItems({tab("TV"), tab("Movies and more"), tab("Music")});
            double widest = 0;
            for (const auto& item : bar->tabItems())
                widest = std::max(widest, std::trunc(item->labelControl()->renderedSizeWithMaxSize({0, 0}).width));
            const double k = lines / 720.0;
            // Each cell holds the widest label, the tab's own margins (44 units) and the bar's
            // padding (44 for a full-size bar, 5 for a menu's).
            const double cell = widest + std::floor(44 * k) + std::floor(k * (menu ? 5 : 44));
            EXPECT_EQ(bar->sizeThatFits({0, 0}), pf::Size(3 * cell, std::floor(25 * k)))
                << lines << (menu ? " menu" : " full");
            pf::Size one = bar->tabItems()[1]->sizeThatFits({0, 0});
            EXPECT_EQ(one.height, std::floor(25 * k));
        }
        // Ends the first pass by hand so that the second can start at its own size. gtest calls
        // TearDown() itself after the body, which covers the 1080 pass.
        if (lines == 720) TearDown();
    }
}

TEST_F(GXTabScreen, TheShippedTabPicturesLoadFromTheBundle) {
    ui();
    // The path has to be set before the bar is built. It is changed again before the tabs are
    // read, so the images must be taken while the bar is made and filled.
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    auto bar = GXTabControl::fullSizeTabControl();
    bar->addTabItems({tab("A"), tab("B")});
    pf::Bundle::setMainBundlePath("");
    for (const auto& item : bar->tabItems()) EXPECT_EQ(item->tabImages().size(), 3u) << item->name();
}
