/*
 * Checks the remote settings screen against a fake receiver, a recording tapdeck manager and a
 * switchable lanshare service: which sections and rows it shows, and what selecting them leads to.
 * SetUp makes the fakes the shared services before a test opens the screen, and TearDown releases
 * the screen before it withdraws them. Some steps call the screen's list methods directly, while
 * others press remote buttons where focus or the source of the event matters. Outcomes are read
 * from the top of the controller stack, the receiver's property writes, the usage counters and the
 * recorded tapdeck calls.
 */
#include "apps/settings/SettingsRemoteControlController.h"

#include "accounts/KRXLanshareEnablingInterface.h"
#include "apps/settings/SettingsRemoteLearningController.h"
#include "apps/settings/SettingsTapdeckPINEntryController.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/services/AggregateDictionary.h"
#include "sharing/library/KRXLanshareAccountCreationController.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "tests/apps/settings/SettingsRemotesTestSupport.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Lets a test decide whether lanshare is on: a group ID means on, nullopt means off. The enable
// call does nothing, so the state changes only when a test assigns groupID.
class LanshareSwitch final : public KRXLanshareEnablingInterface {
public:
    void enableLanshareWithAccountNameAndPassword(const std::string&, const std::string&) override {}
    std::optional<std::string> lnsGroupID() override { return groupID; }
    std::optional<std::string> groupID;
};

class SettingsRemoteControlTest : public vtest::SettingsViewTest {
protected:
    void SetUp() override {
        SettingsViewTest::SetUp();
        receiver.emplace();
        // The shared services point at members of this fixture, so TearDown has to clear them
        // before the fixture is destroyed.
        KRXTapdeckManagerInterface::setShared(&tapdecks);
        KRXLanshareEnablingInterface::setShared(&lanshare);
        // A plain controller stays underneath, so the stack is not empty once the tested screen is
        // removed.
        ui().pushController(pf::make<GXViewController>());
        ui().settle();
        base = ui().stack().controllers().size();
    }
    void TearDown() override {
        // The screen is let go and the interface settles while the fakes are still in place, so
        // work left over from the screen does not meet a cleared service.
        screen = nullptr;
        ui().settle();
        KRXLanshareEnablingInterface::setShared(nullptr);
        KRXTapdeckManagerInterface::setShared(nullptr);
        receiver.reset();
        SettingsViewTest::TearDown();
    }
    void open() {
        screen = pf::make<SettingsRemoteControlController>();
        ui().pushController(screen);
        ui().settle();
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // Asks the screen for the row directly, so it also works for rows that are not on display.
    // Null means that the screen gave no item or one of another type.
    pf::Ref<GXMenuItem> item(int32_t section, int32_t row) {
        auto made = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, row));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }
    // A section without a row count yields an empty list. Rows below the count must produce a
    // GXMenuItem, because the item is used without a null test.
    std::vector<std::string> texts(int32_t section) {
        std::vector<std::string> all;
        int32_t rows = screen->listNumberOfRowsInSection(list(), section).value_or(0);
        for (int32_t row = 0; row < rows; ++row) all.push_back(item(section, row)->text());
        return all;
    }
    // Calls the selection method directly: no key event is sent and the focused row does not
    // matter. Tests that depend on the event's origin press buttons instead.
    void select(int32_t section, int32_t row) {
        screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(section, row).get());
        ui().settle();
    }
    // Null when the top controller is of another type, so a single call serves as both type check
    // and access.
    template <typename T>
    T* top() {
        return dynamic_cast<T*>(ui().stack().peekController());
    }
    static std::string S(const char* key) { return SettingsLocalizedString(key); }
    // The counters live in a shared dictionary and may already hold a value, so tests compare
    // against a reading taken beforehand.
    int64_t counter(const char* key) { return pf::AggregateDictionary::shared().scalarValueForKey(key); }

    // Optional so that the receiver starts after the base SetUp and ends before the base TearDown,
    // rather than living as long as the fixture.
    std::optional<vtest::FakeReceiverScope> receiver;
    vtest::RecordingTapdecks tapdecks;
    LanshareSwitch lanshare;
    pf::Ref<SettingsRemoteControlController> screen;
    size_t base = 0;
};

TEST_F(SettingsRemoteControlTest, SectionsFollowTheLearnedRemotesAndTheRemoteApps) {
    struct Case {
        const char* name;
        int learned;
        int pairable;
        int paired;
        std::vector<std::vector<std::string>> sections;
        std::vector<bool> headers;
    };
    // The learn row moves. Without learned remotes it is the third row of section 0; with them it
    // heads a last section of its own, followed by their names. Apps sit in between, pairable ones
    // before paired ones. With two remotes and one app that makes sections of 2, 1 and 3 rows, and
    // the first has no header.
    const Case cases[] = {
        {"nothing", 0, 0, 0, {{S("WQUSettingPairRemote"), S("WQUSettingRemoteApp"), S("WQUSettingLearn")}}, {false}},
        {"one learned remote", 1, 0, 0,
         {{S("WQUSettingPairRemote"), S("WQUSettingRemoteApp")}, {S("WQUSettingLearn"), "Den 0"}}, {false, true}},
        {"apps, no learned remote", 0, 2, 1,
         {{S("WQUSettingPairRemote"), S("WQUSettingRemoteApp"), S("WQUSettingLearn")}, {"App 0", "App 1", "Paired 0"}},
         {false, true}},
        {"both", 2, 1, 0,
         {{S("WQUSettingPairRemote"), S("WQUSettingRemoteApp")}, {"App 0"}, {S("WQUSettingLearn"), "Den 0", "Den 1"}},
         {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver keeps its remotes across restarts: start each case without any.
        while (receiver->client->remotes().count() > 0) receiver->client->deleteRemote(receiver->client->remotes()[size_t(0)]);
        for (int i = 0; i < c.learned; ++i) receiver->learnRemote("Den " + std::to_string(i), 0x100 + i);
        // The tapdeck lists belong to the fixture and keep the previous case's entries until
        // cleared.
        tapdecks.pairable.clear();
        tapdecks.paired.clear();
        for (int i = 0; i < c.pairable; ++i)
            tapdecks.pairable.push_back(vtest::tapdeck("svc" + std::to_string(i), "App " + std::to_string(i)));
        for (int i = 0; i < c.paired; ++i)
            tapdecks.paired.push_back(vtest::tapdeck("p" + std::to_string(i), "Paired " + std::to_string(i)));
        open();
        // Has to stop the test on a mismatch, since the loop below asks for every expected section
        // by index.
        ASSERT_EQ(screen->numberOfSectionsInList(list()), int32_t(c.sections.size()));
        for (size_t s = 0; s < c.sections.size(); ++s) {
            EXPECT_EQ(texts(int32_t(s)), c.sections[s]) << "section " << s;
            EXPECT_EQ(screen->listSectionHeaderForSection(list(), int32_t(s)).has_value(), c.headers[s]);
        }
        // Holds for the apps case alone: rows 0 and 1 are pairable and carry the pair text, while
        // row 2 is the paired one and carries the link accessory instead.
        if (c.pairable == 2) {
            EXPECT_EQ(item(1, 0)->rightJustifiedText(), S("WQUPairWithTapdeckPairText"));
            EXPECT_EQ(item(1, 1)->rightJustifiedText(), S("WQUPairWithTapdeckPairText"));
            EXPECT_TRUE(item(1, 2)->hasAccessoryOfType(kGXMenuItemAccessorySyncLink));
            EXPECT_FALSE(item(1, 0)->hasAccessoryOfType(kGXMenuItemAccessorySyncLink));
        }
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(SettingsRemoteControlTest, ThePairingRowTogglesAtOnceButNeverFromAKeyboard) {
    // Paired before the screen opens, so the first row starts out offering to unpair.
    receiver->client->pairZeltoRemote();
    ui().settle();
    open();
    EXPECT_EQ(item(0, 0)->text(), S("WQUSettingUnpairRemote"));
    // Baseline for the keyboard events: a refused select must not send the receiver any further
    // write.
    const size_t writes = receiver->fake->propertyWrites().size();
    // The select of a keyboard (originator 2, and 6 with the remote bit) changes nothing.
    for (uint32_t originator : {2u, 6u}) {
        const size_t sounds = ui().soundsPlayed().size();
        // Value 1 is the press and value 0 the release. Both carry the same originator, so the
        // whole click comes from one device.
        ui().postEvent(GXEvent::eventWithActionValueAtTimeOriginator(kGXRemoteSelectButton, 1, ui().now(), originator));
        ui().postEvent(GXEvent::eventWithActionValueAtTimeOriginator(kGXRemoteSelectButton, 0, ui().now(), originator));
        ui().settle();
        std::vector<int32_t> played = ui().soundsPlayed();
        // Looks only at sounds played since the baseline and accepts others beside 18.
        EXPECT_NE(std::find(played.begin() + long(sounds), played.end(), 18), played.end()) << originator;
        EXPECT_EQ(receiver->fake->propertyWrites().size(), writes) << originator;
    }
    const int64_t unpaired = counter("com.zelto.vimmera.remote.zelto.unpaired");
    ui().press(kGXRemoteSelectButton);
    // There is no settle after the press: the client must already be unpaired when it returns.
    EXPECT_FALSE(receiver->client->isPairedWithZeltoRemote());
    EXPECT_EQ(counter("com.zelto.vimmera.remote.zelto.unpaired"), unpaired + 1);  // counted once
    // Takes the row on display, where item() would ask the screen for one, so this shows that the
    // visible list was refreshed.
    auto* row = dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), S("WQUSettingPairRemote"));
}

TEST_F(SettingsRemoteControlTest, TheRemoteAppDialogOffersLanshareOnlyWhileItIsOff) {
    struct Case {
        std::optional<std::string> group;
        // A negative count answers the dialog with Menu; 0 presses Select on the option that has
        // focus.
        int downs;
        std::string text;
        std::vector<std::string> options;
        bool accountScreen;
    };
    const Case cases[] = {
        {std::string("G1"), 0, S("WQUSettingRemoteAppLNSOnText"), {GXLocalizedString("OK")}, false},
        {std::nullopt, -1, S("WQUSettingRemoteAppLNSOffText"), {S("WQUSettingRemoteAppTurnLNSOn"), GXLocalizedString("Cancel")}, false},
    };
    // One screen serves both cases, so the dialog has to look up the group ID at each selection,
    // not when the screen opens.
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::to_string(c.downs));
        lanshare.groupID = c.group;
        std::vector<std::string> shown;
        // The handler runs while the dialog is up, inside the select below. The options are copied
        // out because the dialog may be gone once that select returns.
        onceModal([&] {
            for (GXControl* control : ui().focusChain())
                if (auto* dialog = dynamic_cast<GXModalOptionDialog*>(control)) shown = dialog->options();
            ui().press(c.downs < 0 ? kGXRemoteMenuButton : kGXRemoteSelectButton);
        });
        select(0, 1);
        EXPECT_EQ(shown, c.options);
        // The account screen is looked for on the application's stack. That stack may be null,
        // which counts as not pushed.
        auto* appStack = GXApplicationStackManager::sharedInstance()->stack();
        const bool pushed = appStack && dynamic_cast<KRXLanshareAccountCreationController*>(appStack->peekController());
        EXPECT_EQ(pushed, c.accountScreen);
        if (pushed) appStack->popController();
        ui().settle();
    }
}

TEST_F(SettingsRemoteControlTest, ALearnedRemotesDialogRenamesDeletesAndRelearns) {
    receiver->learnRemote("Kitchen", 0x100);
    ui().settle();
    open();
    // Row 0 of section 1 is the learn row, so the first learned remote is row 1.
    select(1, 1);
    auto* dialog = top<GXOptionDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), pf::format(S("WQULearnRemoteOptionTitle"), "Kitchen"));

    // Rename: the dialog stays with the new name.
    onceModal([&] {
        GXTextEntryDialog* entry = nullptr;
        for (GXControl* control : ui().focusChain())
            if (auto* d = dynamic_cast<GXTextEntryDialog*>(control)) entry = d;
        // Inside the lambda a failed ASSERT leaves only the lambda; the test itself goes on.
        ASSERT_NE(entry, nullptr);
        // Replaces the text as a whole and jumps to the Done glyph, so no letters have to be
        // entered with the arrow buttons.
        entry->setInitialTextEntryText("Den");
        entry->setFocusToGlyphNamed("Done");
        ui().press(kGXRemoteSelectButton);
    });
    ui().press(kGXRemoteSelectButton);  // option 0
    ui().settle();
    EXPECT_EQ(receiver->client->remotes()[size_t(0)]["name"], pf::Value("Den"));
    // The same object must still be on top: renaming updates the open dialog's title instead of
    // opening another dialog.
    ASSERT_EQ(top<GXOptionDialog>(), dialog);
    EXPECT_EQ(dialog->title(), pf::format(S("WQULearnRemoteOptionTitle"), "Den"));

    // Delete, cancelled: the dialog comes back; confirmed: the remote goes and so does the dialog.
    const int64_t unpaired = counter("com.zelto.vimmera.remote.thirdparty.unpaired");
    // Cancelling has to come first, because confirming deletes the remote that both passes work
    // on.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // Answers the question that follows the delete option. Its first choice cancels, and one
        // Down reaches the choice that deletes.
        onceModal([&] {
            if (confirm) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemoteSelectButton);
        });
        // The dialog has options 0 to 3, so three Ups reach the top from any of them, and one Down
        // then lands on option 1, delete.
        for (int i = 0; i < 3; ++i) ui().press(kGXRemoteUpButton);  // the dialog may keep its last row
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_EQ(receiver->client->remotes().count(), confirm ? 0u : 1u);
        EXPECT_EQ(top<GXOptionDialog>() != nullptr, !confirm);
        // Cancelling must leave the counter alone, and confirming must add exactly one.
        EXPECT_EQ(counter("com.zelto.vimmera.remote.thirdparty.unpaired"), unpaired + (confirm ? 1 : 0));
    }
    EXPECT_EQ(top<SettingsRemoteControlController>(), screen.get());
    EXPECT_EQ(texts(0).size(), 3u);  // the learn row is back in the first section
}

TEST_F(SettingsRemoteControlTest, BasicAndExtendedSetupRelearnTheChosenRemote) {
    receiver->learnRemote("Kitchen", 0x100);
    ui().settle();
    open();
    // Kept from before relearning, to tell the existing remote from a newly added one.
    const std::string uuid = receiver->client->remotes()[size_t(0)]["uuid"].stringValue();
    for (int option : {2, 3}) {
        SCOPED_TRACE(option);
        select(1, 1);
        // A new dialog opens in each pass with focus on option 0, so the number of Downs equals
        // the option's index.
        for (int i = 0; i < option; ++i) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        auto* learning = top<SettingsRemoteLearningController>();
        ASSERT_NE(learning, nullptr);
        // Option 2 starts learning at button 0, while option 3 skips ahead and starts at button 6.
        EXPECT_EQ(learning->currentLearningButton(), option == 2 ? 0 : 6);
        auto writes = receiver->fake->propertyWrites();
        // The latest write to the receiver must name the chosen remote, which shows that it is
        // relearned in place.
        EXPECT_EQ(writes.back().second["uuid"], pf::Value(uuid));
        ui().press(kGXRemoteMenuButton);  // leaves learning
        ui().settle();
        ui().press(kGXRemoteMenuButton);  // leaves the dialog
        ui().settle();
        EXPECT_EQ(top<SettingsRemoteControlController>(), screen.get());
    }
}

TEST_F(SettingsRemoteControlTest, ALearnedRowWhoseRemoteIsGoneOpensNothing) {
    receiver->learnRemote("Kitchen", 0x100);
    ui().settle();
    open();
    // There is no settle between this deletion and the select, so the index path passed below
    // belongs to a row whose remote has just gone.
    receiver->client->deleteRemote(receiver->client->remotes()[size_t(0)]);
    select(1, 1);
    EXPECT_EQ(top<SettingsRemoteControlController>(), screen.get());
    // With no learned remotes and no apps, the learn row returns to section 0 and the second
    // section disappears.
    EXPECT_EQ(screen->numberOfSectionsInList(list()), 1);
}

TEST_F(SettingsRemoteControlTest, APairableAppOpensItsPINScreenAndAPairedOneCanBeUnpaired) {
    tapdecks.pairable.push_back(vtest::tapdeck("svc-A", "Phone"));
    tapdecks.paired.push_back(vtest::tapdeck("svc-B", "Tablet"));
    open();
    // Pairable apps are listed first, so in section 1 Phone is row 0 and Tablet is row 1.
    select(1, 0);
    auto* pin = top<SettingsTapdeckPINEntryController>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->remoteInfo()[GXTapdeckServiceNameKey], pf::Value("svc-A"));
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    // The first pass takes the option that has focus, which closes the dialog and changes nothing.
    // The second moves down one and unpairs.
    for (bool remove : {false, true}) {
        select(1, 1);
        ASSERT_NE(top<GXOptionDialog>(), nullptr);
        if (remove) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_EQ(top<SettingsRemoteControlController>(), screen.get());
    }
    // The log covers the whole test, so this single entry also proves that leaving the PIN screen
    // and the first pass made no recorded call.
    EXPECT_EQ(tapdecks.calls, (std::vector<std::string>{"removePaired svc-B"}));
}

}  // namespace
