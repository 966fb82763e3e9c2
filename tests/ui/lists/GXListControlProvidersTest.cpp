/*
 * Exercises a GXListControl placed on its own screen, fed either by providers or by a row data
 * source, and checks what the user and observers would notice. Most tests build the list with
 * showList, move it by calling its event handler or by changing the data, advance the harness
 * clock, and then compare selection, focus, notifications and sounds. Two numberings run through
 * the code: data indexes count selectable rows, while scroll indexes also count the divider rows
 * between them. Timing matters throughout, because glides, hold delays and accelerating repeats
 * progress as the harness clock is advanced.
 */
#include "ui/lists/GXListControl.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXDividerProvider.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXListControlMonitor.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuListItemProvider.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace vtest;
using testing::ElementsAre;

namespace {

class ListFixture : public UIHarnessTest {
protected:
    void SetUp() override { ui(); }

    // A list of 500 x 400 on a screen of its own, focused and still.
    pf::Ref<GXListControl> showList(std::vector<pf::IRef<GXProvider>> providers, bool dividers = false,
                                    const std::string& identifier = "") {
        // Identifier and divider setting go in before the providers, so the list already has both
        // when its data arrives. Pushing the controller and settling come last, so a test starts
        // with a list that is on screen and no longer moving.
        auto list = GXListControl::listControl();
        list->setFrame({100, 100, 500, 400});
        if (!identifier.empty()) list->setIdentifier(identifier);
        list->setShowsDividers(dividers);
        list->setProviders(std::move(providers));
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(list);
        screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
        return list;
    }
    pf::Ref<TestProvider> rows(int count, const std::string& prefix, float height = 40) {
        return TestProvider::counting(count, prefix, pf::make<FixedHeightFactory>(height));
    }
    // Hands the event straight to the given control instead of going through the focused one, and
    // returns whether that control handled it. The event is stamped with the current time, and the
    // originator can be changed to imitate a network remote.
    static bool send(GXControl& control, int32_t action, int32_t value = kGXEventValueButtonDown,
                     uint32_t originator = kGXEventOriginatorRemote) {
        return control.gxEventAction(
            *GXEvent::eventWithActionValueAtTimeOriginator(action, value, GXCurrentTimeInSeconds(), originator));
    }
    // Gives an empty string when nothing has the focus, so comparisons with a row name simply fail
    // instead of dereferencing null.
    std::string focusedName() {
        GXControl* focused = ui().focusedControl();
        return focused ? focused->name() : "";
    }

    // Holds the controller pushed last; a second showList in the same test replaces it.
    pf::Ref<GXViewController> screen;
};

using GXListControlDividersTest = ListFixture;
using GXListControlSavedSelectionTest = ListFixture;
using GXListControlSettlingTest = ListFixture;
using GXListControlHeldKeysTest = ListFixture;

// A menu screen's rows, "row N" each.
class FiveRows final : public pf::Object, public GXMenuListItemProvider {
public:
    int64_t itemCount() override { return 5; }
    std::optional<std::string> titleForRow(int64_t row) override { return "row " + std::to_string(row); }
    // The control's name equals the row's title, so a test can compare either with the same "row
    // N" text.
    pf::Ref<GXControl> itemForRow(int64_t row) override {
        auto item = GXControl::control();
        item->setAcceptsFocus(true);
        item->setName("row " + std::to_string(row));
        return item;
    }
};

// A row that counts how often it was told to load its artwork.
class LoadingRow final : public GXControl, public GXListRowDisplayInfoLoading {
public:
    // Goes up on each load request and is not lowered by a cancel, so a value above zero means the
    // row was asked to load at some point.
    int loads = 0;
    void loadDisplayInfo() override { ++loads; }
    void cancelLoadDisplayInfo() override {}

private:
    // The private destructor rules out instances on the stack; rows are made with pf::make and
    // held through references.
    ~LoadingRow() override = default;
};

// Builds a focusable LoadingRow named after its datum. At 20 points a row, the 400 point list
// shows about twenty rows, enough to hold the whole ten-row loading window.
class LoadingRows final : public pf::Object, public GXControlFactory, public GXControlHeightFactory {
public:
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl*, GXControl*) override {
        auto row = pf::make<LoadingRow>();
        row->setAcceptsFocus(true);
        row->setName(datum.stringValue());
        return row;
    }
    float heightForControlForData(const pf::Value&, GXControl*) override { return 20; }
};

std::vector<std::string> rowNames(const std::vector<pf::Ref<pf::Object>>& rows) {
    std::vector<std::string> names;
    // The cast is unchecked, so each object passed in must really be a GXControl.
    for (const auto& row : rows) names.push_back(static_cast<GXControl*>(row.get())->name());
    return names;
}

}  // namespace

// Dividers between providers.

TEST_F(GXListControlDividersTest, DividerRowsShiftTheScrollIndexesAndAreNeverSelected) {
    // The grid's rows are a0, a1, divider, b0, b1, b2: six scroll indexes for five data indexes.
    auto a = rows(2, "a"), b = rows(3, "b");
    auto list = showList({asProvider(a), asProvider(b)}, true);
    GXGridControl* grid = list->gridControl();
    EXPECT_EQ(grid->dataCount(), 6);
    EXPECT_EQ(list->dataCount(), 5);
    // Data before the divider keep their index and data after it move up by one, so b0 is data 2
    // but scroll 3, and b2 is data 4 but scroll 5.
    struct Case { int32_t data; int32_t scroll; } cases[] = {{0, 0}, {1, 1}, {2, 3}, {4, 5}};
    for (const auto& test : cases) {
        EXPECT_EQ(list->scrollIndexForDataIndex(test.data), test.scroll) << test.data;
        EXPECT_EQ(list->dataIndexForScrollIndex(test.scroll), test.data) << test.scroll;
    }
    // Scroll index 2 is the divider, which has to refuse the focus for the Down press below to
    // pass over it.
    EXPECT_FALSE(grid->controlAcceptsFocusAtIndex(2));

    // From a1 one press crosses the divider: the scroll index jumps from 1 to 3 while the data
    // index goes from 1 to 2.
    list->setSelection(1);
    EXPECT_TRUE(send(*list, kGXRemoteDownButton));
    EXPECT_EQ(list->scrollSelection(), 3);
    EXPECT_EQ(list->selection(), 2);
    // Ends the hold; without the release the list would go on repeating while the harness settles.
    send(*list, kGXRemoteDownButton, kGXEventValueButtonUp);

    // A control named directly (by the screen reader) selects its data index, not its row.
    ui().settle();
    // Scroll index 4 is b1, data index 3. The reference keeps the control alive while the focus
    // moves to it.
    pf::Ref<GXControl> named(grid->visibleControlAtIndex(4));
    ASSERT_TRUE(named);
    EXPECT_TRUE(grid->focusDirectlyOnControl(named.get()));
    EXPECT_EQ(list->selection(), 3);
    EXPECT_EQ(list->scrollSelection(), 4);

    // The extra divider above a0 pushes each row down by one, so b2 goes from scroll index 5 to 6
    // and the grid holds seven rows.
    list->setFirstDividerVisible(true);
    EXPECT_EQ(grid->dataCount(), 7);
    EXPECT_EQ(list->scrollIndexForDataIndex(4), 6);
}

TEST_F(GXListControlDividersTest, NamingAProviderLabelsItsDividerAndEmptyProvidersShowNone) {
    // The leading empty provider adds neither rows nor a divider, and a counts as the first one: 2
    // rows, 1 divider and 3 rows make 6.
    auto empty = rows(0, "e"), a = rows(2, "a"), b = rows(3, "b");
    auto list = showList({asProvider(empty), asProvider(a), asProvider(b)}, true);
    // The name is given after the providers are installed, so it has to reach a divider that the
    // list may already be showing.
    list->setNameForProvider("B", b.get());
    GXGridControl* grid = list->gridControl();
    EXPECT_EQ(grid->dataCount(), 6);  // the first non-empty provider shows no divider
    // Index 2 follows a0 and a1. The group's datum there is the divider control itself, which is
    // why its label can be read from it.
    auto divider = grid->group()->dataForGroupIndex(2).objectValueAs<GXHorizontalDividerControl>();
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->label(), "B");
}

TEST_F(GXListControlDividersTest, AChangeWhileTheScreenIsInactiveIsAppliedOnActivation) {
    auto a = rows(2, "a");
    auto list = showList({asProvider(a)});
    list->setSelection(1);
    list->controlWasDeactivated();
    // Counted after the deactivation, so a notification sent by leaving the screen is not mistaken
    // for one caused by the data change.
    size_t before = ui().notificationCount(ListControlSelectionChangedNotification);
    a->data.clear();
    a->postChanged();
    // The grid takes the new data at once even while inactive; what waits for activation is the
    // selection announcement.
    EXPECT_EQ(list->gridControl()->dataCount(), 0);
    EXPECT_EQ(ui().notificationCount(ListControlSelectionChangedNotification), before);
    list->controlWasActivated();
    EXPECT_GT(ui().notificationCount(ListControlSelectionChangedNotification), before);
    // With no rows left the selection falls back to 0 instead of staying at 1.
    EXPECT_EQ(list->selection(), 0);
}

TEST_F(GXListControlDividersTest, AReloadThatRemovesTheSelectedDatumKeepsTheIndexOrTakesTheLastRow) {
    auto a = rows(6, "a");
    auto list = showList({asProvider(a)});
    list->setSelection(4);
    // Removing a4 leaves a0, a1, a2, a3, a5, so index 4 is still valid and now stands for a5.
    a->data.erase(a->data.begin() + 4);
    a->postChanged();
    EXPECT_EQ(list->selection(), 4);
    // Two data remain, index 4 is out of range, and the selection is pulled back to the last one,
    // index 1.
    a->data.resize(2);
    a->postChanged();
    EXPECT_EQ(list->selection(), 1);
}

TEST_F(GXListControlDividersTest, ANewControlOnAMediatorRebuildsOnlyItsRow) {
    std::vector<pf::Ref<GXControlMediator>> mediators;
    for (const char* name : {"zero", "one", "two"}) {
        auto control = GXControl::control();
        control->setName(name);
        control->setAcceptsFocus(true);
        control->setFrame({0, 0, 100, 40});
        mediators.push_back(GXControlMediator::mediatorWithControlIdentifier(control, std::string(name)));
    }
    auto provider = GXMediatorProvider::providerWithMediators(mediators);
    auto list = showList({asProvider(provider)});
    // These pointers are kept for identity: equal pointers after the change prove that the
    // neighbouring rows were not built again.
    GXControl* zero = list->rowAtIndex(0);
    GXControl* two = list->rowAtIndex(2);
    auto fresh = GXControl::control();
    fresh->setName("new one");
    fresh->setFrame({0, 0, 100, 40});
    // Nothing tells the list to reload; replacing the mediator's control has to be enough for row
    // 1 to change.
    mediators[1]->setControl(fresh);
    EXPECT_EQ(list->rowAtIndex(1), fresh.get());
    EXPECT_EQ(list->rowAtIndex(0), zero);
    EXPECT_EQ(list->rowAtIndex(2), two);
}

TEST_F(GXListControlDividersTest, TheRowsInViewAreTheDataRowsInDataIndexes) {
    auto factory = pf::make<LoadingRows>();
    auto a = TestProvider::counting(2, "a", factory), b = TestProvider::counting(3, "b", factory);
    auto list = showList({asProvider(a), asProvider(b)}, true);
    // All six grid rows, divider included, must be in view, or the data range expected below would
    // be cut short.
    ASSERT_EQ(list->gridControl()->visibleRange(), (GXIndexRange{0, 6}));
    GXIndexRange range;
    // The range comes back as location and length in data indexes: six grid rows less one divider
    // give {0, 5}.
    auto rows = list->visibleRowsAndRange(&range);
    EXPECT_EQ(range, (GXIndexRange{0, 5}));
    EXPECT_THAT(rowNames(rows), ElementsAre("a0", "a1", "b0", "b1", "b2"));

    // A data source's divider rows are left out the same way.
    auto source = pf::make<FiveRows>();
    // The list is handed a weak reference, so the local variable has to keep the source alive for
    // the rest of the test.
    list->setDatasource(pf::IWeak<GXMenuListItemProvider>(source.get()));
    // Divider positions are data indexes. With dividers at 0 and 3 the grid shows top, row 0, row
    // 1, row 2, three, row 3, row 4, yet the data range is still {0, 5}.
    list->addDividerAtIndexWithLabel(0, "top");
    list->addDividerAtIndexWithLabel(3, "three");
    list->layoutSubcontrols();
    rows = list->visibleRowsAndRange(&range);
    EXPECT_EQ(range, (GXIndexRange{0, 5}));
    EXPECT_THAT(rowNames(rows), ElementsAre("row 0", "row 1", "row 2", "row 3", "row 4"));
}

TEST_F(GXListControlSettlingTest, TheRowsInViewFollowAMoveNotYetLaidOut) {
    auto list = showList({asProvider(TestProvider::counting(100, "d", pf::make<LoadingRows>()))});
    // Row 60 lies far outside the first screenful of about twenty rows, and nothing settles before
    // the query, so the range has to reflect where the move leads rather than the last layout.
    list->setSelection(60);
    GXIndexRange range;
    list->visibleRowsAndRange(&range);
    EXPECT_TRUE(range.contains(60)) << range.location << " " << range.length;
}

TEST_F(GXListControlDividersTest, TheArtworkWatcherLoadsTheTenDataAroundTheSelectionPastADivider) {
    auto factory = pf::make<LoadingRows>();
    auto a = TestProvider::counting(2, "a", factory), b = TestProvider::counting(40, "b", factory);
    auto list = showList({asProvider(a), asProvider(b)}, true);
    auto monitor = pf::make<GXListControlMonitor>();
    // The monitor is attached before the selection moves, so that it is there to hear the
    // announcement that sets its loading range.
    monitor->setListControl(pf::IWeak<GXListControlInterface>(list.get()));
    list->setSelection(12);
    ui().advance(0.1);  // the selection settles and is announced
    // Selection 12 gives ten data from 7 to 16. They are data indexes: b starts at data 2, so 7 is
    // b5. Read as a scroll index, 7 would be b4, one row off because of the divider.
    EXPECT_EQ(monitor->loadingRange(), (GXIndexRange{7, 10}));
    std::vector<std::string> loaded;
    GXIndexRange range;
    // Collects the rows in view that were told to load, in list order, so both a missing row and
    // one loaded outside the window would fail the comparison.
    for (const auto& row : list->visibleRowsAndRange(&range))
        if (auto* loading = dynamic_cast<LoadingRow*>(row.get()); loading && loading->loads > 0)
            loaded.push_back(loading->name());
    // Data 7 to 16: b5 to b14.
    EXPECT_THAT(loaded, ElementsAre("b5", "b6", "b7", "b8", "b9", "b10", "b11", "b12", "b13", "b14"));
}

// Saved selections.

TEST_F(GXListControlSavedSelectionTest, ALeftListComesBackOnItsDatumWhereverItMoved) {
    auto a = rows(6, "a");
    auto list = showList({asProvider(a)}, false, "menu");
    list->setSelection(3);
    // Leaving the screen is what writes the selection under the list's identifier, both as the
    // datum's hash and as an index.
    list->controlWasDeactivated();
    pf::Value saved = GXMenuSavedState::selectionInfoForOwnerKey("menu");
    EXPECT_EQ(saved[GXMenuSavedStateSelection], pf::Value("a3"));
    EXPECT_EQ(saved[GXMenuSavedStateSelectionIndex].intValue(), 3);

    // The hash decides, not the index. In the second case a3 has moved to the top and "x" sits at
    // the saved index 3, yet row 0 is chosen. In the third the hash is missing, and the saved
    // index is not used in its place.
    struct Case { std::vector<pf::Value> data; int64_t selection; } cases[] = {
        {{"a0", "a1", "a2", "a3", "a4"}, 3},
        {{"a3", "a1", "a2", "x", "a4"}, 0},
        {{"b0", "b1", "b2", "b3", "b4"}, 0},  // the hash is gone: nowhere in particular
    };
    for (const auto& test : cases) {
        auto provider = TestProvider::withData(test.data, pf::make<FixedHeightFactory>(40));
        auto again = showList({asProvider(provider)}, false, "menu");
        EXPECT_EQ(again->selection(), test.selection) << test.data[0].stringValue();
    }
}

TEST_F(GXListControlSavedSelectionTest, ADataSourceListSavesItsOwnRowAndComesBackOnItsListRow) {
    auto source = pf::make<FiveRows>();
    // Lays the rows out as row 0, one, row 1, row 2, three, row 3, row 4. The source lives outside
    // the lambda because the lists refer to it weakly.
    auto makeList = [&] {
        auto list = showList({}, false, "menu");
        list->setDatasource(pf::IWeak<GXMenuListItemProvider>(source.get()));
        list->addDividerAtIndexWithLabel(1, "one");
        list->addDividerAtIndexWithLabel(3, "three");
        return list;
    };
    auto list = makeList();
    list->setSelection(3);
    // Data row 3 has both dividers above it, so its scroll index is 3 + 2 = 5. The saved index
    // further down is the data index 3, not 5.
    EXPECT_EQ(list->scrollSelection(), 5);
    list->controlWasDeactivated();
    pf::Value saved = GXMenuSavedState::selectionInfoForOwnerKey("menu");
    EXPECT_EQ(saved[GXMenuSavedStateSelection], pf::Value("row 3"));
    EXPECT_EQ(saved[GXMenuSavedStateSelectionIndex].intValue(), 3);

    auto again = makeList();
    // Deactivating saves the list's own selection, so it has to happen before "row 3" is stored by
    // hand or it would overwrite it. Setting the selection to 0 then makes sure that a later 3 can
    // come only from the saved state.
    again->controlWasDeactivated();
    again->setSelection(0);
    GXMenuSavedState::saveSelection("row 3", 3, "menu");
    again->controlWasActivated();
    // The saved data index is translated again on the way back: row 3 has to land on scroll index
    // 5, past both dividers.
    EXPECT_EQ(again->scrollSelection(), 5);
    EXPECT_EQ(again->selection(), 3);
}

// Settling.

TEST_F(GXListControlSettlingTest, TheFocusEntersTheNewRowOnceTheGlideHasEnded) {
    auto a = rows(10, "a");
    auto list = showList({asProvider(a)});
    EXPECT_EQ(focusedName(), "a0");
    ui().clearRecords();
    ui().press(kGXRemoteDownButton);
    // The selection index changes with the press itself; the focus and the entered state follow
    // after the glide.
    EXPECT_EQ(list->selection(), 1);
    const double pressed = ui().now();
    // Halfway through the 0.2 second glide, the new row must not have the focus yet.
    ui().advance(0.1);
    EXPECT_NE(focusedName(), "a1");
    EXPECT_FALSE(list->selectionEntered());
    while (focusedName() != "a1" && ui().now() - pressed < 1) ui().advance(0.005);
    ASSERT_EQ(focusedName(), "a1");
    // The clock moves in steps of 0.005 seconds, so the focus is caught close to its arrival: not
    // before the glide's 0.2 seconds, and less than 0.05 seconds after it.
    EXPECT_GE(ui().now() - pressed, 0.2);
    EXPECT_LT(ui().now() - pressed, 0.25);
    // The finalized notification trails the focus: none has been sent when the row takes the
    // focus, and exactly one by 0.011 seconds later.
    EXPECT_EQ(ui().notificationCount(ListControlSelectionFinalizedNotification), 0u);
    ui().advance(0.011);
    EXPECT_EQ(ui().notificationCount(ListControlSelectionFinalizedNotification), 1u);

    // Both widgets glide on "position" and "bounds", 0.2 s, linearly.
    for (GXSelectionLozengeLayer* widget : {list->selectionLozenge(), list->selectionLozengeBacking()}) {
        ASSERT_NE(widget, nullptr);
        for (const char* key : {"position", "bounds"}) {
            auto* glide = dynamic_cast<pf::Animation*>(widget->actionForKey(key).get());
            ASSERT_NE(glide, nullptr) << key;
            EXPECT_DOUBLE_EQ(glide->duration(), 0.2) << key;
            EXPECT_TRUE(glide->timingFunction()->isEqual(*pf::TimingFunction::linear())) << key;
        }
    }
}

TEST_F(GXListControlSettlingTest, WithoutTheSelectionWidgetTheListHandlesNoEvent) {
    auto list = showList({asProvider(rows(3, "a"))});
    // This hides the lozenge but keeps its layer, unlike kGXListControlNoLozenge, which makes
    // selectionLozenge() return null. While it is hidden the Down press is reported as unhandled
    // and the selection stays put.
    list->setDisplaysSelectionWidget(false);
    EXPECT_TRUE(list->selectionLozenge()->isHidden());
    EXPECT_FALSE(send(*list, kGXRemoteDownButton));
    EXPECT_EQ(list->selection(), 0);
}

// The lozenge.

TEST_F(GXListControlSettlingTest, EveryStyleButThreeDrawsTheBlueGlowAroundTheScroller) {
    auto list = showList({asProvider(rows(5, "a"))});
    for (int32_t style : {0, 1, 2}) {
        list->setSelectionLozengeStyle(style);
        GXSelectionLozengeLayer* top = list->selectionLozenge();
        GXSelectionLozengeLayer* backing = list->selectionLozengeBacking();
        ASSERT_TRUE(dynamic_cast<GXBlueGlowSelectionLozengeLayer*>(top)) << style;
        ASSERT_TRUE(dynamic_cast<GXBlueGlowSelectionLozengeLayerBacking*>(backing)) << style;
        // The order of the subviews puts the backing behind the scroller and the lozenge in front
        // of it, so the rows are drawn between the two.
        std::vector<GXControl*> order;
        for (const auto& child : list->subviews()) order.push_back(child.get());
        EXPECT_THAT(order, ElementsAre(backing, list->scrollControl(), top)) << style;
    }
    // Dropping the backing must leave the top lozenge and the style alone; the style is still 2
    // from the last pass of the loop.
    list->setShowsWidgetBackingLayer(false);
    EXPECT_EQ(list->selectionLozengeBacking(), nullptr);
    ASSERT_NE(list->selectionLozenge(), nullptr);
    EXPECT_EQ(list->selectionLozengeStyle(), 2);
    list->setSelectionLozengeStyle(kGXListControlNoLozenge);
    EXPECT_EQ(list->selectionLozenge(), nullptr);
    EXPECT_EQ(list->subviews().size(), 1u);
}

// Held keys.

TEST_F(GXListControlHeldKeysTest, HoldingDownAcceleratesOverTwelveSeconds) {
    // With 5000 rows the hold cannot reach the end of the list, which would stop the timers early.
    auto list = showList({asProvider(rows(5000, "a", 20))});
    ui().clearRecords();
    EXPECT_TRUE(send(*list, kGXRemoteDownButton));
    EXPECT_EQ(list->selection(), 1);
    ui().runUntilIdle();
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(15));
    EXPECT_EQ(ui().notificationCount(ListControlScrollWillStartNotification), 1u);
    EXPECT_TRUE(send(*list, kGXRemoteDownButton, kGXEventValueRepeat));  // swallowed while timed
    // The press has moved one row already; timed repeats begin after a delay of 0.5 seconds, so
    // nothing more happens at 0.49.
    ui().advance(0.49);
    EXPECT_EQ(list->selection(), 1);
    // This is 0.2 seconds into the timed scroll. The starting rate is low and fractions of a row
    // add up first, so the second row is reached between 0.2 and 0.25 seconds.
    ui().advance(0.01 + 0.2);
    EXPECT_EQ(list->selection(), 1);
    ui().advance(0.05);
    EXPECT_EQ(list->selection(), 2);

    // Times from here count from the start of the timed scroll: 0.25 has passed, so this stops at
    // 2.40. The rate passes 1 between 2.40 and 2.45, and the scroll control is then in animation
    // mode 2.
    ui().advance(2.40 - 0.25);
    EXPECT_LT(list->repeatRate(), 1);
    ui().advance(0.05);
    EXPECT_GT(list->repeatRate(), 1);
    EXPECT_EQ(list->scrollControl()->animationMode(), 2);
    // Brings the timed scroll to 12 seconds, where the rate has reached 10.
    ui().advance(12 - 2.45);
    EXPECT_DOUBLE_EQ(list->repeatRate(), 10);
    // The hold itself reports user activity now and then, though no new key press arrives. No stop
    // is announced, since the key is still down.
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification), 2u);
    EXPECT_EQ(ui().notificationCount(ListControlScrollWillStopNotification), 0u);
}

TEST_F(GXListControlHeldKeysTest, AReleaseAfterThreeSecondsCoastsFourTicksWorth) {
    auto list = showList({asProvider(rows(5000, "a", 20))});
    send(*list, kGXRemoteDownButton);
    ui().advance(0.5 + 3.0);
    // Both values are read before the release, because the landing row is computed from them as
    // they stood at that moment.
    double accumulator = list->repeatAccumulator(), rate = list->repeatRate();
    EXPECT_NEAR(rate, 1.3375, 0.01);
    ui().clearRecords();
    EXPECT_TRUE(send(*list, kGXRemoteDownButton, kGXEventValueButtonUp));
    // Four more ticks at the current rate are added and rounded down. At a rate of 1.3375 that is
    // 5.35 rows, so an accumulator of 4.0 would land on row 9.
    EXPECT_EQ(list->scrollSelection(), int32_t(std::floor(accumulator + 4 * rate)));
    EXPECT_EQ(list->scrollControl()->animationMode(), 3);
    EXPECT_FALSE(list->scrollTimersRunning());
    EXPECT_EQ(ui().notificationCount(ListControlScrollWillStopNotification), 1u);
}

TEST_F(GXListControlHeldKeysTest, ATurboPressMovesNoRowFirstAndStartsFaster) {
    auto list = showList({asProvider(rows(500, "a", 20))});
    send(*list, kGXRemoteDownButton);  // the direction turbo takes
    // Releasing and settling first leaves no hold or glide behind; a glide would let the turbo
    // press skip its delay, as the end of this test shows.
    send(*list, kGXRemoteDownButton, kGXEventValueButtonUp);
    ui().settle();
    ui().clearRecords();
    EXPECT_TRUE(send(*list, kGXRemoteTouchTurbo));
    // Still the row reached by the earlier Down press: unlike a button, turbo does not move a row
    // at once.
    EXPECT_EQ(list->selection(), 1);
    ui().advance(0.45);
    EXPECT_EQ(list->selection(), 1);  // the same delay as a held button
    EXPECT_TRUE(list->scrollTimersRunning());
    ui().advance(0.05);
    EXPECT_NEAR(list->repeatRate(), 0.4, 0.01);
    ui().advance(0.1);
    EXPECT_GE(list->selection(), 2);
    // The records were cleared before the turbo press, so this shows that turbo scrolling plays no
    // sound.
    EXPECT_TRUE(ui().soundsPlayed().empty());
    EXPECT_TRUE(send(*list, kGXRemoteTouchTurbo, kGXEventValueButtonUp));
    EXPECT_FALSE(list->scrollTimersRunning());

    // While the lozenge glides the turbo press starts at once.
    ui().settle();
    send(*list, kGXRemoteDownButton);
    send(*list, kGXRemoteDownButton, kGXEventValueButtonUp);
    // A quarter of the way into the 0.2 second glide, so the list is still animating when turbo is
    // pressed.
    ui().advance(0.05);
    ASSERT_TRUE(list->animating());
    int32_t before = list->scrollSelection();
    send(*list, kGXRemoteTouchTurbo);
    // Shorter than the usual 0.5 second delay, so movement within it shows that the delay was
    // skipped.
    ui().advance(0.1);
    EXPECT_GT(list->scrollSelection(), before);
}

TEST_F(GXListControlHeldKeysTest, TheEndsOfTheListAndNetworkRemotes) {
    auto list = showList({asProvider(rows(6, "a"))});
    EXPECT_FALSE(send(*list, kGXRemoteUpButton));                        // a press on row 0 goes on
    EXPECT_TRUE(send(*list, kGXRemoteUpButton, kGXEventValueRepeat));    // a held repeat is swallowed

    // For a network remote the press and each repeat move one row, from 0 to 1 to 2, and no timers
    // start.
    EXPECT_TRUE(send(*list, kGXRemoteDownButton, kGXEventValueButtonDown, kGXEventOriginatorNetworkRemote));
    EXPECT_EQ(list->selection(), 1);
    EXPECT_FALSE(list->scrollTimersRunning());
    EXPECT_TRUE(send(*list, kGXRemoteDownButton, kGXEventValueRepeat, kGXEventOriginatorNetworkRemote));
    EXPECT_EQ(list->selection(), 2);

    ui().clearRecords();
    // The ordinary press moves from row 2 to 3 and the timers carry on to row 5, the last.
    // Reaching it stops them and announces the stop once, without a release.
    send(*list, kGXRemoteDownButton);
    ui().advance(0.5 + 3);
    EXPECT_EQ(list->selection(), 5);
    EXPECT_FALSE(list->scrollTimersRunning());
    EXPECT_EQ(ui().notificationCount(ListControlScrollWillStopNotification), 1u);
}
