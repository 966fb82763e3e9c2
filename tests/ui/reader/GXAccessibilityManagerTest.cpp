/*
 * Sends remote events straight to the accessibility manager and checks whether it takes them, what
 * its menu shows and what choosing a row changes. The manager is a shared instance that survives
 * each test, so the fixture switches the shortcut on before a test and undoes menu, flag and
 * shortcut afterwards. Doubles stand for the application, the reader, the captions and the
 * settings, and the tests read state back from them. The menu opens and closes over time, so the
 * clock is advanced or settled between steps.
 */
#include "ui/reader/GXAccessibilityManager.h"

#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "tests/ui/doubles/RecordingClosedCaptions.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What a test compares of a menu row. The defaulted equality lets whole vectors be compared, and
// the output operator makes a mismatch readable in the test log.
struct Row {
    std::string text;
    bool checked;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.text << (row.checked ? " (checked)" : "");
}

class GXAccessibilityManagerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();  // the harness's application first, so that the recording one stands over it
        application = std::make_unique<RecordingApplication>();
        sayline = pf::make<RecordingSayline>();
        GXSayline::setShared(sayline);
        manager = GXAccessibilityManager::sharedInstance();
        manager->setOptionMenuEnabled(true);
    }
    void TearDown() override {
        // The manager outlives the test: a menu left up would stand over the next test's screen.
        manager->_dismissContextMenu();
        manager->setIgnoreNextEvent(false);
        manager->setOptionMenuEnabled(false);
        ui().settle();
        GXSayline::setShared(nullptr);
        // Taken down before the base class's part, the reverse of SetUp, because it was put up
        // over the harness's application.
        application.reset();
        vtest::UIHarnessTest::TearDown();
    }

    // Calls the manager directly, without the normal dispatch. True means the manager took the
    // event, false that it goes on.
    bool send(int32_t action) {
        pf::Ref<GXEvent> event = GXEvent::eventWithActionValue(action, kGXEventValueButtonDown);
        return manager->handleEventAction(*event);
    }
    // Collects rows from those providers that are mediator providers, in menu order, and gives an
    // empty list when there is no menu. The pointers do not own the rows, so do not keep them past
    // the menu's closing.
    std::vector<GXMenuItem*> items() const {
        std::vector<GXMenuItem*> rows;
        GXContextMenuControl* menu = manager->utilityMenu();
        if (!menu) return rows;
        for (const auto& provider : menu->providers())
            if (auto* mediators = dynamic_cast<GXMediatorProvider*>(provider.get()))
                for (const auto& mediator : mediators->activeMediators())
                    rows.push_back(static_cast<GXMenuItem*>(mediator->control()));
        return rows;
    }
    std::vector<Row> rows() const {
        std::vector<Row> result;
        for (GXMenuItem* item : items())
            result.push_back({item->text(), item->accessories().count(kGXMenuItemAccessoryCheckMark) > 0});
        // Copies the text and check mark out of the controls, so the result stays valid after the
        // menu closes.
        return result;
    }
    void choose(const std::string& text) {
        for (GXMenuItem* item : items())
            if (item->text() == text) {
                // Choosing a row closes the menu, which may let go of the row while its own
                // handler is still running. This reference keeps it alive until the call is over.
                pf::Ref<GXMenuItem> chosen(item);
                chosen->selectionHandler()->handleSelectionForControl(*chosen);
                ui().runUntilIdle();
                // Leaves at once, since the list being walked may now point at rows that no longer
                // exist.
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }

    std::unique_ptr<RecordingApplication> application;
    pf::Ref<RecordingSayline> sayline;
    pf::Ref<GXAccessibilityManager> manager;
    FakeSettingsFacade settings;
    RecordingClosedCaptions captions;
};

TEST_F(GXAccessibilityManagerTest, WithTheShortcutOffTopMenuGoesOn) {
    manager->setOptionMenuEnabled(false);
    EXPECT_FALSE(send(kGXRemoteTopMenuButton));
    sayline->setEnabled(true);
    EXPECT_FALSE(send(kGXRemoteTopMenuButton));
    EXPECT_FALSE(send(kGXRemoteRightButton));
    EXPECT_EQ(manager->utilityMenu(), nullptr);
    EXPECT_FALSE(manager->contextMenuIsVisible());
}

TEST_F(GXAccessibilityManagerTest, AnEventTheMenuLeavesGoesToTheReaderOnlyWhileItIsOn) {
    manager->setOptionMenuEnabled(false);
    sayline->takesEvents = true;
    EXPECT_FALSE(send(kGXRemoteRightButton));
    // The double was willing to take the event, so a count of zero shows that it was not even
    // asked.
    EXPECT_EQ(sayline->eventsOffered, 0);
    sayline->setEnabled(true);
    EXPECT_TRUE(send(kGXRemoteRightButton));
    sayline->takesEvents = false;
    EXPECT_FALSE(send(kGXRemoteRightButton));
    // Both events sent with the reader on were offered, the refused one included.
    EXPECT_EQ(sayline->eventsOffered, 2);
}

TEST_F(GXAccessibilityManagerTest, TheShortcutIsStoredInTheShellsPreferences) {
    // Each default is the opposite of the expected value, so a key that was never written would
    // fail the check.
    EXPECT_TRUE(sharedDorvanePreferences()->boolForKeyDefaultValue(kGXAccessibilityMenuEnabledKey, false));
    manager->setOptionMenuEnabled(false);
    EXPECT_FALSE(sharedDorvanePreferences()->boolForKeyDefaultValue(kGXAccessibilityMenuEnabledKey, true));
}

TEST_F(GXAccessibilityManagerTest, TopMenuOpensTheMenuWithTheStateOfThatMoment) {
    struct Case {
        bool mainMenuOnTop, readerOn, captionsOn, descriptionsOn;
        std::vector<Row> rows;
    };
    // With the main menu on top there is nothing to return to, so that row is left out and three
    // remain instead of four.
    const std::vector<Case> cases = {
        {true, false, false, false, {{"Sayline", false}, {"Captions", false}, {"VideoDescriptions", false}}},
        {false, true, false, true,
         {{"ReturnToMainMenu", false}, {"Sayline", true}, {"Captions", false}, {"VideoDescriptions", true}}},
        {false, false, true, false,
         {{"ReturnToMainMenu", false}, {"Sayline", false}, {"Captions", true}, {"VideoDescriptions", false}}},
    };
    for (const Case& c : cases) {
        application->mainMenuOnTop = c.mainMenuOnTop;
        sayline->setEnabled(c.readerOn);
        captions.enabled = c.captionsOn;
        settings.videoDescriptions = c.descriptionsOn;
        EXPECT_TRUE(send(kGXRemoteTopMenuButton));
        ui().settle();
        EXPECT_TRUE(manager->contextMenuIsVisible());
        EXPECT_EQ(rows(), c.rows);
        // Open already: swallowed, and the same menu stays.
        GXContextMenuControl* open = manager->utilityMenu();
        // Changes the state behind an open menu. The rows must still match the old values, which
        // shows that the check marks are set on opening and not kept up to date.
        captions.enabled = !c.captionsOn;
        EXPECT_TRUE(send(kGXRemoteTopMenuButton));
        EXPECT_EQ(manager->utilityMenu(), open);
        EXPECT_EQ(rows(), c.rows);
        manager->_dismissContextMenu();
        ui().settle();
        EXPECT_FALSE(manager->contextMenuIsVisible());
    }
}

TEST_F(GXAccessibilityManagerTest, ChoosingASwitchFlipsItAndClosesTheMenu) {
    struct Case {
        std::string row;
        std::function<bool()> state;
    };
    const std::vector<Case> cases = {
        {"Sayline", [&] { return sayline->enabled(); }},
        {"Captions", [&] { return captions.enabled; }},
        {"VideoDescriptions", [&] { return settings.videoDescriptions; }},
    };
    for (const Case& c : cases) {
        // The second round relies on the first: off is flipped to on, then on back to off. The
        // assertion on the starting state catches a switch that did not flip.
        for (bool before : {false, true}) {
            SCOPED_TRACE(c.row + (before ? " on" : " off"));
            ASSERT_EQ(c.state(), before);
            ASSERT_TRUE(send(kGXRemoteTopMenuButton));
            ui().settle();
            // Holds the menu beyond its closing, so its visibility can still be asked once the
            // manager has dropped it.
            pf::Ref<GXContextMenuControl> menu(manager->utilityMenu());
            choose(c.row);
            EXPECT_EQ(c.state(), !before);
            ui().settle();
            EXPECT_FALSE(menu->isVisible());
            EXPECT_EQ(manager->utilityMenu(), nullptr);
        }
    }
    // One change on and one change off; the rows for the reader and the descriptions must not
    // touch the captions.
    EXPECT_EQ(captions.changes, 2);
    EXPECT_TRUE(application->events.empty());
}

TEST_F(GXAccessibilityManagerTest, WithoutACaptionsSwitchTheRowIsUncheckedAndDoesNothing) {
    GXClosedCaptionsInterface::setShared(nullptr);
    // The double says on, but it is no longer the shared switch, so a checked row would mean the
    // state came from somewhere else.
    captions.enabled = true;
    ASSERT_TRUE(send(kGXRemoteTopMenuButton));
    ui().settle();
    // Index 2 because ReturnToMainMenu and Sayline come first. The inner parentheses keep the
    // comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(rows()[2], (Row{"Captions", false}));
    choose("Captions");
    ui().settle();
    EXPECT_EQ(captions.changes, 0);
    EXPECT_FALSE(manager->contextMenuIsVisible());
}

TEST_F(GXAccessibilityManagerTest, ReturnToMainMenuPostsATopMenuThatPassesTheManager) {
    ASSERT_TRUE(send(kGXRemoteTopMenuButton));
    ui().settle();
    pf::Ref<GXContextMenuControl> menu(manager->utilityMenu());
    choose("ReturnToMainMenu");
    ui().advance(GXContextMenuControl::kClosingDuration + 0.01);
    EXPECT_FALSE(menu->isVisible());
    // Together with the advance above this stops 0.04 before the delay has passed, so nothing may
    // have been posted. The next advance of 0.1 goes 0.06 beyond it.
    ui().advance(GXAccessibilityManager::kReturnHomeDelay - GXContextMenuControl::kClosingDuration - 0.05);
    EXPECT_TRUE(application->events.empty());
    // The flag is raised only along with the posted event; raised sooner, it would let some other
    // event slip past the manager.
    EXPECT_FALSE(manager->ignoreNextEvent());
    ui().advance(0.1);
    ASSERT_EQ(application->events.size(), 1u);
    EXPECT_EQ(application->events[0]->remoteAction(), kGXRemoteTopMenuButton);
    EXPECT_EQ(application->events[0]->value(), kGXEventValueButtonDown);
    EXPECT_TRUE(manager->ignoreNextEvent());
    // The made Top Menu goes on to normal dispatch; the next one opens the menu again.
    EXPECT_FALSE(manager->handleEventAction(*application->events[0]));
    EXPECT_FALSE(manager->contextMenuIsVisible());
    // The flag works once: handling the made event clears it, so the Top Menu sent next opens the
    // menu as usual.
    EXPECT_FALSE(manager->ignoreNextEvent());
    EXPECT_TRUE(send(kGXRemoteTopMenuButton));
    EXPECT_TRUE(manager->contextMenuIsVisible());
}

TEST_F(GXAccessibilityManagerTest, TheStartupServiceOffersItEveryEvent) {
    GXAccessibilityManager::installStartupService();
    EXPECT_EQ(GXAccessibilityManagerInterface::shared(), manager.get());
    // Undoes the installation, so the manager is not left as the shared interface for later tests.
    GXAccessibilityManagerInterface::setShared(nullptr);
}

}  // namespace
