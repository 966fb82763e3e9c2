#include "apps/settings/SettingsResetController.h"

#include "apps/settings/SettingsGeneralViewController.h"
#include "apps/settings/SettingsRestoreController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsSystemScreens.h"
#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/ObliterationService.h"
#include "platform/services/SystemApplicationService.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "shell/services/PFDeviceKRXAdditions.h"
#include "system/softwareupdate/KRXSWUDownloadController.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/assets/SilentListener.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace settingstest;

constexpr const char* kResetAllCounter = "com.zelto.vimmera.settings.resetall";
constexpr const char* kResetFailedCounter = "com.zelto.vimmera.settings.resetall.failed";
constexpr const char* kRestoreCounter = "com.zelto.vimmera.settings.restore";

// The reset screen over General, with the real erase request in the test's box root and an update
// director whose engine only records the events it is handed.
class SettingsResetControllerTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        ui().captureLog({"settings", "GXLog", "KRXSWU"}, 5);
        PFDeviceInterface::setShared(&PFDeviceKRXAdditions::currentDevice());
        pf::SystemApplicationService::setShutDownHandler([this](bool reboot) { shutDowns.push_back(reboot); });
        KRXSWUpdateDirector::setSharedForTesting(KRXSWUpdateDirector::makeForTesting(
            {[this](const std::string& event) {
                 events.push_back(event);
                 if (engine) engine->processEvent(event);
             },
             [this] { return checking; },
             [this] { return downloading; }, [] { return false; }, [](const std::string&) {}}));
        SettingsSystemScreens::registerAll();
    }
    void TearDown() override {
        GXDialog::autoDismissAllDialogs();
        engine = nullptr;
        SettingsScreens::registerScreen("SettingsResetController", nullptr);
        SettingsScreens::registerScreen("SettingsTimeZoneController", nullptr);
        KRXSWUpdateDirector::setSharedForTesting(nullptr);
        pf::SystemApplicationService::setShutDownHandler(nullptr);
        pf::ObliterationService::setUnavailableForTesting(false);
        PFDeviceInterface::setShared(&device);
        SettingsScreenTest::TearDown();
    }

    void openReset() {
        general = SettingsGeneralViewController::init();
        open(general);
        pf::Ref<GXController> made = SettingsScreens::makeScreen("SettingsResetController");
        reset = pf::dynamicCast<SettingsResetController>(made);
        ASSERT_TRUE(reset);
        open(reset);
    }
    GXListView& list() { return *reset->menuView()->list(); }
    void select(int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    // Selects the row and answers its confirmation with the steps, checking the dialog's name.
    void answer(int32_t row, const char* identifier, std::function<void()> steps) {
        bool asked = false;
        onceModal([&, identifier, steps] {
            asked = GXDialog::isDialogPostedWithIdentifier(identifier);
            steps();
        });
        select(row);
        EXPECT_TRUE(asked) << identifier;
    }
    void confirmSecondButton() {
        ui().press(kGXRemoteDownButton);
        ui().settle();
        ui().press(kGXRemoteSelectButton);
    }
    static int64_t counter(const char* key) { return pf::AggregateDictionary::shared().scalarValueForKey(key); }
    static bool eraseRequested() { return pf::fileExists(pf::boxPath(pf::ObliterationService::kRequestPath)); }

    pf::Ref<SettingsGeneralViewController> general;
    pf::Ref<SettingsResetController> reset;
    std::vector<std::string> events;
    // When set, the director's events also reach this real engine.
    pf::Ref<KRXSWUpdateEngine> engine;
    std::vector<bool> shutDowns;
    bool checking = false;
    bool downloading = false;
};

TEST_F(SettingsResetControllerTest, ThreeRowsAndALanguageChangeReturnsToGeneral) {
    openReset();
    EXPECT_EQ(reset->menuView()->title(), text("WQUSettingReset"));
    EXPECT_EQ(reset->menuView()->menuDescription(), text("SettingsResetAndRestoreInfoText"));
    ASSERT_EQ(reset->listNumberOfRowsInSection(list(), 0), 3);
    const char* keys[] = {"SettingsCancel", "SettingsResetAll", "SettingsRestore"};
    for (int32_t row = 0; row < 3; ++row) {
        auto item = pf::dynamicCast<GXMenuItem>(*reset->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(0, row)));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), text(keys[row]));
    }

    ui().pushController(pf::make<GXTextWithSpinnerController>("", ""));
    ui().settle();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXLanguageChanged, nullptr,
                                                                               pf::Value::dictionary({}));
    ui().settle();
    EXPECT_EQ(top(), general.get()) << "a language change returns to General";

    open(reset);
    select(SettingsResetController::kCancelRow);
    EXPECT_EQ(top(), general.get()) << "\"SettingsCancel\" pops the screen";
}

TEST_F(SettingsResetControllerTest, DecliningEitherConfirmationChangesNothing) {
    struct Case {
        const char* how;
        std::function<void()> steps;
    };
    const Case answers[] = {
        {"SettingsCancel", [this] { ui().press(kGXRemoteSelectButton); }},
        {"Menu", [this] { ui().press(kGXRemoteMenuButton); }},
        {"dismissed", [] { GXDialog::autoDismissAllDialogs(); }},
    };
    struct Row {
        int32_t row;
        const char* identifier;
    };
    const Row rows[] = {{SettingsResetController::kResetAllRow, "ResetAllModalIdentifier"},
                        {SettingsResetController::kRestoreRow, "RestoreModalIdentifier"}};
    openReset();
    for (const Row& r : rows) {
        for (const Case& c : answers) {
            SCOPED_TRACE(std::string(r.identifier) + " answered by " + c.how);
            int64_t resets = counter(kResetAllCounter);
            int64_t restores = counter(kRestoreCounter);
            answer(r.row, r.identifier, c.steps);
            ui().advance(kSettingsRestartDelaySeconds + 1);
            EXPECT_EQ(top(), reset.get());
            EXPECT_EQ(counter(kResetAllCounter), resets);
            EXPECT_EQ(counter(kRestoreCounter), restores);
            EXPECT_FALSE(eraseRequested());
            EXPECT_TRUE(events.empty());
            EXPECT_TRUE(shutDowns.empty());
        }
    }
}

TEST_F(SettingsResetControllerTest, ResetAllAsksForTheEraseShowsTheSpinnerAndRestarts) {
    openReset();
    int64_t before = counter(kResetAllCounter);
    list().selectRowAtIndexPath(*pf::IndexPath::make(0, SettingsResetController::kResetAllRow));
    ui().settle();
    onceModal([this] { confirmSecondButton(); });
    ui().press(kGXRemoteSelectButton);
    // The spinner never comes to rest, so time is moved by hand from here on.
    ui().runUntilIdle();
    EXPECT_EQ(counter(kResetAllCounter), before + 1);
    auto* spinner = dynamic_cast<GXTextWithSpinnerController*>(top());
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->title(), "");

    auto data = pf::readRegularFileNoFollow(pf::boxPath(pf::ObliterationService::kRequestPath), 1 << 20);
    ASSERT_TRUE(data);
    pf::Value request = pf::propertyListWithData(*data);
    EXPECT_EQ(request["ObliterationType"].stringValue(), "ObliterateDataPartition");
    EXPECT_TRUE(request["DisplayProgressBar"].isBool() && request["DisplayProgressBar"].boolValue());
    EXPECT_TRUE(request["ExclusionPaths"].isArray() && request["ExclusionPaths"].arrayValue().empty());

    ui().advance(kSettingsRestartDelaySeconds - 0.5);
    EXPECT_TRUE(shutDowns.empty()) << "the spinner shows first";
    ui().advance(0.5);
    EXPECT_EQ(shutDowns, std::vector<bool>{true});
}

TEST_F(SettingsResetControllerTest, AFailedEraseIsCountedAndShownAndTheScreenStays) {
    pf::ObliterationService::setUnavailableForTesting(true);
    openReset();
    int64_t failures = counter(kResetFailedCounter);
    bool alerted = false;
    onceModal([&] {
        confirmSecondButton();
        // The failure alert follows the confirmation in a loop of its own.
        onceModal([&] {
            alerted = GXDialog::isDialogPostedWithIdentifier("SettingsResetFailedModalIdentifier");
            ui().press(kGXRemoteSelectButton);
        });
    });
    select(SettingsResetController::kResetAllRow);
    EXPECT_TRUE(alerted);
    EXPECT_EQ(counter(kResetFailedCounter), failures + 1);
    EXPECT_EQ(top(), reset.get());
    ui().advance(kSettingsRestartDelaySeconds + 1);
    EXPECT_TRUE(shutDowns.empty());
    EXPECT_FALSE(eraseRequested());
}

TEST_F(SettingsResetControllerTest, WithRestrictionsOnThePasscodeComesFirst) {
    GXParentalControlManager::installStartupService();
    auto manager = GXParentalControlManager::sharedInstance();
    ASSERT_TRUE(manager->setPin("1234"));
    manager->setAccessControlEnabled(true);
    pf::Ref<GXController> made = SettingsScreens::makeScreen("SettingsResetController");
    EXPECT_NE(dynamic_cast<GXParentalControlsPasscodeController*>(made.get()), nullptr);

    GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
    EXPECT_FALSE(SettingsScreens::makeScreen("SettingsResetController")) << "no passcode screen, nothing opens";
    (void)manager->setPin(std::nullopt);
    GXParentalControlManagerInterface::setShared(nullptr);
    EXPECT_TRUE(dynamic_cast<SettingsResetController*>(SettingsScreens::makeScreen("SettingsResetController").get()));
}

TEST_F(SettingsResetControllerTest, ARestoreIsRefusedWhileAnUpdateRuns) {
    struct Case {
        const char* name;
        bool checking;
        bool downloading;
    };
    const Case cases[] = {{"checking", true, false}, {"downloading", false, true}};
    openReset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checking = c.checking;
        downloading = c.downloading;
        int64_t restores = counter(kRestoreCounter);
        bool refused = false;
        onceModal([&] {
            confirmSecondButton();
            onceModal([&] {
                refused = GXDialog::isDialogPostedWithIdentifier("SettingsRestoreUpdatingModalIdentifier");
                ui().press(kGXRemoteSelectButton);
            });
        });
        select(SettingsResetController::kRestoreRow);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(logged("RESTORE: Did not start restore - update downloading."));
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(counter(kRestoreCounter), restores);
        EXPECT_EQ(top(), reset.get());
    }
}

TEST_F(SettingsResetControllerTest, ARestoreRunsWhileItsScreenIsUpAndLeavesNoEraseFlag) {
    struct Case {
        const char* how;
        bool cancel;
    };
    const Case cases[] = {{"popped", false}, {"cancelled", true}};
    openReset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        events.clear();
        int64_t restores = counter(kRestoreCounter);
        answer(SettingsResetController::kRestoreRow, "RestoreModalIdentifier", [this] { confirmSecondButton(); });
        auto* restore = dynamic_cast<SettingsRestoreController*>(top());
        ASSERT_NE(restore, nullptr);
        EXPECT_EQ(counter(kRestoreCounter), restores + 1);
        EXPECT_EQ(events, std::vector<std::string>{"restore-request"});
        EXPECT_EQ(restore->cancelTitle(), text("SettingsRestore"));
        EXPECT_EQ(restore->cancelText(), text("SettingsRestoreCancelText"));
        // What the engine sets for a restore.
        sharedDorvanePreferences()->setBoolForKey(true, "ObliterateOnLaunch");
        if (c.cancel) {
            onceModal([this] { confirmSecondButton(); });
            ui().press(kGXRemoteMenuButton);
            ui().settle();
            EXPECT_EQ(events, (std::vector<std::string>{"restore-request", "cancel-update"}));
        } else {
            ui().stack().removeController(pf::Ref<GXController>(restore));
        }
        ui().settle();
        EXPECT_EQ(top(), reset.get());
        EXPECT_TRUE(logged("RESTORE: Clearing obliterate flag (popped)."));
        EXPECT_TRUE(logged("RESTORE: Checking obliterate flag: 0"));
        EXPECT_TRUE(KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain)->objectForKey("ObliterateOnLaunch").isNull());
    }
}

}  // namespace

namespace {

// The scheduler's background check fires while a restore is under way: the real engine refuses it
// and says so as a finished check with nothing available. The restore screen stays up and the
// erase flag with it, so that the restore that goes on still erases the box.
TEST_F(SettingsResetControllerTest, ABackgroundCheckDuringARestoreLeavesTheRestoreAndItsEraseFlag) {
    auto catalogue = std::make_unique<vtest::SilentListener>();  // the restore's own check waits on it
    ASSERT_TRUE(pf::createDirectory(root().path() + "/etc/vimmera", true));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"SystemVersion", "7.0"},
                                                                   {"SystemBuildVersion", "12A100"},
                                                                   {"ProductType", "Box4,1"}}),
                                            root().path() + "/etc/vimmera/device.plist", pf::PropertyListFormat::XML));
    KRXDevice::reloadForTesting();
    ASSetAssetServerURLForAssetType(catalogue->url("catalogue.xml"), kASAssetTypeSoftwareUpdate);
    engine = pf::make<KRXSWUpdateEngine>();
    ASSERT_TRUE(vtest::runHarnessUntil(ui(), [&] { return engine->currentState() == "idle"; }));

    openReset();
    answer(SettingsResetController::kRestoreRow, "RestoreModalIdentifier", [this] { confirmSecondButton(); });
    auto* restore = dynamic_cast<SettingsRestoreController*>(top());
    ASSERT_NE(restore, nullptr);
    ASSERT_TRUE(vtest::runHarnessUntil(ui(), [&] { return engine->currentState() == "manual-check"; }));
    sharedDorvanePreferences()->setBoolForKey(true, "ObliterateOnLaunch");

    size_t mark = ui().notificationsRecorded();
    engine->processEvent("auto-check-fired");
    ASSERT_TRUE(vtest::runHarnessUntil(ui(), [&] { return ui().notificationCount(KRXSWUCheckFinished, mark) == 1; }));
    ui().settle();
    EXPECT_EQ(top(), restore);
    EXPECT_EQ(engine->currentState(), "manual-check");
    EXPECT_TRUE(sharedDorvanePreferences()->boolForKeyDefaultValue("ObliterateOnLaunch", false));
    EXPECT_FALSE(logged("RESTORE: Clearing obliterate flag"));
    EXPECT_EQ(events, std::vector<std::string>{"restore-request"});

    // The restore's own check failing (its catalogue server gone) still ends it: the error is
    // shown, the screen leaves and the flag goes with it.
    onceModalWhen([] { return GXDialog::isDialogPostedWithIdentifier("UpdateCheckErrorModalIdentifier"); },
                  [this] { ui().press(kGXRemoteSelectButton); });
    catalogue = nullptr;
    ASSERT_TRUE(vtest::runHarnessUntil(ui(), [&] { return engine->currentState() == "idle" && top() != restore; }));
    ui().settle();
    EXPECT_EQ(top(), reset.get());
    EXPECT_TRUE(logged("Posting check error"));
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    EXPECT_TRUE(sharedDorvanePreferences()->objectForKey("ObliterateOnLaunch").isNull());

    engine = nullptr;
    ASSetAssetServerURLForAssetType("", kASAssetTypeSoftwareUpdate);
    KRXDevice::reloadForTesting();
}

}  // namespace
