#include "shell/mainmenu/GXApplianceManager.h"

#include "media/model/GXMediaTypeLookup.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "shell/mainmenu/GXBaseAppliance.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXController.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/appliances/GXApplianceInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

class Screen final : public GXController {
public:
    explicit Screen(std::string name) : name(std::move(name)) {}
    const std::string name;
};

class TestAppliance final : public GXBaseAppliance {
public:
    using GXBaseAppliance::GXBaseAppliance;
    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier, const pf::Value&) override {
        return pf::make<Screen>(applianceInfo()->key() + "/" + identifier);
    }
    void invalidateCategories() override {
        ++invalidations;
        GXBaseAppliance::invalidateCategories();
    }
    bool handlePlayUserInfo(const pf::Value& play, const pf::Value&) override { return play == pf::Value("mine"); }
    int invalidations = 0;
};

// The store's merchant, adding the built-in appliances the test gives it.
class StoreMerchant final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    pf::Value appDefinitions() override { return definitions; }
    static inline pf::Value definitions = pf::Value::array();
};

class Parental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return on; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& key, const std::string& category) override {
        return mode(key + "/" + category);
    }
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string& key, const std::string& category) override {
        return mode(key + "/" + category);
    }
    int32_t accessModeForMerchantIdentifier(const std::string& merchant) override { return mode("merchant:" + merchant); }
    int32_t mode(const std::string& what) const {
        auto it = modes.find(what);
        return it == modes.end() ? 0 : it->second;
    }
    bool on = false;
    std::map<std::string, int32_t> modes;
};

class Passcode final : public GXParentalControlsPasscodeControllerInterface {
public:
    pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded, bool hide) override {
        auto* screen = dynamic_cast<Screen*>(guarded.get());
        return pf::make<Screen>(std::string("passcode") + (hide ? " hidden " : " shown ") + (screen ? screen->name : "?"));
    }
};

pf::Value appliance(const char* key, const char* principal, pf::Value categories, bool hideIfEmpty = false) {
    pf::Value description = pf::Value::dictionary({{"DVApplianceIdentifier", key}, {"DVApplianceCategoryDescriptors", categories}});
    if (principal) description.setObjectForKey(principal, "DVPrincipalClass");
    if (hideIfEmpty) description.setObjectForKey(true, "DVHideIfNoCategories");
    return description;
}

std::vector<std::string> keysOf(const std::vector<pf::IRef<GXAppliance>>& appliances) {
    std::vector<std::string> keys;
    for (const auto& a : appliances) keys.push_back(a->applianceInfo()->key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

class ApplianceManagerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.10"}}), bundle + "/Info.plist",
                                                pf::PropertyListFormat::XML));
        ASSERT_TRUE(pf::writePropertyListToFile(
            pf::Value::array({pf::Value::dictionary({{"merchant", "demo"}, {"enabled", true}, {"menu-title", "Demo"}}),
                              pf::Value::dictionary({{"merchant", "blocked"}, {"enabled", true}})}),
            bundle + "/AugmentedPartners.plist", pf::PropertyListFormat::XML));
        ui();
        GXMediaTypeLookup::install();
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        GXParentalControlManagerInterface::setShared(&parental);
        KRXMerchantCoordinator::registerMerchantClass("KRXMerchant_LMRS", [](pf::Ref<GXMerchantInfo> info) {
            return pf::Ref<KRXMerchant>(pf::make<StoreMerchant>(std::move(info)));
        });
        auto make = [this](pf::Ref<GXApplianceInfo> info) {
            auto made = pf::make<TestAppliance>(std::move(info));
            made_.push_back(made);
            return pf::IRef<GXAppliance>(made);
        };
        for (const char* name : {"KRXMerchantAppliance", "KRXMoviesAppliance", "EvilAppliance"})
            GXApplianceManager::registerApplianceClass(name, make);
        const pf::Value oneCategory = pf::Value::array({pf::Value::dictionary({{"identifier", "top"}}),
                                                        pf::Value::dictionary({{"identifier", "store"}, {"is-store-dependent", true},
                                                                               {"generic-store-item", true}, {"is-store-category", true}})});
        StoreMerchant::definitions = pf::Value::array({
            appliance("movies", "KRXMoviesAppliance", oneCategory),
            appliance("empty", "KRXMoviesAppliance", pf::Value::array(), true),
            appliance("evil", "EvilAppliance", oneCategory),
            appliance("hidden", "KRXMoviesAppliance", oneCategory),
            pf::Value::dictionary({{"DVApplianceName", "No key"}}),
        });
        parental.modes["hidden/"] = 1;
        parental.modes["merchant:blocked"] = 1;
        coordinator = pf::make<KRXMerchantCoordinator>();
        bool done = false;
        coordinator->_updateMerchants([&] { done = true; });
        ASSERT_TRUE(spin([&] { return done; }));
        manager = pf::make<GXApplianceManager>();
    }
    void TearDown() override {
        manager = nullptr;
        coordinator = nullptr;
        GXApplianceManager::unregisterAllApplianceClassesForTesting();
        KRXMerchantCoordinator::unregisterAllMerchantClassesForTesting();
        GXParentalControlManagerInterface::setShared(nullptr);
        GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
        GXFeatureManager::setMerchantFeatureNamesSource(nullptr);
        GXFeatureManager::setSingleton(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        vtest::UIHarnessTest::TearDown();
    }
    void bindAndLoad() {
        manager->bindMerchantsToCoordinator(coordinator);
        ASSERT_TRUE(spin([&] { return !manager->merchantEnabledAppliances().empty(); }));
    }

    // Runs the main thread's work until `done` holds; the user-added sites load on a worker.
    bool spin(const std::function<bool()>& done) {
        for (int pass = 0; pass < 5000 && !done(); ++pass) {
            ui().runUntilIdle();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    Parental parental;
    pf::Ref<KRXMerchantCoordinator> coordinator;
    pf::Ref<GXApplianceManager> manager;
    std::vector<pf::Ref<TestAppliance>> made_;
};

TEST_F(ApplianceManagerTest, EnabledMerchantsBecomeTheMainMenusAppliances) {
    vtest::LogRecorder log;
    bindAndLoad();
    EXPECT_EQ(keysOf(manager->merchantEnabledAppliances()),
              (std::vector<std::string>{"hidden", "merchant.blocked", "merchant.demo", "movies"}));
    EXPECT_EQ(keysOf(manager->arrangedApplianceObjects()), (std::vector<std::string>{"merchant.demo", "movies"}));
    EXPECT_EQ(manager->arrangedAppliances().size(), 2u);
    // Kept although shown nowhere.
    ASSERT_TRUE(manager->applianceInfoForApplianceIdentifier("empty"));
    EXPECT_TRUE(manager->applianceForInfo(*manager->applianceInfoForApplianceIdentifier("empty")));
    EXPECT_FALSE(manager->applianceInfoForApplianceIdentifier("evil"));
    EXPECT_EQ(manager->appliances().size(), 5u);
    EXPECT_EQ(manager->applianceInfoForApplianceIdentifier("merchant.demo")->name(), "Demo");
    KRXLogLine refused = log.lineContaining("Failed to allow loading of appliance evil");
    EXPECT_EQ(refused.level, 3);
    EXPECT_TRUE(log.contains("couldn't load appliance info for dictionary "));
    // Each load that refuses them says so again.
    log.clear();
    manager->loadAppliances();
    EXPECT_EQ(log.lineContaining("Failed to allow loading of appliance evil").level, 3);
    EXPECT_TRUE(log.contains("couldn't load appliance info for dictionary "));
}

TEST_F(ApplianceManagerTest, TriggersTogetherGiveOneLoadAndUnchangedListsAreNotAnnounced) {
    bindAndLoad();
    auto movies = manager->applianceForInfo(*manager->applianceInfoForApplianceIdentifier("movies"));
    auto* testMovies = dynamic_cast<TestAppliance*>(movies.get());
    ASSERT_TRUE(testMovies);
    const int before = testMovies->invalidations;

    std::vector<std::string> announced;
    struct Recorder final : public pf::Object, public pf::KeyValueObserver {
        std::vector<std::string>* keys;
        void observeValueForKeyPathOfObjectChangeContext(const std::string& key, pf::Object*, const pf::Value&, void*) override {
            keys->push_back(key);
        }
    };
    auto recorder = pf::make<Recorder>();
    recorder->keys = &announced;
    for (const char* key : {"arrangedAppliances", "merchantEnabledAppliances"})
        manager->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(recorder.get()), key, 0, nullptr);

    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXParentalControlAppliancesAccessChanged, nullptr);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXStoreFrontMenusDidChangeNotification, nullptr);
    manager->updateBoundMerchants();
    ui().runUntilIdle();
    EXPECT_EQ(testMovies->invalidations, before + 1);
    EXPECT_TRUE(announced.empty());
    // The same appliance object serves again.
    EXPECT_EQ(manager->applianceForInfo(*manager->applianceInfoForApplianceIdentifier("movies")).get(), movies.get());

    parental.modes["merchant:blocked"] = 0;
    manager->loadAppliances();
    EXPECT_EQ(announced, std::vector<std::string>{"arrangedAppliances"});
    for (const char* key : {"arrangedAppliances", "merchantEnabledAppliances"})
        manager->removeObserverForKeyPath(recorder.get(), key);
}

TEST_F(ApplianceManagerTest, ControllersOpenBehindParentalControlsAndTheNetwork) {
    bindAndLoad();
    auto name = [](const pf::Ref<GXController>& controller) {
        auto* screen = dynamic_cast<Screen*>(controller.get());
        return screen ? screen->name : controller ? "other" : "none";
    };
    EXPECT_EQ(name(manager->controllerForApplianceKeyIdentifierArgs("movies", "top", pf::Value())), "movies/top");
    EXPECT_EQ(name(manager->controllerForApplianceKeyIdentifierArgs("unknown", "top", pf::Value())), "none");
    EXPECT_EQ(name(manager->controllerForApplianceKeyIdentifierArgs("hidden", "top", pf::Value())), "none");

    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    auto alert = pf::dynamicCast<GXNetworkAlertController>(
        manager->controllerForApplianceKeyIdentifierArgs("movies", "store", pf::Value()));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertType(), 2);
    EXPECT_EQ(alert->title(), std::nullopt);
    EXPECT_EQ(alert->primaryText(), "NotConnectedToNetwork");
    EXPECT_EQ(alert->secondaryText(), "CheckNetworkConnection");
    EXPECT_EQ(name(manager->controllerForApplianceKeyIdentifierArgs("movies", "top", pf::Value())), "movies/top");
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);

    struct Case {
        const char* name;
        int32_t applianceMode, categoryMode;
        bool passcodeMaker;
        const char* expected;  // "alert": the parental alert
    };
    const Case cases[] = {
        {"shown", 0, 0, true, "movies/top"},
        {"category asks", 0, 2, true, "passcode hidden movies/top"},
        {"appliance asks", 2, 0, true, "passcode hidden movies/top"},
        {"hidden appliance", 1, 0, true, "alert"},
        {"hidden category", 0, 1, true, "alert"},
        {"hidden appliance, asking category", 1, 2, true, "alert"},
        {"asking appliance, hidden category", 2, 1, true, "alert"},
        {"asks, but no passcode screen can be made", 2, 0, false, "none"},
    };
    Passcode passcode;
    parental.on = true;
    for (const auto& c : cases) {
        parental.modes["movies/"] = c.applianceMode;
        parental.modes["movies/top"] = c.categoryMode;
        GXParentalControlsPasscodeControllerInterface::setShared(c.passcodeMaker ? &passcode : nullptr);
        pf::Ref<GXController> controller = manager->controllerForApplianceKeyIdentifierArgs("movies", "top", pf::Value());
        if (std::string(c.expected) == "alert") EXPECT_TRUE(pf::dynamicCast<GXAlertController>(controller)) << c.name;
        else EXPECT_EQ(name(controller), c.expected) << c.name;
    }
}

TEST_F(ApplianceManagerTest, PlayRequestsGoToTheAppliancesFirst) {
    bindAndLoad();
    EXPECT_TRUE(manager->handlePlayUserInfo("mine", pf::Value()));
    EXPECT_FALSE(manager->handlePlayUserInfo("other", pf::Value()));
    EXPECT_FALSE(manager->handlePlayUserInfo(pf::Value::array({"a", 1}), pf::Value()));
}

}  // namespace

namespace {

class ChannelWithScreen final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    pf::Ref<GXController> rootController() override { return pf::make<Screen>("root of " + identifier().value_or("")); }
};

TEST_F(ApplianceManagerTest, AChosenMerchantOpensBehindTheNetworkAndParentalControls) {
    KRXMerchantCoordinator::registerMerchantClass("KRXFeedMerchant", [](pf::Ref<GXMerchantInfo> info) {
        return pf::Ref<KRXMerchant>(pf::make<ChannelWithScreen>(std::move(info)));
    });
    coordinator = pf::make<KRXMerchantCoordinator>();
    bool done = false;
    coordinator->_updateMerchants([&] { done = true; });
    ASSERT_TRUE(spin([&] { return done; }));
    auto name = [](const pf::Ref<GXController>& controller) {
        auto* screen = dynamic_cast<Screen*>(controller.get());
        return screen ? screen->name : controller ? "other" : "none";
    };

    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    parental.on = true;
    parental.modes["merchant:demo"] = 1;
    auto network = pf::dynamicCast<GXNetworkAlertController>(coordinator->rootControllerForMerchantIdentifier("demo"));
    ASSERT_TRUE(network);
    EXPECT_EQ(network->primaryText(), "NotConnectedToNetwork");
    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    auto internet = pf::dynamicCast<GXNetworkAlertController>(coordinator->rootControllerForMerchantIdentifier("demo"));
    ASSERT_TRUE(internet);
    EXPECT_EQ(internet->primaryText(), "NotConnectedToInternet");
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);

    EXPECT_TRUE(pf::dynamicCast<GXAlertController>(coordinator->rootControllerForMerchantIdentifier("demo")));
    Passcode passcode;
    GXParentalControlsPasscodeControllerInterface::setShared(&passcode);
    parental.modes["merchant:demo"] = 2;
    EXPECT_EQ(name(coordinator->rootControllerForMerchantIdentifier("demo")), "passcode hidden root of demo");
    parental.modes["merchant:demo"] = 0;
    EXPECT_EQ(name(coordinator->rootControllerForMerchantIdentifier("demo")), "root of demo");
    // A merchant that is missing or off opens nothing, not even behind the passcode.
    coordinator->merchantWithIdentifier("demo")->setEnabled(false);
    parental.modes["merchant:demo"] = 2;
    EXPECT_EQ(name(coordinator->rootControllerForMerchantIdentifier("demo")), "none");
    EXPECT_EQ(name(coordinator->rootControllerForMerchantIdentifier("missing")), "none");
    parental.on = false;
    EXPECT_EQ(name(coordinator->rootControllerForMerchantIdentifier("demo")), "none");
    // The store's merchant has no screen of its own here.
    EXPECT_EQ(name(coordinator->rootControllerForMerchantIdentifier("lmrs")), "none");
}

}  // namespace
