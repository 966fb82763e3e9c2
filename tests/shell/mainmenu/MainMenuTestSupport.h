#pragma once

#include "shell/app/KRXChannelRuntime.h"
#include "channels/script/KRXMerchantAppliance.h"
#include "media/model/GXMediaTypeLookup.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/mainmenu/GXApplianceIconManager.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/GXBaseAppliance.h"
#include "shell/mainmenu/KRXMainMenuButtonGrid.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "shell/mainmenu/KRXMainMenuServices.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "tests/support/shell/DemoBundle.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/appliances/GXTopShelfController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vtest {

// A plain screen an appliance opens.
class ApplianceScreen final : public GXController {
public:
    explicit ApplianceScreen(std::string name) : name(std::move(name)) { setTitle(this->name); }
    const std::string name;
};

// The top shelf of an appliance: a shelf view showing a logo that takes the focus.
class TestTopShelf final : public pf::Object, public GXTopShelfController {
public:
    explicit TestTopShelf(pf::IRef<GXAppliance> appliance) : _appliance(std::move(appliance)) {
        _view = pf::make<GXTopShelfView>();
        _view->setState(GXTopShelfView::kStateShelf);
        _view->setAcceptsFocus(true);
    }
    GXTopShelfView* mainMenuShelfView() override { return _view.get(); }
    void refresh() override { ++refreshes; }
    pf::IRef<GXAppliance> appliance() const override { return _appliance; }
    int refreshes = 0;

private:
    pf::IRef<GXAppliance> _appliance;
    pf::Ref<GXTopShelfView> _view;
};

// An appliance of the store's merchant whose screen, shelf and categories the test decides.
class TestAppliance final : public GXBaseAppliance {
public:
    using GXBaseAppliance::GXBaseAppliance;
    pf::Ref<GXController> applianceController() override {
        if (applianceInfo()->info()["test-no-screen"].boolValue()) return nullptr;
        return pf::make<ApplianceScreen>(applianceInfo()->key());
    }
    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier, const pf::Value&) override {
        return pf::make<ApplianceScreen>(applianceInfo()->key() + "/" + identifier);
    }
    pf::Ref<pf::Object> topShelfController() override {
        if (!applianceInfo()->info()["test-shelf"].boolValue()) return nullptr;
        return pf::make<TestTopShelf>(pf::IRef<GXAppliance>(pf::Ref<TestAppliance>(this)));
    }
};

// The store's merchant, contributing the appliances a test gives it.
class TestStoreMerchant final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    pf::Value appDefinitions() override { return definitions; }
    static inline pf::Value definitions = pf::Value::array();
};

// Parental controls with modes by name ("merchant:X") and a record of what was set.
class TestParental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return on; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForApplianceCategoryIdentifier(const std::string&, const std::string&) override { return 0; }
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string&, const std::string&) override {
        return 0;
    }
    int32_t accessModeForMerchantIdentifier(const std::string& merchant) override {
        auto it = modes.find(merchant);
        return it == modes.end() ? 0 : it->second;
    }
    void setAccessModeForMerchantIdentifier(int32_t mode, const std::string& merchant) override {
        modes[merchant] = mode;
        set.push_back(merchant + "=" + std::to_string(mode));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXParentalControlAppliancesAccessChanged,
                                                                            nullptr);
    }
    bool on = false;
    std::map<std::string, int32_t> modes;
    std::vector<std::string> set;
};

// Makes plain passcode screens and remembers them, so that a test can post their outcome.
class TestPasscodes final : public GXParentalControlsPasscodeControllerInterface {
public:
    pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded, bool) override {
        return guarded;
    }
    pf::Ref<GXController> passcodeControllerWithTitlePromptModeHideDigitsUserInfo(const std::string& title,
                                                                                const std::string&, int32_t mode,
                                                                                bool hide, const pf::Value& info) override {
        auto screen = pf::make<ApplianceScreen>("passcode " + title);
        made.push_back(screen);
        modes.push_back(mode);
        hidden.push_back(hide);
        userInfos.push_back(info);
        return screen;
    }
    std::vector<pf::Ref<ApplianceScreen>> made;
    std::vector<int32_t> modes;
    std::vector<bool> hidden;
    std::vector<pf::Value> userInfos;
};

// One recording double for the services the main menu calls elsewhere; every call as a string.
class RecordingServices final : public KRXMainMenuServices {
public:
    pf::Ref<GXController> privacyWelcomeControllerForAppliance(GXAppliance& appliance, WelcomeDismissal dismissed) override {
        calls.push_back("welcome " + appliance.applianceInfo()->key());
        if (!appliance.applianceInfo()->privacy()["bundle-identifier"].isString()) return nullptr;
        welcomeDismissed = std::move(dismissed);
        return pf::make<ApplianceScreen>("welcome");
    }
    void noteApplianceDidStart(const std::string& key) override { calls.push_back("started " + key); }
    void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override {
        calls.push_back(std::string("ignore ") + (ignore ? "YES " : "NO ") + client);
    }
    void unregisterIgnorePlayPauseForClient(const std::string& client) override { calls.push_back("unignore " + client); }
    void sleepDevice() override { calls.push_back("sleep"); }
    void setNeedsUpdateRentals() override { calls.push_back("rentals"); }
    size_t count(const std::string& call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }
    std::vector<std::string> calls;
    WelcomeDismissal welcomeDismissed;
};

// A description of a store appliance.
inline pf::Value storeAppliance(const std::string& key, bool primary, double order, pf::Value extra = pf::Value::dictionary()) {
    pf::Value description = pf::Value::dictionary({{"DVApplianceIdentifier", key},
                                                   {"DVApplianceName", key},
                                                   {"DVPrimaryAppliance", primary},
                                                   {"DVAppliancePreferedOrderValue", order},
                                                   {"DVPrincipalClass", "KRXMusicAppliance"}});
    for (const auto& [name, value] : extra.dictionaryValue()) description.setObjectForKey(value, name);
    return description;
}

// The main menu on the harness's stack, fed by a coordinator and an appliance manager over the
// test's bundle: the demo bundle laid over a copy of the program's resources, or, with
// `storeAppliances` given, the store merchant's appliances the test names (and no channels).
class MainMenuTest : public UIHarnessTest {
protected:
    std::string bundlePath() const { return root().path() + "/Applications/Vimmera.app"; }

    void TearDown() override {
        // Dialogs live beside the stack; none is left for the next test.
        for (const char* dialog : {"EditGridHintDialog", "ApplianceIconContextualMenu"})
            GXDialog::dismissDialogWithIdentifier(dialog);
        if (menu) ui().settle();
        menu = nullptr;
        manager = nullptr;
        coordinator = nullptr;
        GXApplianceManager::setSingleton(nullptr);
        KRXMerchantCoordinator::setSingleton(nullptr);
        GXApplianceIconManager::setSharedInstanceForTesting(nullptr);
        KRXMerchantAppliance::unregisterAllTopShelfControllerClassesForTesting();
        GXApplianceManager::unregisterAllApplianceClassesForTesting();
        KRXMerchantCoordinator::unregisterAllMerchantClassesForTesting();
        GXParentalControlManagerInterface::setShared(nullptr);
        GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
        KRXMainMenuServices::setShared(nullptr);
        GXFeatureManager::setSingleton(nullptr);
        KRXSettingsFacadeInterface::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        UIHarnessTest::TearDown();
    }

    // The demo bundle over a copy of the program's resources, or those resources alone.
    void layDemoBundle(bool withDemo) { vtest::layDemoBundle(bundlePath(), withDemo); }

    // The program's own appliance descriptors in the bundle, for a test that registers the
    // appliance class it checks; before start(false).
    void layBuiltinAppliances() {
        namespace fs = std::filesystem;
        fs::create_directories(bundlePath());
        for (const auto& entry : fs::directory_iterator(VIMMERA_TEST_BUILTIN_APPLIANCES))
            fs::copy_file(entry.path(), fs::path(bundlePath()) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        applianceClasses = {};
    }

    // Starts the harness over the bundle, the merchants and appliances, and pushes the menu.
    void start(bool withDemo = true, bool useStoreAppliances = false) {
        layDemoBundle(withDemo);
        if (!localBags.empty()) {
            ASSERT_TRUE(pf::writePropertyListToFile(pf::Value(localBags), bundlePath() + "/AugmentedPartners.plist",
                                                    pf::PropertyListFormat::XML));
        }
        for (const auto& name : builtinAppliances)
            std::filesystem::copy_file(std::filesystem::path(VIMMERA_TEST_BUILTIN_APPLIANCES) / name,
                                       std::filesystem::path(bundlePath()) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        if (useStoreAppliances) {
            // No local bags: the store merchant alone, with the test's appliances.
            std::filesystem::remove(bundlePath() + "/AugmentedPartners.plist");
            for (const auto& entry : std::filesystem::directory_iterator(bundlePath()))
                if (entry.path().extension() == ".appliance") std::filesystem::remove(entry.path());
        }
        ui();
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundlePath());
        GXThemeInfo::sharedTheme()->purgeCache();
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        GXMediaTypeLookup::install();
        // Pictures are looked up for the display height the settings give.
        KRXSettingsFacade::initializePlatformFacade();
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        GXParentalControlManagerInterface::setShared(&parental);
        GXParentalControlsPasscodeControllerInterface::setShared(&passcodes);
        KRXMainMenuServices::setShared(&services);
        KRXInstallChannelRuntime();
        auto makeTestAppliance = [](pf::Ref<GXApplianceInfo> info) {
            return pf::IRef<GXAppliance>(pf::make<TestAppliance>(std::move(info)));
        };
        for (const auto& name : applianceClasses) GXApplianceManager::registerApplianceClass(name, makeTestAppliance);
        if (useStoreAppliances) {
            KRXMerchantCoordinator::registerMerchantClass("KRXMerchant_LMRS", [](pf::Ref<GXMerchantInfo> info) {
                return pf::Ref<KRXMerchant>(pf::make<TestStoreMerchant>(std::move(info)));
            });
        }
        KRXMerchantAppliance::registerTopShelfControllerClass("DemoTopShelfController", [](GXAppliance& appliance) {
            auto* object = dynamic_cast<pf::Object*>(&appliance);
            return pf::Ref<pf::Object>(pf::make<TestTopShelf>(pf::IRef<GXAppliance>(pf::Ref<pf::Object>(object), &appliance)));
        });
        GXApplianceIconManager::setSharedInstanceForTesting(nullptr);
        coordinator = pf::make<KRXMerchantCoordinator>();
        KRXMerchantCoordinator::setSingleton(coordinator);
        bool done = false;
        coordinator->_updateMerchants([&] { done = true; });
        ASSERT_TRUE(spin([&] { return done; }));
        manager = pf::make<GXApplianceManager>();
        GXApplianceManager::setSingleton(manager);
        manager->bindMerchantsToCoordinator(coordinator);
        ASSERT_TRUE(spin([&] { return appliancesLoaded(); }));
        menu = KRXMakeMainMenuController(ui().stack());
        ui().runUntilIdle();
        ui().settle();
    }

    // Whether the appliance manager has loaded what the menu is to show.
    virtual bool appliancesLoaded() { return !manager->arrangedApplianceObjects().empty(); }

    // Runs the main thread's work until `done` holds; the user-added sites load on a worker.
    bool spin(const std::function<bool()>& done) {
        for (int pass = 0; pass < 5000 && !done(); ++pass) {
            ui().runUntilIdle();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::vector<std::string> keys(const KRXMainMenuController::Appliances& list) const {
        std::vector<std::string> out;
        for (const auto& appliance : list) out.push_back(appliance->applianceInfo()->key());
        return out;
    }
    GXControl* containerFocus() const { return menu->containerView()->focusedControl(); }
    size_t soundCount(int32_t sound) {
        auto sounds = ui().soundsPlayed();
        return size_t(std::count(sounds.begin(), sounds.end(), sound));
    }

    // The appliance classes start() registers, each making a TestAppliance.
    std::vector<std::string> applianceClasses = {"KRXMusicAppliance", "COMPUTERSAppliance", "SETTINGSAppliance"};
    // The program's own appliance descriptors (file names) start() lays beside the bundle's.
    std::vector<std::string> builtinAppliances;
    // Vendor bags start() ships in the bundle, in place of any the bundle has.
    std::vector<pf::Value> localBags;
    TestParental parental;
    TestPasscodes passcodes;
    RecordingServices services;
    pf::Ref<KRXMerchantCoordinator> coordinator;
    pf::Ref<GXApplianceManager> manager;
    pf::Ref<KRXMainMenuController> menu;
};

}  // namespace vtest
