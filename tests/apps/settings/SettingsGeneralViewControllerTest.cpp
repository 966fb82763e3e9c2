#include "apps/settings/SettingsGeneralViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/SystemApplicationService.h"
#include "settings/GXProfileManagerInterface.h"
#include "apps/settings/SettingsAboutViewController.h"
#include "apps/settings/SettingsDeviceNameController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/KRXRetailDemoModeManagerInterface.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controls/GXRetailHiddenMenuItem.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "apps/settings/SettingsMetadataView.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace settingstest;

class Profiles final : public GXProfileManagerInterface {
public:
    Profiles() { setShared(this); }
    ~Profiles() override { setShared(nullptr); }
    bool hasProfileWithUUID(const std::string&) override { return false; }
    void startWatchingForConfigurationChanges() override {}
    size_t installedProfileCount() override { return count; }
    size_t count = 0;
};

class DemoManager final : public KRXRetailDemoModeManagerInterface {
public:
    explicit DemoManager(std::string dir) : cacheDir(std::move(dir)) { setShared(this); }
    ~DemoManager() override { setShared(nullptr); }
    void checkAndStart() override {}
    std::string retailDemoCacheDir() override { return cacheDir; }
    std::string cacheDir;
};

// A screen of another feature, known by the class name it was registered under.
class OtherScreen final : public GXViewController {
public:
    explicit OtherScreen(std::string name) : className(std::move(name)) { setView(GXControl::control()); }
    std::string className;
};

const char* const kOtherScreens[] = {"SettingsNetworkViewController", "SettingsProfileViewController",
                                     "SettingsLegalController"};

class SettingsGeneralTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        for (const char* name : kOtherScreens)
            SettingsScreens::registerScreen(name, [name] { return pf::Ref<GXController>(pf::make<OtherScreen>(name)); });
        pf::SystemApplicationService::setShutDownHandler([this](bool reboot) { shutDowns.push_back(reboot); });
        sharedDorvanePreferences()->setBoolForKey(false, kSettingsEnableFeatureEnablerKey);
    }
    void TearDown() override {
        pf::SystemApplicationService::setShutDownHandler(nullptr);
        for (const char* name : kOtherScreens) SettingsScreens::registerScreen(name, nullptr);
        SettingsScreenTest::TearDown();
    }
    pf::Ref<SettingsGeneralViewController> openGeneral() {
        auto screen = SettingsGeneralViewController::init();
        open(screen);
        general = screen;
        return screen;
    }
    GXListView& list() { return *general->menuView()->list(); }
    int32_t rows() { return general->listNumberOfRowsInSection(list(), 0).value_or(-1); }
    pf::Ref<GXMenuItem> item(int32_t row) {
        return pf::dynamicCast<GXMenuItem>(*general->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(0, row)));
    }
    void focus(int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
    }
    std::vector<int32_t> soundsOf(std::function<void()> steps) {
        size_t before = ui().soundsPlayed().size();
        steps();
        auto all = ui().soundsPlayed();
        return std::vector<int32_t>(all.begin() + long(before), all.end());
    }
    std::string topClass() {
        if (auto* other = dynamic_cast<OtherScreen*>(top())) return other->className;
        if (dynamic_cast<SettingsAboutViewController*>(top())) return "SettingsAboutViewController";
        if (dynamic_cast<SettingsGeneralViewController*>(top())) return "SettingsGeneralViewController";
        return "?";
    }
    void back() {
        if (top() != general.get()) ui().stack().removeController(pf::Ref<GXController>(top()));
        ui().settle();
    }
    // The shutdown request comes once both resets have answered, on threads of their own.
    bool waitForShutDown() {
        // Each turn waits for the main queue to be handed work.
        vtest::runMainLoopUntil([&] { return !shutDowns.empty(); });
        return !shutDowns.empty();
    }

    // The box's device file holds `presses` as its store demo access sequence.
    void provisionAccessSequence(const std::vector<int32_t>& presses) {
        pf::Value sequence = pf::Value::array();
        for (int32_t press : presses) sequence.append(press);
        std::filesystem::create_directories(root().pathFor("etc/vimmera"));
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"StoreDemoAccessSequence", sequence}}),
                                                root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    }
    void press(const std::vector<int32_t>& presses) {
        for (int32_t action : presses) ui().press(action);
    }

    // This box's sequence; the one once built in was Right, Right, Left (Right).
    const std::vector<int32_t> access = {kGXRemoteLeftButton, kGXRemoteLeftButton, kGXRemoteRightButton,
                                         kGXRemoteLeftButton};
    Profiles profiles;
    pf::Ref<SettingsGeneralViewController> general;
    std::vector<bool> shutDowns;
};

TEST_F(SettingsGeneralTest, TheFeatureCodeAndProfilesRowsComeWhenShown) {
    struct Case {
        bool featureCodes;
        size_t profileCount;
        int32_t rows;
        const char* lastText;
    } cases[] = {{false, 0, 17, "Restart"}, {false, 1, 18, "Profiles"}, {true, 0, 18, "Feature Codes"},
                 {true, 2, 19, "Profiles"}};
    openGeneral();
    for (const Case& c : cases) {
        sharedDorvanePreferences()->setBoolForKey(c.featureCodes, kSettingsEnableFeatureEnablerKey);
        profiles.count = c.profileCount;
        ASSERT_EQ(rows(), c.rows) << c.featureCodes << " " << c.profileCount;
        EXPECT_EQ(item(c.rows - 1)->text(), c.lastText);
    }
    // Both hidden but profiles: the last row still opens the profiles screen.
    sharedDorvanePreferences()->setBoolForKey(false, kSettingsEnableFeatureEnablerKey);
    profiles.count = 1;
    list().reload();
    focus(17);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(topClass(), "SettingsProfileViewController");
    back();
    EXPECT_EQ(item(8)->accessories().count(kGXMenuItemAccessoryMenuArrow), 0u) << "Sleep After";
    EXPECT_EQ(item(16)->accessories().count(kGXMenuItemAccessoryMenuArrow), 0u) << "Restart";
    EXPECT_EQ(item(0)->accessories().count(kGXMenuItemAccessoryMenuArrow), 1u);
}

TEST_F(SettingsGeneralTest, TheNameRowFollowsTheDeviceNameNotice) {
    openGeneral();
    EXPECT_EQ(item(SettingsGeneralViewController::kNameRow)->rightJustifiedText(), "Vimmera");
    device.name = "Den Vimmera";
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kSettingsUserDeviceNameNotification, nullptr);
    ui().settle();
    auto* shown = dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, 1)));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rightJustifiedText(), "Den Vimmera");
}

TEST_F(SettingsGeneralTest, SleepAfterCyclesThroughItsValues) {
    auto facade = KRXSettingsFacade::sharedInstance();
    facade->setSleepTimeout(15);
    openGeneral();
    focus(SettingsGeneralViewController::kSleepRow);
    std::vector<int64_t> seen;
    std::vector<std::string> texts;
    for (int press = 0; press < 6; ++press) {
        EXPECT_EQ(soundsOf([&] { ui().press(kGXRemoteSelectButton); }), std::vector<int32_t>{10});
        seen.push_back(facade->sleepTimeout());
        texts.push_back(general->_sleepTimeoutString());
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{30, 60, 300, 600, -1, 15}));
    EXPECT_EQ(texts, (std::vector<std::string>{"30 Minutes", "1 Hour", "5 Hours", "10 Hours", "Never", "15 Minutes"}));
    facade->setSleepTimeout(45);
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(facade->sleepTimeout(), 15) << "a value the cycle does not hold starts it again";
    KRXPowerManager::setSleepTimeout(0);  // its idle timer is the process's, not this test's
}

TEST_F(SettingsGeneralTest, TheHiddenSequenceOnAboutAsksAboutStoreDemoModeAndSelectOpensAbout) {
    provisionAccessSequence(access);
    openGeneral();
    focus(SettingsGeneralViewController::kAboutRow);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(topClass(), "SettingsAboutViewController");
    back();

    focus(SettingsGeneralViewController::kAboutRow);
    press(access);
    bool asked = false;
    onceModal([&] {
        asked = GXDialog::isDialogPostedWithIdentifier("ToggleRetailModalIdentifier");
        EXPECT_EQ(ui().focusedControl()->accessibilityLabel(), "No");
        ui().press(kGXRemoteSelectButton);
    });
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_TRUE(asked);
    EXPECT_EQ(topClass(), "SettingsGeneralViewController") << "\"No\" changes nothing";
    EXPECT_FALSE(KRXDevice::isStoreDemoMode());
    EXPECT_TRUE(shutDowns.empty());

    focus(SettingsGeneralViewController::kAboutRow);
    press(access);
    onceModal([&] {
        ui().press(kGXRemoteUpButton);
        ui().settle();
        EXPECT_EQ(ui().focusedControl()->accessibilityLabel(), "Yes");
        ui().press(kGXRemoteSelectButton);
    });
    ui().press(kGXRemoteSelectButton);
    ASSERT_TRUE(waitForShutDown());
    EXPECT_TRUE(KRXDevice::isStoreDemoMode()) << "\"Yes\" enters store demo mode";
}

TEST_F(SettingsGeneralTest, TheHiddenSequenceOnLegalSwitchesTheChannelDemoMode) {
    provisionAccessSequence(access);
    openGeneral();
    focus(SettingsGeneralViewController::kLegalRow);
    press(access);
    bool asked = false;
    onceModal([&] {
        asked = GXDialog::isDialogPostedWithIdentifier("ToggleRetailChannelModeModalIdentifier");
        ui().press(kGXRemoteUpButton);
        ui().settle();
        ui().press(kGXRemoteSelectButton);
    });
    ui().press(kGXRemoteSelectButton);
    EXPECT_TRUE(asked);
    ASSERT_TRUE(waitForShutDown());
    EXPECT_TRUE(sharedDorvanePreferences()->boolForKeyDefaultValue(kSettingsInRetailChannelDemoModeKey, false));
    EXPECT_TRUE(KRXDevice::isStoreDemoMode()) << "the channel demo runs in store demo mode";
    EXPECT_EQ(topClass(), "SettingsGeneralViewController") << "the hidden sequence does not open Legal";
}

TEST_F(SettingsGeneralTest, EnteringStoreDemoModeResetsTheStoresAndRestartsOnce) {
    std::string cache = root().pathFor("var/demo-cache");
    std::filesystem::create_directories(cache);
    DemoManager demoManager(cache);
    auto preferences = sharedDorvanePreferences();
    preferences->setBoolForKey(true, kSettingsInRetailChannelDemoModeKey);
    openGeneral();
    general->_enableRetailMode(true);
    ASSERT_TRUE(waitForShutDown());
    ui().advance(0.5);
    EXPECT_EQ(shutDowns, std::vector<bool>{true});
    EXPECT_TRUE(KRXDevice::isStoreDemoMode()) << "the switch holds over the device file";
    EXPECT_TRUE(preferences->boolForKeyDefaultValue(kSettingsDownloadRetailDemoMovieKey, false));
    EXPECT_TRUE(preferences->boolForKeyDefaultValue(kSettingsDisableResumeKey, false));
    EXPECT_TRUE(std::filesystem::exists(cache));

    shutDowns.clear();
    general->_enableRetailMode(false);
    ASSERT_TRUE(waitForShutDown());
    EXPECT_FALSE(KRXDevice::isStoreDemoMode());
    EXPECT_FALSE(preferences->boolForKeyDefaultValue(kSettingsDisableResumeKey, true)) << "resume comes back";
    EXPECT_FALSE(preferences->boolForKeyDefaultValue(kSettingsInRetailChannelDemoModeKey, true));
    EXPECT_FALSE(std::filesystem::exists(cache)) << "the demo's cache goes";
}

// A box provisioned without a sequence has no demo switch: no presses ask about the demo modes,
// and About and Legal open as plain rows.
TEST_F(SettingsGeneralTest, WithoutAnAccessSequenceAboutAndLegalAreOnlyRows) {
    openGeneral();
    for (int32_t row : {int32_t(SettingsGeneralViewController::kAboutRow), int32_t(SettingsGeneralViewController::kLegalRow)}) {
        SCOPED_TRACE(row);
        focus(row);
        press({kGXRemoteRightButton, kGXRemoteRightButton, kGXRemoteLeftButton});  // the switch's sequence once
        bool asked = false;
        // Watched from a modal loop only: without a dialog it never runs.
        onceModalWhen([] { return true; }, [&] {
            asked = true;
            ui().press(kGXRemoteSelectButton);
        });
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_FALSE(asked);
        EXPECT_EQ(topClass(), row == SettingsGeneralViewController::kAboutRow ? "SettingsAboutViewController"
                                                                              : "SettingsLegalController");
        back();
    }
    EXPECT_FALSE(KRXDevice::isStoreDemoMode());
    EXPECT_TRUE(shutDowns.empty());
}

TEST_F(SettingsGeneralTest, InStoreDemoModeLockedRowsNeedTheAccessSequence) {
    provisionAccessSequence(access);
    auto demo = KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
    demo->setBoolForKey(true, KRXDevice::kKRXDeviceStoreDemoModeKey);
    ASSERT_TRUE(demo->synchronize());
    openGeneral();
    EXPECT_TRUE(pf::dynamicCast<GXRetailHiddenMenuItem>(item(SettingsGeneralViewController::kNetworkRow))->isRetailModeOn());
    focus(SettingsGeneralViewController::kNetworkRow);
    EXPECT_EQ(soundsOf([&] { ui().press(kGXRemoteSelectButton); }), std::vector<int32_t>{16});
    ui().settle();
    EXPECT_EQ(topClass(), "SettingsGeneralViewController");
    press({kGXRemoteRightButton, kGXRemoteRightButton, kGXRemoteLeftButton, kGXRemoteRightButton, kGXRemoteSelectButton});
    ui().settle();
    EXPECT_EQ(topClass(), "SettingsGeneralViewController") << "the sequence once built in opens nothing";
    press(access);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(topClass(), "SettingsNetworkViewController");
}

TEST_F(SettingsGeneralTest, RestartShowsTheWaitAndRestartsTwoSecondsLater) {
    openGeneral();
    focus(SettingsGeneralViewController::kRestartRow);
    ui().press(kGXRemoteSelectButton);
    ui().advance(0.1);
    EXPECT_NE(dynamic_cast<GXTextWithSpinnerController*>(top()), nullptr);
    ui().advance(kSettingsRestartDelaySeconds - 0.5);
    EXPECT_TRUE(shutDowns.empty());
    ui().advance(0.5);
    EXPECT_EQ(shutDowns, std::vector<bool>{true});
}

TEST_F(SettingsGeneralTest, TheUsageRowOpensProfilesOnPlayAndShowsTheIdentifierOnRight) {
    std::filesystem::create_directories(root().pathFor("etc/vimmera"));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"InverseUniqueIdentifier", "0123456789abcdefghijklmn"}}),
                                            root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    openGeneral();
    focus(SettingsGeneralViewController::kUsageRow);
    EXPECT_EQ(general->previewImageType(), SettingsGeneralViewController::kPreviewProduct);
    ui().press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_TRUE(general->showInverseDeviceID());
    focus(SettingsGeneralViewController::kUsageRow);
    EXPECT_EQ(general->previewView()->instructionsLabel()->text(),
              "Device identifier: 0123 4567 89ab cdef ghij\n klmn");
    ui().press(kGXRemotePlayPauseButton);
    ui().settle();
    EXPECT_EQ(topClass(), "SettingsProfileViewController") << "even with no profile installed";
    EXPECT_EQ(SettingsGeneralViewController::_inverseDeviceIDText("L", ""), "L");
}

TEST_F(SettingsGeneralTest, ThePreviewShowsEachRowsPicture) {
    openGeneral();
    struct Case {
        int32_t row;
        int32_t type;
        bool overlay;
    } cases[] = {{SettingsGeneralViewController::kRemotesRow, SettingsGeneralViewController::kPreviewProduct, true},
                 {SettingsGeneralViewController::kBluetoothRow, SettingsGeneralViewController::kPreviewBluetooth, false},
                 {SettingsGeneralViewController::kLanguageRow, SettingsGeneralViewController::kPreviewLanguage, false},
                 {SettingsGeneralViewController::kRegionRow, SettingsGeneralViewController::kPreviewLanguage, false},
                 {SettingsGeneralViewController::kAccessibilityRow, SettingsGeneralViewController::kPreviewProduct, false}};
    for (const Case& c : cases) {
        focus(c.row);
        EXPECT_EQ(general->previewImageType(), c.type) << c.row;
        EXPECT_EQ(general->previewView()->overlayControl()->image() != nullptr, c.overlay) << c.row;
    }
}

}  // namespace

namespace {

TEST_F(SettingsGeneralTest, AFeatureCodeGoesToTheFeatureManagerAndTheEntryLeaves) {
    sharedDorvanePreferences()->setBoolForKey(true, kSettingsEnableFeatureEnablerKey);
    openGeneral();
    focus(SettingsGeneralViewController::kFeatureCodesRow);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    auto* entry = dynamic_cast<GXTextEntryController*>(top());
    ASSERT_NE(entry, nullptr);
    entry->textField()->setString("NOSUCHCODE");
    general->textDidEndEditing(*entry->textField());
    ui().settle();
    EXPECT_EQ(topClass(), "SettingsGeneralViewController");
}

// The screens at 1080 lines: the same rows, laid out top down.
class SettingsAboutAt1080Test : public SettingsScreenTest {
protected:
    SettingsAboutAt1080Test() { screenSize = {1920, 1080}; }
};

TEST_F(SettingsAboutAt1080Test, TheRowsRunDownTheBlock) {
    auto screen = SettingsAboutViewController::init();
    open(screen);
    const auto& rows = screen->infoView()->subviews();
    ASSERT_GE(rows.size(), 10u);
    for (size_t label = 2; label < rows.size(); label += 2)
        EXPECT_LT(rows[label]->frame().origin.y, rows[label - 2]->frame().origin.y) << "row " << label / 2;
    EXPECT_GT(rows[0]->frame().size.height, 0);
    auto general = SettingsGeneralViewController::init();
    open(general);
    EXPECT_EQ(general->menuView()->list()->selectedIndexPath()->row(), 0) << "General starts on its first row";
}

}  // namespace
