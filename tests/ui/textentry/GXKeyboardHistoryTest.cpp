/*
 * Checks the keyboard that lists recently entered texts: its rows, edges, sounds, notifications,
 * frames and the two ways of deleting entries. showRecent() stores texts for a client, opens an
 * editor bound to that client and switches it to the history keyboard, which the tests then drive
 * through its list and event methods. Results are read from the shared history store, the text
 * field and the notifications. Each test runs at two screen heights, since the sizes scale with
 * the height.
 */
#include "tests/ui/textentry/TextEntryFixture.h"

#include "platform/base/IndexPath.h"
#include "platform/services/AggregateDictionary.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/accessibility/GXAccessibilityObject.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXInputMethod.h"
#include "ui/textentry/GXKeyboardHistory.h"
#include "ui/textentry/GXKeyboardHistoryControl.h"

#include <gmock/gmock.h>

namespace {

using namespace textentrytest;

// The option alert a control belongs to, if any.
GXOptionAlertControl* alertOf(GXControl* control) {
    // The search starts with the control itself and climbs through its superviews. A null control
    // gives null, so the caller may pass the focused control unchecked.
    for (; control; control = control->superview())
        if (auto* alert = dynamic_cast<GXOptionAlertControl*>(control)) return alert;
    return nullptr;
}

// The test parameter is the screen height in lines, handed to the fixture through lines().
class GXKeyboardHistoryTest : public TextEntryTest, public testing::WithParamInterface<int> {
protected:
    int lines() const override { return GetParam(); }

    // A log-in editor on screen with "Recent" shown for a client holding the given texts.
    GXKeyboardHistory& showRecent(const std::vector<std::string>& texts, int32_t style = 2) {
        client = historyClient();
        // Stored back to front because the list shows the newest entry first: for "one", "two",
        // "three" the last one stored is "one", which then appears in row 0.
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            GXTextEntryHistory::sharedInstance()->setHistoryItem(*it, {client}, {"search"});
        auto control = GXTextEntryControl::initWithTextEntryStyle(style);
        // The client and the "search" behavior must be the same pair the texts were stored under,
        // both here and in the next call, for the list to show them.
        control->setTextEntryHistoryClientTextEntryBehavior(client, std::string("search"));
        control->displayTextEntryHistoryForClientsTextEntryBehaviors({client}, {"search"});
        show(control);
        // The keyboard is chosen by its name, the same string that name() returns in the frame
        // test at the end.
        control->switchToKeyboardNamedFocusOnKeyboardAfterSwitch(std::string("Keyboard History"), true);
        ui().settle();
        auto* history = dynamic_cast<GXKeyboardHistory*>(control->activeKeyboard());
        EXPECT_NE(history, nullptr);
        EXPECT_TRUE(control->isRecentsActive());
        return *history;
    }
    // The list has a single section, so a row number is enough to name an item.
    static pf::Ref<pf::IndexPath> row(int32_t r) { return pf::IndexPath::make(0, r); }
    std::string client;
};

TEST_P(GXKeyboardHistoryTest, EntriesThenTheClearRow) {
    GXKeyboardHistory& history = showRecent({"one", "two", "three"});
    GXListView& list = *history.recentItemsList();
    // Three entries plus the clear row. The clear row's index therefore equals the number of
    // entries, here 3.
    EXPECT_EQ(history.listNumberOfRowsInSection(list, 0), 4);
    // Row height grows with the screen: 52 * 1080 / 720 = 78.
    EXPECT_EQ(history.listHeightForItemAtIndexPath(list, *row(0)), lines() == 1080 ? 78.0f : 52.0f);
    auto clear = pf::dynamicCast<GXMenuItem>(history.listMenuItemForRowAtIndexPath(list, *row(3)).value());
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), GXLocalizedString("ClearRecent"));
    EXPECT_FALSE(clear->isDimmed());
    EXPECT_THAT(clear->accessibilityTraitsList(), testing::Not(testing::Contains(std::string(kGXAXTraitDimmed))));
    auto first = pf::dynamicCast<GXMenuItem>(history.listMenuItemForRowAtIndexPath(list, *row(0)).value());
    EXPECT_EQ(first->text(), "one");
    // Row 4 is one past the clear row and gives a null item.
    EXPECT_EQ(history.listMenuItemForRowAtIndexPath(list, *row(4)).value(), nullptr);

    // The edges: Down from the last entry leaves, though the clear row lies below it.
    GXKeyboardControl& keys = *history.keyboardControl();
    list.selectRowAtIndexPath(*row(2));
    EXPECT_TRUE(keys.keyboardFocusIsAtEdge(4));
    EXPECT_FALSE(keys.keyboardFocusIsAtEdge(3));
    list.selectRowAtIndexPath(*row(0));
    EXPECT_TRUE(keys.keyboardFocusIsAtEdge(3));
    EXPECT_FALSE(keys.keyboardFocusIsAtEdge(4));
    // The list has one column, so its left (1) and right (2) edges are reached from any entry,
    // while top (3) and bottom (4) depend on the row.
    EXPECT_TRUE(keys.keyboardFocusIsAtEdge(1));
    EXPECT_TRUE(keys.keyboardFocusIsAtEdge(2));
    EXPECT_FALSE(keys.keyboardFocusIsAtEdge(0));
    // A list has no key grid: the focused point reads as -1, -1 and setting a point is refused.
    EXPECT_EQ(keys.focusedPoint(), (pf::Point{-1, -1}));
    EXPECT_FALSE(keys.setFocusedPoint({0, 0}));
}

TEST_P(GXKeyboardHistoryTest, AnEmptyHistoryShowsOnlyTheDimmedClearRow) {
    GXKeyboardHistory& history = showRecent({});
    GXListView& list = *history.recentItemsList();
    EXPECT_EQ(history.listNumberOfRowsInSection(list, 0), 1);
    auto clear = pf::dynamicCast<GXMenuItem>(history.listMenuItemForRowAtIndexPath(list, *row(0)).value());
    EXPECT_TRUE(clear->isDimmed());
    EXPECT_THAT(clear->accessibilityTraitsList(), testing::Contains(std::string(kGXAXTraitDimmed)));
    // With no entry to stand on, none of the four edges is reported, unlike in a filled list.
    for (int32_t edge = 1; edge <= 4; ++edge) EXPECT_FALSE(history.keyboardControl()->keyboardFocusIsAtEdge(edge)) << edge;
    // Choosing the dimmed row plays sound 17 and posts no dialog, so the confirmation is skipped
    // when there is nothing to clear.
    EXPECT_EQ(soundsDuring([&] { history.listDidSelectItemAtIndexPath(list, row(0).get()); }), (std::vector<int32_t>{17}));
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    // The context menu acts on the selected row, so the clear row is selected first. The event
    // still counts as handled, but it only plays the same sound and opens no menu.
    list.selectRowAtIndexPath(*row(0));
    auto menu = GXEvent::eventWithActionValue(kGXRemoteContextMenu, kGXEventValueButtonDown);
    EXPECT_EQ(soundsDuring([&] { EXPECT_TRUE(history.handleEvent(*menu)); }), (std::vector<int32_t>{17}));
    EXPECT_EQ(history.contextMenu(), nullptr);
}

TEST_P(GXKeyboardHistoryTest, ChoosingAnEntryPutsItIntoTheField) {
    GXKeyboardHistory& history = showRecent({"one", "two", "three"});
    std::vector<pf::Value> chosen;
    // Observes notices from this history keyboard only, so another sender's would not be counted.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXKeyboardHistoryItemSelectedNotification, &history, nullptr, [&](pf::Notification* n) { chosen.push_back(n->userInfo()); });
    EXPECT_EQ(soundsDuring([&] { history.listDidSelectItemAtIndexPath(*history.recentItemsList(), row(1).get()); }),
              (std::vector<int32_t>{1}));
    // The block captures a local vector by reference, so the observer is removed before the test
    // ends.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(text(), "two");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], pf::Value::dictionary({{kGXKeyboardHistoryItemSelectedKey, "two"}}));
}

TEST_P(GXKeyboardHistoryTest, TheClearRowAsksFirst) {
    struct Case {
        const char* name;
        std::vector<int32_t> presses;  // on the alert, which opens on "Cancel"
        bool clears;
    };
    // Clearing takes one step down to the second option and then a select. Both a select on the
    // opening option and the Menu button must leave the history untouched.
    const Case cases[] = {
        {"Cancel chosen", {kGXRemotePlayPauseSelectButton}, false},
        {"Menu pressed", {kGXRemoteMenuButton}, false},
        {"Clear chosen", {kGXRemoteDownButton, kGXRemotePlayPauseSelectButton}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stores its texts and shows the keyboard anew, so the outcome of one does not
        // carry over to the next.
        GXKeyboardHistory& history = showRecent({"one", "two"});
        // The count runs on across the cases, so only the difference from this value is checked.
        const size_t deletedNotices = ui().notificationCount(kGXKeyboardHistoryItemsDeletedNotification);
        bool posted = false;
        std::string message;
        std::vector<std::string> offered;
        // Set up before the row is chosen, because the block has to run while the alert is open.
        // It notes what the alert shows and then presses the buttons that close it; the captured
        // values are checked once the selection call has returned.
        whileModal([&] {
            posted = GXDialog::isDialogPostedWithIdentifier("KeyboardClearHistoryModalIdentifier");
            // The alert is found from the focused control upwards. If there is none, the message
            // and options stay empty and the comparisons below fail.
            if (GXOptionAlertControl* alert = alertOf(ui().focusedControl())) {
                offered = alert->options();
                if (GXTextControl* primary = alert->primaryInfoTextControl()) message = primary->text();
            }
            for (int32_t press : c.presses) ui().press(press);
        });
        history.listDidSelectItemAtIndexPath(*history.recentItemsList(), row(2).get());
        EXPECT_TRUE(posted);
        EXPECT_EQ(message, GXLocalizedString("ClearRecentConfirmationMessage"));
        EXPECT_EQ(offered, (std::vector<std::string>{GXLocalizedString("Cancel"), GXLocalizedString("ClearRecentConfirmation")}));
        EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
        EXPECT_EQ(historyOf(client), c.clears ? std::vector<std::string>{} : (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(ui().notificationCount(kGXKeyboardHistoryItemsDeletedNotification), deletedNotices + (c.clears ? 1 : 0));
        // The list follows the store at once.
        EXPECT_EQ(history.listNumberOfRowsInSection(*history.recentItemsList(), 0), c.clears ? 1 : 3);
    }
}

TEST_P(GXKeyboardHistoryTest, TheContextMenuDeletesAnEntry) {
    GXKeyboardHistory& history = showRecent({"one", "two", "three"});
    const char* kVisits = "com.zelto.vimmera.visit.contextmenu";
    // The counter is shared across the process, so it is read beforehand and only the increase of
    // one is checked.
    const int64_t visits = pf::AggregateDictionary::shared().scalarValueForKey(kVisits);
    // The menu is built for the selected entry: row 1 is "two", which its delete item carries as
    // its object.
    history.recentItemsList()->selectRowAtIndexPath(*row(1));
    auto menu = GXEvent::eventWithActionValue(kGXRemoteContextMenu, kGXEventValueButtonDown);
    ASSERT_TRUE(history.handleEvent(*menu));
    ASSERT_NE(history.contextMenu(), nullptr);
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(kVisits), visits + 1);
    const auto& providers = history.contextMenu()->providers();
    // The first of the two providers holds the delete item, so their order matters to this test.
    ASSERT_EQ(providers.size(), 2u);
    auto* deleting = dynamic_cast<GXMediatorProvider*>(providers[0].get());
    ASSERT_NE(deleting, nullptr);
    GXControl* item = deleting->mediators().front()->control();
    EXPECT_EQ(item->identifier(), "DeleteItem");
    EXPECT_EQ(item->object().stringValue(), "two");

    std::vector<pf::Value> deleted;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXKeyboardHistoryItemsDeletedNotification, &history, nullptr, [&](pf::Notification* n) { deleted.push_back(n->userInfo()); });
    // Calls the item's selection handler directly instead of pressing a button. Deleting plays
    // sound 2, where choosing an entry plays 1.
    EXPECT_EQ(soundsDuring([&] { item->selectionHandler()->handleSelectionForControl(*item); }), (std::vector<int32_t>{2}));
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(historyOf(client), (std::vector<std::string>{"one", "three"}));
    ASSERT_EQ(deleted.size(), 1u);
    // Deleting a single entry names its text in the notice, so an observer can tell which one
    // went.
    EXPECT_EQ(deleted[0], pf::Value::dictionary({{kGXKeyboardHistoryItemDeletedKey, "two"}}));
    // The keyboard lets go of its menu at once, although the dialog itself stays posted a little
    // longer.
    EXPECT_EQ(history.contextMenu(), nullptr);
    // Two remaining entries and the clear row.
    EXPECT_EQ(history.listNumberOfRowsInSection(*history.recentItemsList(), 0), 3);
    // The menu stays posted until it has shrunk away, and the posted dialogs outlive the test.
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(kGXContextMenuControlIdentifier));
}

TEST_P(GXKeyboardHistoryTest, FramesFollowTheStyle) {
    // The frames in the table are in 720-line units. The factor is 1 or 1.5, so a width of 400
    // becomes 600 on the larger screen.
    const double k = lines() / 720.0;
    struct Case {
        int32_t style;
        pf::Rect keyboard, tabs, label;
        bool label_and_spinner;
    };
    // Of the styles listed, only 6 has a label and a spinner. Style 1 has no layout of its own
    // here and gives empty frames throughout.
    const Case cases[] = {
        {2, {0, 54, 400, 447}, {0, 516, 400, 25}, {}, false},
        {5, {0, 54, 400, 447}, {0, 516, 400, 25}, {}, false},
        {6, {0, 43, 428, 398}, {13, 466, 400, 25}, {13, 559, 400, 28}, true},
        {1, {}, {}, {}, false},
    };
    auto scaled = [k](pf::Rect r) { return pf::Rect{r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k}; };
    for (const auto& c : cases) {
        auto history = GXKeyboardHistory::initWithTextEntryStyle(c.style);
        EXPECT_EQ(history->keyboardControlFrame(), scaled(c.keyboard)) << c.style;
        EXPECT_EQ(history->tabControlFrame(), scaled(c.tabs)) << c.style;
        EXPECT_EQ(history->textFieldLabelFrame(), scaled(c.label)) << c.style;
        EXPECT_EQ(history->requiresTextFieldLabel(), c.label_and_spinner) << c.style;
        const auto extras = history->customizedTextEntryFieldControls();
        EXPECT_EQ(extras.size(), c.label_and_spinner ? 1u : 0u) << c.style;
        if (!extras.empty()) {
            EXPECT_EQ(extras[0]->name(), "spinner");
            // The spinner is created hidden and appears only after startSpinning().
            EXPECT_TRUE(extras[0]->isHidden());
            history->startSpinning();
            EXPECT_FALSE(extras[0]->isHidden());
        }
        // This keyboard offers no popup for a key, and asking with a null text entry control is
        // allowed.
        EXPECT_EQ(history->popupKeyboardForKeyControlTextEntryControl(*GXControl::control(), nullptr), nullptr);
        EXPECT_EQ(history->name(), "Keyboard History");
        EXPECT_EQ(history->switchToThisKeyboardIdentifier(), GXLocalizedString("Recent"));
    }
    // On screen, the list scrolls inside its margins.
    GXKeyboardHistory& shown = showRecent({"one"});
    EXPECT_EQ(shown.scroller()->frame(), (pf::Rect{std::round(3 * k), 0, 394 * k, 447 * k}));
}

// The generated names are h720 and h1080. GoogleTest accepts only letters, digits and underscores
// in them.
INSTANTIATE_TEST_SUITE_P(Sizes, GXKeyboardHistoryTest, testing::Values(720, 1080),
                         [](const testing::TestParamInfo<int>& info) { return "h" + std::to_string(info.param); });

}  // namespace
