/*
 * Drives the profile list, its add row and the profile inspector with simulated remote presses,
 * then checks rows, sounds, dialogs and what the profile service still holds. Profiles go in
 * through the service as signed data, and the list is opened by its registered name. The fixture's
 * helpers share one screen reference, so openList has to succeed before the list, its rows or the
 * profile count can be read. Changes the service announces reach an open list with a delay, which
 * is why some checks wait on the main loop. Tests that open the list once per case take it off the
 * stack before the next case.
 */
#include "apps/settings/SettingsProfileViewController.h"

#include "apps/settings/SettingsMetadataView.h"
#include "apps/settings/SettingsProfileInspectorViewController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsSystemScreens.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXPreferences.h"
#include "settings/network/GXProfileManager.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/settings/network/ProfileSigningSupport.h"
#include "tests/settings/parental/PasscodePictures.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace settingstest;
namespace profiles = KRXConfigurationProfileService;

// Stands for the installation screen the add confirmation opens by name.
class InstallationStandIn final : public GXController {};

// The profile list and inspector over the real profile service in the test's box root, with the
// shell's profile watcher translating the service's announcements.
class SettingsProfileViewControllerTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        // Sets up the identity that install signs with, so it has to come before the first install
        // call.
        signing.trust("trusted");
        SettingsSystemScreens::registerAll();
        // The add test recognises the opened screen by the type this factory returns, so no real
        // installation screen has to be built.
        SettingsScreens::registerScreen("SettingsProfileInstallationController",
                                        []() -> pf::Ref<GXController> { return pf::make<InstallationStandIn>(); });
        GXProfileManager::sharedInstance()->startWatchingForConfigurationChanges();
    }
    void TearDown() override {
        // A test that stops at a failed assertion can leave a dialog up. It is closed before the
        // screen reference is dropped and the base class tears down.
        GXDialog::autoDismissAllDialogs();
        screen = nullptr;
        // Registration is static and would outlive the fixture, so the names are given null
        // factories here.
        SettingsScreens::registerScreen("SettingsProfileInstallationController", nullptr);
        SettingsScreens::registerScreen("SettingsProfileViewController", nullptr);
        GXProfileManager::sharedInstance()->resetForTesting();
        SettingsScreenTest::TearDown();
    }

    // An ASSERT in a void helper returns from the helper alone: after a failed installation the
    // calling test carries on, with the failure recorded.
    void install(const pf::Value& plist) {
        ASSERT_TRUE(profiles::installProfileData(signing.sign(plist, "trusted"), nullptr));
    }
    // Builds a profile with an empty payload list. The uuid is the key for later lookups and
    // removals, the name becomes the row's text and the inspector's title, and locked makes the
    // inspector refuse removal.
    static pf::Value named(const char* uuid, const char* name, bool locked = false) {
        return pf::Value::dictionary({{"PayloadUUID", uuid}, {"PayloadDisplayName", name}, {"PayloadRemovalDisallowed", locked},
                                      {"PayloadContent", pf::Value::array()}});
    }
    // The restriction is an explicit false. Lifting it stores an empty value rather than true, so
    // the unrestricted cases do not depend on a written permission. The preferences are
    // synchronized before the list is opened.
    void restrict(bool restricted) {
        auto preferences = KRXPreferences::preferencesForDomain(profiles::kKRXConfigurationProfileDomain);
        preferences->setObjectForKey(restricted ? pf::Value(false) : pf::Value(),
                                     profiles::kKRXSettingAllowUIConfigurationProfileInstallation);
        ASSERT_TRUE(preferences->synchronize());
    }
    // The cast leaves screen null when the registry yields another type. The assertion then ends
    // just this helper, so callers that go on must test screen themselves.
    void openList() {
        screen = pf::dynamicCast<SettingsProfileViewController>(SettingsScreens::makeScreen("SettingsProfileViewController"));
        ASSERT_TRUE(screen);
        open(screen);
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // Reads the row on display instead of asking the data source, so it is null for a row that is
    // out of view, missing or not a GXMenuItem.
    GXMenuItem* shownRow(int32_t section, int32_t row) {
        return dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(section, row)));
    }
    // Returns the sounds that the steps added, by cutting off those played earlier: with 3 sounds
    // before and 4 after, the result is the fourth. The steps have to settle the interface
    // themselves, as select does.
    std::vector<int32_t> soundsOf(const std::function<void()>& steps) {
        size_t before = ui().soundsPlayed().size();
        steps();
        auto all = ui().soundsPlayed();
        return std::vector<int32_t>(all.begin() + long(before), all.end());
    }
    // Moves the selection and then presses the remote's select button, so the row is chosen
    // through normal event handling. The first settle lets the selection arrive before the press,
    // the second lets a pushed or popped screen take its place.
    void select(GXListView& on, int32_t section, int32_t row) {
        on.selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    // Counts the profiles the screen knows, not the rows drawn. Settling inside the condition lets
    // interface work finish on each poll; the result tells whether the count was reached and has
    // to be checked.
    bool waitForRows(size_t count) {
        return vtest::runMainLoopUntil([&] {
            ui().settle();
            return screen->installedProfiles().size() == count;
        });
    }

    // The list, and the inspector its one profile row opens (null when something failed).
    pf::Ref<SettingsProfileInspectorViewController> openInspectorOfTheOnlyProfile() {
        openList();
        if (!screen || !waitForRows(1)) return nullptr;
        // Section 0 is the add row, so the single profile is row 0 of section 1.
        select(list(), 1, 0);
        return pf::Ref<SettingsProfileInspectorViewController>(dynamic_cast<SettingsProfileInspectorViewController*>(top()));
    }

    // Initialised while the fixture is constructed, which works because the base class that
    // provides root() is constructed first.
    vtest::ProfileSigner signing{root()};
    pf::Ref<SettingsProfileViewController> screen;
};

TEST_F(SettingsProfileViewControllerTest, TheAddRowAloneUntilAProfileIsInstalledThenADividedList) {
    struct Case {
        const char* name;
        std::vector<pf::Value> installed;
        int32_t sections;
        std::vector<std::string> names;
    };
    // The order matters: profiles stay installed between cases, so the empty case has to run
    // first. Office goes in before Home but is expected after it, which shows that rows do not
    // follow the order of installation.
    const Case cases[] = {
        {"none", {}, 1, {}},
        {"two", {named("P-2", "Office"), named("P-1", "Home")}, 2, {"Home", "Office"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const pf::Value& plist : c.installed) install(plist);
        openList();
        EXPECT_EQ(screen->menuView()->title(), text("WQUSettingsProfiles"));
        ASSERT_EQ(screen->numberOfSectionsInList(list()), c.sections);
        EXPECT_EQ(screen->listNumberOfRowsInSection(list(), 0), 1);
        ASSERT_TRUE(shownRow(0, 0));
        EXPECT_EQ(shownRow(0, 0)->text(), text("WQUSettingsAddProfile"));
        EXPECT_TRUE(shownRow(0, 0)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
        // Asked for even when the list has one section. In that case no divider may come back.
        auto header = screen->listSectionHeaderForSection(list(), 1);
        auto* divider = header ? dynamic_cast<GXHorizontalDividerControl*>(header->get()) : nullptr;
        EXPECT_EQ(divider != nullptr, !c.names.empty());
        if (divider) {
            EXPECT_TRUE(divider->drawsLine());
        }
        for (size_t i = 0; i < c.names.size(); ++i) {
            GXMenuItem* row = shownRow(1, int32_t(i));
            ASSERT_TRUE(row);
            EXPECT_EQ(row->text(), c.names[i]);
            EXPECT_TRUE(row->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
        }
        // The next case needs a list opened after its own profiles were installed.
        ui().stack().removeController(pf::Ref<GXController>(screen));
        ui().settle();
    }
}

// The add row: refused with a sound while restricted, else asks first, and only OK opens the
// installation screen.
TEST_F(SettingsProfileViewControllerTest, AddingAsksFirstAndIsRefusedWhileRestricted) {
    struct Case {
        const char* name;
        bool restricted;
        std::function<void()> answer;  // none: no dialog may come up
        // Compared for the restricted case alone; the empty lists of the other two make no claim
        // about sounds.
        std::vector<int32_t> sounds;
        bool opens;
    };
    auto menu = [this] { ui().press(kGXRemoteMenuButton); };
    // The dialog does not start on OK, so one Down is needed, and the settle lets focus move
    // before Select.
    auto ok = [this] {
        ui().press(kGXRemoteDownButton);
        ui().settle();
        ui().press(kGXRemoteSelectButton);
    };
    const Case cases[] = {
        {"restricted", true, nullptr, {17}, false},
        {"menu", false, menu, {}, false},
        {"ok", false, ok, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restrict(c.restricted);
        openList();
        EXPECT_EQ(shownRow(0, 0)->isDimmed(), c.restricted);
        bool asked = false;
        // Armed before the row is selected, because the dialog is answered while that select is
        // still running. The restricted case arms nothing, so asked stays false there.
        if (c.answer)
            onceModal([&] {
                asked = GXDialog::isDialogPostedWithIdentifier("ProfileAddConfirm");
                c.answer();
            });
        std::vector<int32_t> sounds = soundsOf([&] { select(list(), 0, 0); });
        EXPECT_EQ(asked, c.answer != nullptr);
        if (c.restricted) {
            EXPECT_EQ(sounds, c.sounds);
        }
        EXPECT_EQ(dynamic_cast<InstallationStandIn*>(top()) != nullptr, c.opens);
        // Clears the whole stack, since the OK case leaves the installation screen above the list.
        for (auto& controller : ui().stack().controllers()) ui().stack().removeController(controller);
        ui().settle();
    }
}

// The inspector: the pairs a profile has, in order, and the date in the locale's month-day-year.
TEST_F(SettingsProfileViewControllerTest, TheInspectorShowsOnlyThePairsTheProfileHas) {
    // Day 31 cannot be a month, so swapping day and month would change the text. A year taken from
    // United States week numbering would also show, as 2027.
    pf::Date lastDay = dateFromYearMonthDayHourMinuteSecondTimeZone(2026, 12, 31, 12, 0, 0, "");
    profiles::Profile bare;
    bare.uuid = "P-1";
    bare.installDate = lastDay;
    // Starting from a copy keeps uuid and date equal, so the extra pairs of the second case can
    // come only from the fields set below.
    profiles::Profile full = bare;
    full.signerSummary = "Example CA";
    full.description = "Office Wi-Fi";
    full.organization = "Example Ltd";
    // The two summaries are expected as one value joined by a line break; the comma inside the
    // first stays as it is.
    full.payloadSummaries = {"Office, Guest", "Office CA"};
    struct Case {
        const char* name;
        profiles::Profile profile;
        std::vector<std::string> labels, values;
    };
    // Status, install date and payload appear in both cases, the payload with an empty value when
    // there are no summaries. An empty description or organization drops its label as well as its
    // value. Labels are listed as keys and translated before the comparison.
    const Case cases[] = {
        {"unsigned, no details",
         bare,
         {"WQUSettingsSignedUnsignedStatus", "WQUSettingsProfileInspectorInstallDate", "WQUSettingsProfileInspectorPayload"},
         {text("WQUSettingsUnsigned"), "12/31/2026", ""}},
        {"everything",
         full,
         {"WQUSettingsSignedUnsignedStatus", "WQUSettingsProfileInspectorDescription",
          "WQUSettingsProfileInspectorOrganization", "WQUSettingsProfileInspectorInstallDate",
          "WQUSettingsProfileInspectorPayload"},
         {"Example CA", "Office Wi-Fi", "Example Ltd", "12/31/2026", "Office, Guest\nOffice CA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> labels, values;
        SettingsProfileInspectorViewController::_metadataForProfile(c.profile, &labels, &values);
        std::vector<std::string> expected;
        for (const std::string& key : c.labels) expected.push_back(text(key.c_str()));
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(values, c.values);
    }
    auto inspector = pf::make<SettingsProfileInspectorViewController>(full);
    EXPECT_TRUE(inspector->infoView()->wrapValueText());
    EXPECT_EQ(inspector->menuView()->title(), full.displayName);
}

// Removing from the inspector: a locked profile stays with sound 9; another goes with sound 1,
// the inspector leaves and the list below drops the row.
TEST_F(SettingsProfileViewControllerTest, RemovingFromTheInspectorIsRefusedForALockedProfile) {
    struct Case {
        const char* name;
        bool locked;
        std::vector<int32_t> sounds;
        bool removed;
    };
    const Case cases[] = {{"locked", true, {9}, false}, {"unlocked", false, {1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(named("P-1", "Office", c.locked));
        pf::Ref<SettingsProfileInspectorViewController> inspector = openInspectorOfTheOnlyProfile();
        ASSERT_TRUE(inspector);
        EXPECT_EQ(inspector->menuView()->title(), "Office");
        GXListView& rows = *inspector->menuView()->list();
        auto* remove = dynamic_cast<GXMenuItem*>(rows.visibleRowAtIndexPath(*pf::IndexPath::make(0, 0)));
        ASSERT_TRUE(remove);
        EXPECT_EQ(remove->text(), text("WQUSettingsProfileInspectorRemove"));
        // A locked profile's row is dimmed but can still be selected, and that select is what
        // gives the refusal sound.
        EXPECT_EQ(remove->isDimmed(), c.locked);
        std::vector<int32_t> sounds = soundsOf([&] { select(rows, 0, 0); });
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(profiles::profileWithUUID("P-1").has_value(), !c.removed);
        if (c.removed) {
            // Compares addresses: the list that opened the inspector must be on top again, not a
            // new one.
            EXPECT_EQ(top(), screen.get());
            // The list learns of the removal from the service's announcement, so the count is
            // waited for. With the last profile gone its section goes too, leaving the add row.
            EXPECT_TRUE(waitForRows(0));
            EXPECT_EQ(screen->numberOfSectionsInList(list()), 1);
        } else {
            EXPECT_EQ(top(), inspector.get());
            // The service removes even a locked profile, so the refusal comes from the inspector.
            // Removing it here lets the next case install P-1 afresh.
            ASSERT_TRUE(profiles::removeProfileWithUUID("P-1"));
        }
        for (auto& controller : ui().stack().controllers()) ui().stack().removeController(controller);
        ui().settle();
    }
}

// With restrictions on, removing waits for the passcode: leaving the passcode screen keeps the
// profile, the right passcode removes it and leaves the inspector.
TEST_F(SettingsProfileViewControllerTest, WithRestrictionsOnRemovingAsksForThePasscode) {
    vtest::writePasscodePictures(root().path() + "/Applications/Vimmera.app");
    GXParentalControlManager::installStartupService();
    auto manager = GXParentalControlManager::sharedInstance();
    // The passcode is set before access control is switched on, so there is a passcode to ask for
    // once restrictions apply.
    ASSERT_TRUE(manager->setPin("1234"));
    manager->setAccessControlEnabled(true);
    struct Case {
        const char* name;
        std::optional<std::string> passcode;  // none: Menu on the passcode screen
        bool removed;
    };
    const Case cases[] = {{"left without the passcode", std::nullopt, false}, {"the passcode", "1234", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(named("P-1", "Office"));
        pf::Ref<SettingsProfileInspectorViewController> inspector = openInspectorOfTheOnlyProfile();
        ASSERT_TRUE(inspector);
        select(*inspector->menuView()->list(), 0, 0);
        auto* passcode = dynamic_cast<GXParentalControlsPasscodeController*>(top());
        ASSERT_TRUE(passcode);
        EXPECT_EQ(passcode->mode(), GXParentalControlsPasscodeController::kModeEnter);
        EXPECT_TRUE(profiles::profileWithUUID("P-1").has_value()) << "nothing goes before the passcode";
        if (c.passcode) {
            // Enters a digit by turning it up from 0, then moves right to the next. For "1234"
            // that is 1, 2, 3 and 4 Ups with a Right after each digit, and the Select below
            // submits the whole code.
            for (char digit : *c.passcode) {
                for (int turns = 0; turns < digit - '0'; ++turns) ui().press(kGXRemoteUpButton);
                ui().press(kGXRemoteRightButton);
            }
            ui().press(kGXRemoteSelectButton);
        } else {
            ui().press(kGXRemoteMenuButton);
        }
        ui().settle();
        EXPECT_EQ(profiles::profileWithUUID("P-1").has_value(), !c.removed);
        // The two screens are different pointer types, so one branch is cast to the common base to
        // give the conditional a single type.
        EXPECT_EQ(top(), c.removed ? static_cast<GXController*>(screen.get()) : inspector.get());
        if (!c.removed) {
            ASSERT_TRUE(profiles::removeProfileWithUUID("P-1"));
        }
        for (auto& controller : ui().stack().controllers()) ui().stack().removeController(controller);
        ui().settle();
    }
    (void)manager->setPin(std::nullopt);
    // The shared manager is process-wide, so it is cleared for later tests, after its passcode has
    // been taken off.
    GXParentalControlManagerInterface::setShared(nullptr);
}

}  // namespace
