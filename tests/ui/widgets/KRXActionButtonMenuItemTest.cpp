/*
 * Tests three kinds of menu row: one with action buttons beside its menu item, one that runs a
 * hidden handler after a sequence of presses, and one that in store demo mode asks for the
 * sequence held in the device file. Events go directly to the row through send(), and Counter
 * shows which selection handler ran. Rows that take events are first put on a screen by
 * onScreen(), which also gives them a known frame. The retail tests write the device file before
 * they try a row, since its content decides how the row answers.
 */
#include "ui/widgets/KRXActionButtonMenuItem.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"
#include "ui/controls/GXHiddenSelectionMenuItem.h"
#include "ui/controls/GXRetailHiddenMenuItem.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/controllers/GXViewController.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Bypasses the search for a focused control and returns the control's own answer, true if it took
// the event. One call is one event; no further event follows it.
bool send(GXControl& control, int32_t action, int32_t value = 1) {
    auto event = GXEvent::eventWithActionValue(action, value);
    return control.gxEventAction(*event);
}

pf::Ref<GXControl> button(bool focusable = true) {
    auto control = GXControl::control();
    control->setAcceptsFocus(focusable);
    return control;
}

// A row of two buttons in a list-like parent, active on screen so that events reach it.
struct Row {
    pf::Ref<KRXActionButtonMenuItem> row = pf::make<KRXActionButtonMenuItem>();
    pf::Ref<GXMenuItem> item = pf::make<GXMenuItem>();
    pf::Ref<GXControl> first, second;
    explicit Row(bool firstFocusable = true) : first(button(firstFocusable)), second(button()) {
        item->setAcceptsFocus(true);
        row->setMenuItem(item);
        // The order here gives the button indexes: first is 0 and second is 1. The menu item is
        // not among them, though it counts as a part of the row when focus moves.
        row->setActionButtons({first, second});
        row->setFrame({0, 0, 800, 75});
    }
};

// Counts the selections it is given and answers as told.
struct Counter {
    int count = 0;
    pf::IRef<GXSelectionHandler> handler(bool answer = true) {
        // The handler keeps a plain pointer to this Counter, so the Counter must stay where it is
        // for as long as the row may be selected. A copy made later would not be counted in.
        return pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
            [this, answer](GXControl&) {
                ++count;
                return answer;
            }));
    }
};

using MenuItemScreen = vtest::UIHarnessTest;

pf::Ref<GXControl> onScreen(vtest::UIHarness& ui, pf::Ref<GXControl> row) {
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    // Replaces whatever frame the row had. The origin {100, 300} is what turns up in the cursor
    // frames expected below.
    row->setFrame({100, 300, 800, 75});
    view->addSubview(row);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui.pushController(screen);
    ui.settle();
    return view;
}

}  // namespace

TEST_F(MenuItemScreen, ButtonsStandAtTheRightEdgeAndTheItemTakesTheRest) {
    (void)ui();  // the standard button size is scaled to this test's 720-line screen
    Row r;
    r.row->layoutSubcontrols();
    // Worked from the right edge of 800: the second button starts at 800 - 61 = 739, the first at
    // 739 - 8 - 61 = 670, and the item ends 8 before that, at 662. Vertically (75 - 61) / 2 gives
    // 7.
    EXPECT_EQ(r.first->frame(), pf::Rect(670, 7, 61, 61));
    EXPECT_EQ(r.second->frame(), pf::Rect(739, 7, 61, 61));
    EXPECT_EQ(r.item->frame(), pf::Rect(0, 0, 662, 75));
    // A preferred size replaces the standard one; an index past the buttons is ignored.
    r.row->setPreferredSizeForActionButtonAtIndex(KRXNormFromSize({100, 40}, 0), 1);
    r.row->setPreferredSizeForActionButtonAtIndex(KRXNormFromSize({100, 40}, 0), 5);
    // The ignored size must not be kept for later either, so asking for that index answers an
    // empty size.
    EXPECT_EQ(r.row->preferredSizeForActionButtonAtIndex(5), pf::Size());
    r.row->layoutSubcontrols();
    // The button keeps to the right edge, 800 - 100 = 700. Centring gives (75 - 40) / 2 = 17.5,
    // which is rounded to 18.
    EXPECT_EQ(r.second->frame(), pf::Rect(700, 18, 100, 40));
}

TEST_F(MenuItemScreen, LeftAndRightMoveInsideTheRowAndNeverLeaveIt) {
    struct Case {
        bool firstFocusable;
        std::vector<int32_t> presses;
        int activePart;  // 0 the menu item, 1 and 2 the buttons
    };
    // The row starts on its menu item. Three presses to the right go from part 0 to 1, to 2 and
    // stay at 2. In the last case the first button takes no focus, and the press leaves the item
    // active instead of skipping on to the second button.
    const Case cases[] = {
        {true, {kGXRemoteLeftButton}, 0},
        {true, {kGXRemoteRightButton}, 1},
        {true, {kGXRemoteRightButton, kGXRemoteTouchRight, kGXRemoteRightButton}, 2},
        {true, {kGXRemoteRightButton, kGXRemoteRightButton, kGXRemoteLeftButton}, 1},
        {false, {kGXRemoteRightButton}, 0},  // a button that takes no focus is never active
    };
    for (const auto& c : cases) {
        Row r(c.firstFocusable);
        onScreen(ui(), r.row);
        // A press at either end changes nothing but must still be answered with true; otherwise it
        // would be passed on and could take the focus out of the row.
        for (int32_t press : c.presses) EXPECT_TRUE(send(*r.row, press));
        GXControl* parts[] = {r.item.get(), r.first.get(), r.second.get()};
        EXPECT_EQ(r.row->activeControl(), parts[c.activePart]) << c.presses.size();
        EXPECT_EQ(r.row->focusedControl(), parts[c.activePart]);
        // The cursor frame is in screen coordinates: the item's {0, 0, 662, 75} moved by the row's
        // origin. With a button active the row answers an empty frame.
        if (c.activePart == 0)
            EXPECT_EQ(r.row->focusCursorFrame(), pf::Rect(100, 300, 662, 75));
        else
            EXPECT_EQ(r.row->focusCursorFrame(), pf::Rect());
    }
}

TEST(KRXActionButtonMenuItem, TheRangeNamesTheRowAndItsActivePart) {
    ResourceBundleFixture bundle;
    bundle.write("en.lproj/GXAccessibility.strings", "\"indexAndTotal\" = \"%d of %d\";\n");
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle.bundlePath());
    auto list = GXControl::control();
    Row r;
    // The row becomes the second of five children, which gives the first half of the expected
    // text.
    for (int i = 0; i < 5; ++i) list->addSubview(i == 1 ? pf::Ref<GXControl>(r.row) : GXControl::control());
    // This row stands in no list, so there is no position to name.
    EXPECT_FALSE(Row().row->accessibilityRangeStringForChildren());
    r.row->setActiveControl(r.first.get());
    // The same format is used twice: the row is at index 1 of 5, and the first button comes second
    // after the menu item among three parts.
    EXPECT_EQ(r.row->accessibilityRangeStringForChildren(), "2 of 5, 2 of 3");
}

TEST_F(MenuItemScreen, AHiddenRowRunsItsHandlerAfterTheSequence) {
    struct Case {
        std::vector<int32_t> events;
        std::vector<int32_t> presses;  // before the Select
        int hidden;
        int ordinary;
    };
    const std::vector<int32_t> three = {kGXRemoteUpButton, kGXRemoteDownButton, kGXRemoteUpButton};
    // A wrong press throws the progress away. In the second case Left undoes the first Up, and the
    // last Up only starts again, so Select runs the ordinary handler. In the third case the whole
    // sequence follows the wrong press and counts. An empty sequence is complete from the start.
    const Case cases[] = {
        {three, three, 1, 0},
        {three, {kGXRemoteUpButton, kGXRemoteLeftButton, kGXRemoteDownButton, kGXRemoteUpButton}, 0, 1},
        {three, {kGXRemoteUpButton, kGXRemoteLeftButton, kGXRemoteUpButton, kGXRemoteDownButton,
                 kGXRemoteUpButton}, 1, 0},
        {three, {kGXRemoteUpButton, kGXRemoteDownButton}, 0, 1},
        {{}, {}, 1, 0},
    };
    for (const auto& c : cases) {
        auto row = pf::make<GXHiddenSelectionMenuItem>();
        row->setAcceptsFocus(true);
        Counter hidden, ordinary;
        row->setHiddenSelectionHandler(hidden.handler());
        row->setSelectionHandler(ordinary.handler());
        row->setEvents(c.events);
        onScreen(ui(), row);
        for (int32_t press : c.presses) send(*row, press);
        EXPECT_TRUE(send(*row, kGXRemoteSelectButton));
        // Exactly one of the two handlers runs for a Select, so both counts are checked.
        EXPECT_EQ(hidden.count, c.hidden) << c.presses.size();
        EXPECT_EQ(ordinary.count, c.ordinary) << c.presses.size();
    }
}

class RetailRowScreen : public vtest::UIHarnessTest {
protected:
    // The box's device file: its store demo mode and, unless null, its access sequence.
    void provision(bool demo, pf::Value sequence = pf::Value()) {
        std::string folder = root().path() + "/etc/vimmera";
        std::filesystem::create_directories(folder);
        pf::Value device = pf::Value::dictionary({{"StoreDemoMode", demo}});
        // A null sequence leaves the key out of the file altogether, which is a different case
        // from an empty list.
        if (!sequence.isNull()) device.setObjectForKey(sequence, "StoreDemoAccessSequence");
        ASSERT_TRUE(pf::writePropertyListToFile(device, folder + "/device.plist", pf::PropertyListFormat::XML));
    }
    void demoMode(bool on) { provision(on); }
    // Enters the presses and a Select on a new retail row; what ran.
    std::pair<int, std::vector<int32_t>> tryRow(const std::vector<int32_t>& presses) {
        // A new row for each try, so that presses from an earlier try cannot count towards the
        // sequence.
        auto row = pf::make<GXRetailHiddenMenuItem>();
        row->setAcceptsFocus(true);
        Counter real;
        row->setSelectionHandler(real.handler());
        onScreen(ui(), row);
        // Putting the row on screen may make sounds of its own; dropping the records here leaves
        // those of the presses and the Select.
        ui().clearRecords();
        for (int32_t press : presses) send(*row, press);
        send(*row, kGXRemoteSelectButton);
        return {real.count, ui().soundsPlayed()};
    }
};

pf::Value codes(const std::vector<int32_t>& presses) {
    pf::Value list = pf::Value::array();
    for (int32_t code : presses) list.append(code);
    return list;
}

TEST_F(RetailRowScreen, OutsideDemoModeARetailRowIsAPlainRow) {
    ui();
    demoMode(false);
    auto [runs, sounds] = tryRow({});
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(RetailRowScreen, InDemoModeOnlyTheBoxsOwnAccessSequenceReachesTheRealHandler) {
    ui();
    const std::vector<int32_t> once = {kGXRemoteRightButton, kGXRemoteRightButton, kGXRemoteLeftButton,
                                       kGXRemoteRightButton};
    // Five presses, so more than the least allowed length. The other sequence is not contained in
    // it, nor it in the other, so neither can match by chance.
    const std::vector<int32_t> own = {kGXRemoteLeftButton, kGXRemoteRightButton, kGXRemoteLeftButton,
                                      kGXRemoteLeftButton, kGXRemoteRightButton};
    provision(true, codes(own));
    auto [bonkRuns, bonkSounds] = tryRow({});
    EXPECT_EQ(bonkRuns, 0);
    // A refused Select plays sound 16 once and does not run the handler.
    EXPECT_EQ(bonkSounds, (std::vector<int32_t>{16}));
    EXPECT_EQ(tryRow(own).first, 1);
    EXPECT_EQ(tryRow(once).first, 0) << "the sequence once built in opens nothing";
    EXPECT_EQ(GXRetailHiddenMenuItem::storeDemoAccessSequence(), own);
}

// A box without a sequence, or with one that is not at least four directions, keeps its rows
// locked: nothing of the source stands in for the provisioned sequence.
TEST_F(RetailRowScreen, WithoutAGoodAccessSequenceTheRowsStayLocked) {
    ui();
    const std::vector<int32_t> once = {kGXRemoteRightButton, kGXRemoteRightButton, kGXRemoteLeftButton,
                                       kGXRemoteRightButton};
    struct Case {
        const char* what;
        pf::Value sequence;
        std::vector<int32_t> presses;
    } cases[] = {
        {"none", pf::Value(), once},
        {"three presses", codes({kGXRemoteRightButton, kGXRemoteRightButton, kGXRemoteLeftButton}),
         {kGXRemoteRightButton, kGXRemoteRightButton, kGXRemoteLeftButton}},
        {"not a direction", pf::Value::array({3, 9, 4, 4}), {3, 9, 4, 4}},
        {"not a list", pf::Value("Right Right Left Right"), once},
        {"an empty list", pf::Value::array(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewrites the device file on each pass, so the sequence read next must come from this
        // case and not from the one before.
        provision(true, c.sequence);
        EXPECT_TRUE(GXRetailHiddenMenuItem::storeDemoAccessSequence().empty());
        auto [runs, sounds] = tryRow(c.presses);
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(sounds, (std::vector<int32_t>{16}));
    }
}
