/*
 * Checks how GXMenuController places its list, header and texts, and how it handles selection,
 * saved selections, model updates and the loads of its rows. The Menu class below is both the
 * controller and the data source of its own list, so a test changes its public fields and reads
 * back what the controller asked of it. Layout tests set a frame and lay out directly, with no
 * stack. Tests of selection and loading push the menu, because the default row, the list's stack
 * path and key presses need it on screen.
 */
#include "ui/controllers/GXMenuController.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXDisplayInfoLoader.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// What a row was told to load and to stop loading beside its thumbnail.
class CountingLoader final : public pf::Object, public GXDisplayInfoLoader {
public:
    // Both counters only grow; a test that wants the effect of one action sets them back to 0
    // first.
    int loads = 0;
    int cancels = 0;
    void loadDisplayInfo() override { ++loads; }
    void cancelLoadDisplayInfo() override { ++cancels; }
    pf::Ref<KRXImage> defaultImage() override { return nullptr; }

private:
    ~CountingLoader() override = default;
};

// A menu that is its own list's source, with rows named "Row N".
class Menu final : public GXMenuController, public GXMenuListItemProvider {
public:
    // The list gets a weak reference to the menu that holds it. An owning one would close a cycle,
    // and neither would be released.
    Menu() { list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this)); }
    int64_t rows = 3;
    int64_t firstRow = 0;
    bool volatileModel = false;
    // Starts as an empty array, which for a volatile menu means that it is no longer valid.
    pf::Value model = pf::Value::array();
    std::vector<int64_t> selected;
    // One entry for each call of itemSelected, holding the number of sounds played by then; it
    // stays empty unless soundCount is set.
    std::vector<size_t> soundsBeforeSelection;
    int refreshes = 0;
    std::function<size_t()> soundCount;
    // With a height, each row gets a loader, kept here by row.
    float rowHeight = 0;
    std::map<int64_t, pf::Ref<CountingLoader>> loaders;

    int64_t itemCount() override { return rows; }
    pf::Ref<GXControl> itemForRow(int64_t row) override {
        auto item = GXMenuItem::control();
        item->setText("Row " + std::to_string(row));
        if (rowHeight > 0) {
            item->setForcedHeight(rowHeight);
            // The lookup creates an empty entry for a new row, which is then filled. When the list
            // asks for the row again, the new item gets the same loader, so the counts belong to
            // the row and outlive its item.
            auto& loader = loaders[row];
            if (!loader) loader = pf::make<CountingLoader>();
            item->setDisplayInfoLoader(pf::IRef<GXDisplayInfoLoader>(loader));
        }
        return item;
    }
    void itemSelected(int64_t index) override {
        selected.push_back(index);
        if (soundCount) soundsBeforeSelection.push_back(soundCount());
    }
    // A row of 0 or more is selected when the menu is pushed; a negative one leaves the list's
    // selection as it is.
    int64_t defaultIndex() const override { return firstRow; }
    bool isVolatile() override { return volatileModel; }
    pf::Value loadModelData() override { return model; }
    void refreshControllerForModelUpdate() override { ++refreshes; }

private:
    ~Menu() override = default;
};

class GXMenuControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    // Lays the menu out outside of any stack, so nothing that depends on activation has happened
    // to it.
    pf::Ref<Menu> laidOut(double width = 1280, double height = 720) {
        auto menu = pf::make<Menu>();
        menu->setFrame({0, 0, width, height});
        menu->layoutSubcontrols();
        return menu;
    }
};

TEST_F(GXMenuControllerTest, TheListSitsRightOrWhereItsWidthFactorPutsIt) {
    auto menu = laidOut();
    EXPECT_EQ(menu->list()->frame(), (pf::Rect{655, 22, 587, 612}));
    // The header is 1.1 times as wide as the list: 587 * 1.1 = 645.7, rounded up to 646. It shares
    // the list's centre at 948.5, and 948.5 - 323 = 625.5 drops to 625.
    EXPECT_DOUBLE_EQ(menu->header()->frame().size.width, 646);
    EXPECT_DOUBLE_EQ(menu->header()->frame().origin.x, 625);

    struct Case {
        float factor;
        float stored;
        double x, width;
    };
    // The theme keeps factors within 0.344 to 0.65; a factor centres the list on x = 920.
    const Case cases[] = {{0.5f, 0.5f, 600, 640}, {0.2f, 0.344f, 699, 441}, {0.9f, 0.65f, 504, 832}, {0, 0, 655, 587}};
    // The cases run on one menu in this order. 0.2 is raised to 0.344, and 1280 * 0.344 = 440.32
    // rounds up to 441; 0.9 is lowered to 0.65, which gives 832 and x = 920 - 416 = 504. The last
    // case shows that 0 is not raised to the minimum: it turns the factor off and brings back the
    // fixed place.
    for (const Case& c : cases) {
        menu->setMenuWidthFactor(c.factor);
        menu->layoutSubcontrols();
        EXPECT_FLOAT_EQ(menu->menuWidthFactor(), c.stored) << c.factor;
        EXPECT_EQ(menu->list()->frame().origin.x, c.x) << c.factor;
        EXPECT_EQ(menu->list()->frame().size.width, c.width) << c.factor;
    }
}

class GXMenuControllerLargeTest : public GXMenuControllerTest {
protected:
    void SetUp() override {
        // The size is set first because the base SetUp calls ui(), which then works with this
        // screen.
        useSize(1920, 1080);
        GXMenuControllerTest::SetUp();
    }
};

TEST_F(GXMenuControllerLargeTest, TheFixedPlaceScalesWithTheScreen) {
    auto menu = laidOut(1920, 1080);
    // The fixed place is given for 1280 by 720 and grows by 1.5 here: 655 becomes 982.5 and 587
    // becomes 880.5, both rounded up.
    EXPECT_EQ(menu->list()->frame().origin.x, 983);
    EXPECT_EQ(menu->list()->frame().size.width, 881);
}

TEST_F(GXMenuControllerTest, TheHeaderWidthStaysWithinHalfAndTwiceTheList) {
    auto menu = laidOut();
    // Pairs of the factor set and the factor kept: 3 is cut to 2, 0.1 raised to 0.5, and 1.5 lies
    // within the range and stays.
    const std::pair<float, float> cases[] = {{3, 2}, {0.1f, 0.5f}, {1.5f, 1.5f}};
    for (auto [factor, stored] : cases) {
        menu->setHeaderWidthFactor(factor);
        EXPECT_FLOAT_EQ(menu->headerWidthFactor(), stored) << factor;
    }
    menu->setHeaderWidthFactor(0.5f);
    menu->layoutSubcontrols();
    // 587 * 0.5 = 293.5, so the header is 294 wide.
    EXPECT_EQ(menu->header()->frame().size.width, std::ceil(587 * 0.5));
    EXPECT_EQ(menu->controlToDim(), menu->list());
    menu->setUseCenteredLayout(true);
    // Switching the layout replaces the header factor: centring sets 2, and leaving it sets the
    // standard 1.1, not the 0.5 chosen before. A caller that wants its own factor has to set it
    // after the switch.
    EXPECT_FLOAT_EQ(menu->headerWidthFactor(), 2);
    menu->layoutSubcontrols();
    EXPECT_EQ(menu->controlToDim(), menu->header());
    menu->setUseCenteredLayout(false);
    EXPECT_FLOAT_EQ(menu->headerWidthFactor(), 1.1f);
}

TEST_F(GXMenuControllerTest, CentredTextsShortenTheListFromTheTop) {
    auto menu = laidOut();
    menu->setUseCenteredLayout(true);
    menu->layoutSubcontrols();
    // Centred on the screen, the list starts at (1280 - 587) / 2 = 346.5, rounded up to 347.
    EXPECT_EQ(menu->list()->frame(), (pf::Rect{std::ceil((1280 - 587) / 2.0), 22, 587, 612}));
    // Twice the list's width would be 1174; the centred header is 1152 instead, nine tenths of the
    // screen.
    EXPECT_DOUBLE_EQ(menu->header()->frame().size.width, 1152);

    menu->setPrimaryInfoText("Pick one");
    menu->setSecondaryInfoText("Or go back");
    menu->setLabel("Label");
    ASSERT_NE(menu->primaryInfoTextControl(), nullptr);
    EXPECT_EQ(menu->primaryInfoTextControl()->attributedString()->attributesAtIndex(0),
              GXThemeInfo::sharedTheme()->promptCenteredTextAttributes());
    menu->layoutSubcontrols();
    const double primary = menu->primaryInfoTextControl()->frame().size.height;
    const double secondary = menu->secondaryInfoTextControl()->frame().size.height;
    // The list gives up the height of both texts plus gaps of 0.154 of the screen height, 110.88
    // points at 720. Its y stays at 22 because y grows upwards: the bottom edge keeps its place
    // and the top edge comes down.
    EXPECT_NEAR(menu->list()->frame().size.height, 612 - primary - secondary - 720 * (0.02 + 0.023 + 0.111), 1e-6);
    EXPECT_EQ(menu->list()->frame().origin.y, 22);
    // The label's right edge on the first quarter of the width.
    const pf::Rect label = menu->labelControl()->frame();
    EXPECT_NEAR(label.origin.x + label.size.width, 320, 0.5);
    // The parts are joined in the order primary, secondary, label.
    EXPECT_EQ(menu->accessibilitySecondaryLabel(), "Pick one, Or go back, Label");

    // A width factor also sizes the centred list.
    menu->setMenuWidthFactor(0.5f);
    menu->layoutSubcontrols();
    // 1280 * 0.5 = 640, and (1280 - 640) / 2 = 320: in this layout the list is centred on the
    // screen, not on x = 920.
    EXPECT_EQ(menu->list()->frame().origin.x, 320);
    EXPECT_EQ(menu->list()->frame().size.width, 640);

    menu->setPrimaryInfoText(std::nullopt);
    menu->setSecondaryInfoText(std::nullopt);
    menu->setLabel(std::nullopt);
    EXPECT_EQ(menu->primaryInfoTextControl(), nullptr);
    EXPECT_EQ(menu->labelControl(), nullptr);
}

TEST_F(GXMenuControllerTest, ChoosingARowPlaysTheSoundFirst) {
    auto menu = pf::make<Menu>();
    ui().pushController(menu);
    ui().settle();
    // Drops what the push recorded, so the sounds counted below come from the Select press alone.
    ui().clearRecords();
    // Called from within itemSelected. Running the loop first lets a sound that is already queued
    // reach the record before it is counted.
    menu->soundCount = [&] {
        ui().runUntilIdle();
        return ui().soundsPlayed().size();
    };
    menu->setSelectedItem(2);
    EXPECT_EQ(menu->selectedItem(), 2);
    ui().press(kGXRemoteSelectButton);
    EXPECT_THAT(menu->selected, ElementsAre(2));
    EXPECT_THAT(menu->soundsBeforeSelection, ElementsAre(1));
    // Here the 1 is the recorded sound itself, whereas above it is the number of sounds played
    // before the selection.
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(1));
}

TEST_F(GXMenuControllerTest, APushedMenuSelectsItsDefaultRowAndKeysItsSavedSelection) {
    auto menu = pf::make<Menu>();
    // Set before the push, since that is when the default row is applied.
    menu->firstRow = 2;
    menu->setListTitle("Movies");
    EXPECT_EQ(menu->identifier(), GXClassName(*menu) + "Movies");
    ui().pushController(menu);
    ui().settle();
    EXPECT_EQ(menu->selectedItem(), 2);
    // On a stack the list is named by the menu's path there, and saved selections are stored under
    // that name.
    EXPECT_EQ(menu->list()->identifier(), ui().stack().stackPathForController(*menu).value_or("none"));
    // A context menu starts from the selected row but is positioned against the whole list.
    EXPECT_EQ(menu->controlForContextMenuStart(), menu->list()->rowAtIndex(2));
    EXPECT_EQ(menu->controlForContextMenuPositioning(), menu->list());
    EXPECT_EQ(menu->accessibilityLabel(), menu->header()->accessibilityLabel());

    // A negative default keeps the list's own selection.
    auto keeps = pf::make<Menu>();
    keeps->firstRow = -1;
    // Row 1 differs from both the default 0 and the -1, so finding it selected later proves that
    // the push left it alone.
    keeps->setSelectedItem(1);
    ui().pushController(keeps);
    ui().settle();
    EXPECT_EQ(keeps->selectedItem(), 1);
}

TEST_F(GXMenuControllerTest, ASavedSelectionIsForgottenAtOnceOnAStackElseAtTheNextActivation) {
    // The key is read from the list at each call, so the lookup follows whatever identifier the
    // list has at that moment.
    auto saved = [](const GXMenuController& menu) {
        return !GXMenuSavedState::selectionInfoForOwnerKey(menu.list()->identifier()).isNull();
    };
    auto menu = pf::make<Menu>();
    menu->list()->setIdentifier("Movies");
    GXMenuSavedState::saveSelection("Row 1", 1, "Movies");
    menu->clearSavedSelection();
    EXPECT_TRUE(saved(*menu));  // not on a stack: kept until the menu comes up
    ui().pushController(menu);
    ui().settle();
    EXPECT_FALSE(saved(*menu));

    // Now that the menu is on a stack, the same call forgets the entry at once, with no new
    // activation in between.
    GXMenuSavedState::saveSelection("Row 2", 2, menu->list()->identifier());
    menu->clearSavedSelection();
    EXPECT_FALSE(saved(*menu));
}

TEST_F(GXMenuControllerTest, TheModelDecidesWhetherTheMenuStays) {
    auto menu = laidOut();
    // Without a selected object: whether the list has rows.
    EXPECT_TRUE(menu->isCurrentSelectionValidForModelData(pf::Value::array()));
    // No reload follows, so the answer below reflects the source's present row count, not the rows
    // laid out earlier.
    menu->rows = 0;
    EXPECT_FALSE(menu->isCurrentSelectionValidForModelData(pf::Value::array()));

    // A selected object that left the model is forgotten.
    menu->setSelectedObject("b");
    // With a selected object the model decides and the row count does not: there are still 0 rows,
    // yet "b" is in the model and so the menu is valid.
    EXPECT_TRUE(menu->isCurrentSelectionValidForModelData(pf::Value::array({"a", "b"})));
    EXPECT_FALSE(menu->isCurrentSelectionValidForModelData(pf::Value::array({"a"})));
    EXPECT_TRUE(menu->selectedObject().isNull());

    struct Case {
        const char* name;
        bool isVolatile;
        int64_t rows;
        pf::Value model;
        bool valid;
        int refreshes;
    };
    const Case cases[] = {
        {"lasting, rows", false, 3, pf::Value::array(), true, 0},
        {"lasting, no rows", false, 0, pf::Value::array(), false, 0},
        {"volatile, empty model", true, 0, pf::Value::array(), false, 0},
        {"volatile, a model", true, 0, pf::Value::array({"a"}), true, 1},
    };
    for (const Case& c : cases) {
        // A new menu for each case, so that refreshes starts at 0.
        auto m = laidOut();
        m->volatileModel = c.isVolatile;
        m->rows = c.rows;
        m->model = c.model;
        // Makes the list take over the changed row count before validity is asked.
        m->list()->reload();
        // A lasting menu is judged by its rows. A volatile one is judged by the model it loads:
        // the last case has no rows but a model of one entry, so it stays and is refreshed once.
        // No other case refreshes.
        EXPECT_EQ(m->isValidAfterDataUpdate(), c.valid) << c.name;
        EXPECT_EQ(m->refreshes, c.refreshes) << c.name;
    }
}

// The menu's rows are what its load monitor talks to: a scroll stops their loads, and once the
// selection settles only the ten rows around it load again.
TEST_F(GXMenuControllerTest, AScrollStopsTheRowsLoadsAndOnlyTheRowsAroundTheSelectionLoadAgain) {
    auto menu = pf::make<Menu>();
    menu->rows = 40;
    // Low rows put more than ten on screen, and 40 of them are too many to fit, so the list can
    // scroll.
    menu->rowHeight = 24;
    ui().pushController(menu);
    ui().settle();
    GXIndexRange shown;
    menu->list()->visibleRowsAndRange(&shown);
    ASSERT_EQ(shown.location, 0u);
    ASSERT_GT(shown.length, 10u) << "more rows on screen than the ten that load";
    // Takes the counter to read as a member pointer and uses the current value of shown, so it
    // follows later changes of that range. Every row in the range must have been made already,
    // because the map would answer with a null loader for a missing one.
    auto counts = [&](int CountingLoader::*field) {
        std::vector<int> each;
        for (size_t row = 0; row < shown.length; ++row) each.push_back(menu->loaders[int64_t(row)].get()->*field);
        return each;
    };
    // Discards the loads and cancels of the first appearance.
    for (auto& [row, loader] : menu->loaders) loader->loads = loader->cancels = 0;

    // Down: the scroll starts and every row on screen stops, once; the next step, with nothing
    // loading any more, tells nobody.
    ui().press(kGXRemoteDownButton);
    EXPECT_EQ(counts(&CountingLoader::cancels), std::vector<int>(shown.length, 1));
    ui().press(kGXRemoteDownButton);
    EXPECT_EQ(counts(&CountingLoader::cancels), std::vector<int>(shown.length, 1));
    EXPECT_EQ(counts(&CountingLoader::loads), std::vector<int>(shown.length, 0));

    // Settled on row 2: rows 0 to 9 load, the rest of the screen does not.
    size_t settled = ui().notificationCount(ListControlSelectionFinalizedNotification);
    ui().settle();
    // Compared with the count from before settle(), which may already have brought the
    // notification; the loop then does nothing. Otherwise it waits up to one simulated second.
    for (int step = 0; step < 100 && ui().notificationCount(ListControlSelectionFinalizedNotification) == settled; ++step)
        ui().advance(0.01);
    ASSERT_EQ(ui().notificationCount(ListControlSelectionFinalizedNotification), settled + 1);
    ASSERT_EQ(menu->selectedItem(), 2);
    menu->list()->visibleRowsAndRange(&shown);
    ASSERT_EQ(shown.location, 0u);
    std::vector<int> expected(shown.length, 0);
    // Ten rows centred on row 2 would start above the first row, so the group is shifted to begin
    // at row 0 and still has ten rows.
    std::fill(expected.begin(), expected.begin() + 10, 1);
    EXPECT_EQ(counts(&CountingLoader::loads), expected);
}

}  // namespace
