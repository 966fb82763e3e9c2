/*
 * Tests the glue that turns launch URLs and direct calls into screens on the controller stack. The
 * fixture builds a small shell: a bundle on disk with a channel list, a merchant coordinator that
 * loads it, an appliance manager bound to that coordinator, and a main menu at the bottom of the
 * stack. A launch is asynchronous: the glue keeps one pending block, shows a wait prompt while the
 * target is not known, and runs the block on a notification or drops it after a time-out. The
 * tests step the harness clock and compare the stack, read as names, with what is expected at that
 * moment.
 */
#include "shell/app/KRXApplianceGlue.h"

#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "shell/app/HNAppDelegate.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "shell/mainmenu/GXBaseAppliance.h"
#include "tests/shell/app/RecordingStartupServices.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/appliances/GXApplianceInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// A controller told apart by its name alone; screens() finds it by dynamic_cast, so that expected
// stacks can be written as strings.
class Screen final : public GXController {
public:
    explicit Screen(std::string name) : name(std::move(name)) {}
    const std::string name;
};

// The built-in appliances: each shows a screen named after its key.
class Appliance final : public GXBaseAppliance {
public:
    using GXBaseAppliance::GXBaseAppliance;
    pf::Ref<GXController> applianceController() override { return pf::make<Screen>(applianceInfo()->key()); }
};

// Defines the store's three appliances. They share the principal class KRXMusicAppliance, which
// SetUp registers with Appliance, so each of the three keys ends in a screen that bears that key.
class StoreMerchant final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    pf::Value appDefinitions() override {
        pf::Value definitions = pf::Value::array();
        for (const char* key : {"com.zelto.dorvane.appliance.music", "com.zelto.dorvane.appliance.settings",
                                "com.zelto.dorvane.appliance.computers"})
            definitions.append(pf::Value::dictionary(
                {{"DVApplianceIdentifier", key},
                 {"DVPrincipalClass", "KRXMusicAppliance"},
                 {"DVApplianceCategoryDescriptors", pf::Value::array({pf::Value::dictionary({{"identifier", "top"}})})}}));
        return definitions;
    }
};

// The root screen carries the merchant identifier, so "root of demo-x" in a stack shows which
// channel was opened.
class Channel final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    pf::Ref<GXController> rootController() override { return pf::make<Screen>("root of " + identifier().value_or("")); }
};

// Builds one enabled entry of AugmentedPartners.plist. With a null title the menu-title key is
// absent, not empty.
pf::Value channelBag(const char* identifier, const char* title) {
    pf::Value bag = pf::Value::dictionary({{"merchant", identifier}, {"enabled", true}});
    if (title) bag.setObjectForKey(title, "menu-title");
    return bag;
}

class KRXApplianceGlueTest : public vtest::UIHarnessTest {
protected:
    // Builds from the bottom up: the bundle's files, then the class registrations, then the
    // coordinator that loads merchants from both, then the manager that arranges their appliances.
    // The main menu goes on the stack once a channel is arranged.
    void SetUp() override {
        _bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(_bundle);
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.10"}}),
                                                _bundle + "/Info.plist", pf::PropertyListFormat::XML));
        writeChannels(pf::Value::array({channelBag("demo-pages", "Demo Pages")}));
        // The one text these screens show.
        std::filesystem::create_directories(_bundle + "/en.lproj");
        ASSERT_TRUE(pf::writeFileAtomically(_bundle + "/en.lproj/Localizable.strings",
                                            "\"FeedCannotProcessRequest\" = \"%@ is not available right now.\";\n"));
        ui();
        // Both values are forced, so the results do not depend on the network of the machine that
        // runs the tests.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        // The coordinator makes merchants by class name, so the factories have to be in place
        // before updateMerchants() runs. The channels of the property list come out as Channel,
        // which is why their roots are named "root of ...".
        KRXMerchantCoordinator::registerMerchantClass("KRXMerchant_LMRS", [](pf::Ref<GXMerchantInfo> info) {
            return pf::Ref<KRXMerchant>(pf::make<StoreMerchant>(std::move(info)));
        });
        KRXMerchantCoordinator::registerMerchantClass("KRXFeedMerchant", [](pf::Ref<GXMerchantInfo> info) {
            return pf::Ref<KRXMerchant>(pf::make<Channel>(std::move(info)));
        });
        // Both class names give the same Appliance; what a test sees differs only by the key in
        // the appliance's info.
        for (const char* name : {"KRXMerchantAppliance", "KRXMusicAppliance"})
            GXApplianceManager::registerApplianceClass(name, [](pf::Ref<GXApplianceInfo> info) {
                return pf::IRef<GXAppliance>(pf::make<Appliance>(std::move(info)));
            });
        coordinator = pf::make<KRXMerchantCoordinator>();
        KRXMerchantCoordinator::setSingleton(coordinator);
        updateMerchants();
        manager = pf::make<GXApplianceManager>();
        GXApplianceManager::setSingleton(manager);
        manager->bindMerchantsToCoordinator(coordinator);
        // The end of the merchant update does not mean that the manager has arranged the
        // appliances yet. Without this wait a test could start while demo-pages is still unknown
        // and get a wait prompt instead of the channel.
        ASSERT_TRUE(spin([&] { return arranged("demo-pages"); }));
        mainMenu = pf::make<Screen>("main menu");
        ui().stack().replaceAllControllersWithController(mainMenu);
        ui().settle();
        // Cleared last, so that a test begins with no pending block whatever the steps above have
        // caused.
        KRXApplianceGlue::resetForTesting();
    }
    // The glue's block goes first, while the objects it may use still exist. The delegate is
    // released before the services that were installed ahead of it, and the singletons are cleared
    // before the fixture's own references. Registrations and singletons are process-wide, so
    // anything left here would reach the next test.
    void TearDown() override {
        KRXApplianceGlue::resetForTesting();
        delegate = nullptr;
        services.reset();
        GXApplianceManager::setSingleton(nullptr);
        KRXMerchantCoordinator::setSingleton(nullptr);
        manager = nullptr;
        coordinator = nullptr;
        GXApplianceManager::unregisterAllApplianceClassesForTesting();
        KRXMerchantCoordinator::unregisterAllMerchantClassesForTesting();
        GXFeatureManager::setMerchantFeatureNamesSource(nullptr);
        GXFeatureManager::setSingleton(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        vtest::UIHarnessTest::TearDown();
    }

    void writeChannels(const pf::Value& bags) {
        ASSERT_TRUE(pf::writePropertyListToFile(bags, _bundle + "/AugmentedPartners.plist", pf::PropertyListFormat::XML));
    }
    // The update reports its end through a callback, so the harness runs until that has set
    // `done`. The manager may still be arranging then, which is why callers that need the
    // appliance also spin on arranged().
    void updateMerchants() {
        bool done = false;
        coordinator->_updateMerchants([&] { done = true; });
        ASSERT_TRUE(spin([&] { return done; }));
    }
    // Asks the manager and not the coordinator: a channel counts once its appliance is in the
    // arranged list.
    bool arranged(const std::string& identifier) {
        for (const auto& info : manager->arrangedAppliances())
            if (info->merchantIdentifier() == identifier) return true;
        return false;
    }
    // The user-added sites load on a worker: the main thread's work runs until `done` holds.
    bool spin(const std::function<bool()>& done) { return vtest::runHarnessUntil(ui(), done); }
    // The screens from the root up: a named screen by its name, the wait prompt as "wait",
    // an alert as "alert: <primary text>".
    std::vector<std::string> screens() {
        std::vector<std::string> names;
        // Goes from the bottom of the stack to the top. A controller of no known kind is listed as
        // "other" and not skipped, so that an unexpected screen makes a comparison fail.
        for (const auto& controller : ui().stack().controllers()) {
            if (auto* screen = dynamic_cast<Screen*>(controller.get()))
                names.push_back(screen->name);
            else if (auto* alert = dynamic_cast<GXAlertController*>(controller.get()))
                names.push_back("alert: " + alert->primaryText() + " (" + std::to_string(alert->type()) + ")");
            else if (auto* content = dynamic_cast<GXContentController*>(controller.get());
                     content && !content->subviews().empty() &&
                     dynamic_cast<GXWaitPromptControl*>(content->subviews().front().get()))
                names.push_back("wait");
            else
                names.push_back("other");
        }
        return names;
    }
    // Posts without an object, so an observer that asks for one particular sender does not hear
    // it; the limited-launch test relies on that.
    void notify(const char* name) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, nullptr);
    }
    // Not settle(): the wait prompt's spinner never comes to rest.
    void settleFor(double seconds) {
        // Moves the harness clock by a fixed amount and then runs the work that is ready at that
        // time.
        ui().advance(seconds);
        ui().runUntilIdle();
    }

    std::string _bundle;
    // Set, like the delegate, only by the tests that go through the application delegate; null in
    // the others.
    std::unique_ptr<RecordingStartupServices> services;
    pf::Ref<HNAppDelegate> delegate;
    pf::Ref<KRXMerchantCoordinator> coordinator;
    pf::Ref<GXApplianceManager> manager;
    pf::Ref<GXController> mainMenu;
    using Names = std::vector<std::string>;
};

// The first and third rows differ only in the sender, and only the third opens the channel. The
// second has the accepted sender but no id and leaves the main menu alone as well. In the rows
// that open something, the new root replaces the main menu instead of going on top of it.
TEST_F(KRXApplianceGlueTest, TheLaunchURLRowsReachTheGlueForTheShellOnly) {
    // Installed before the delegate is made, so that what it calls through the shared interfaces
    // ends in the recorder.
    services = std::make_unique<RecordingStartupServices>();
    delegate = pf::make<HNAppDelegate>(nullptr);
    KRXPreferences::preferencesForDomain("com.zelto.dorvane")->setBoolForKey(true, "KRXSetupDone");
    KRXApplianceGlue::registerLaunchURLActions(*delegate);
    struct Case {
        const char* url;
        const char* sender;
        Names expected;
    } cases[] = {
        {"vimmera://launch?Class=KRXApplianceGlue+Method=internet+id=demo-pages", "other.app", {"main menu"}},
        {"vimmera://launch?Class=KRXApplianceGlue+Method=internet", "com.zelto.vimmera", {"main menu"}},
        {"vimmera://launch?Class=KRXApplianceGlue+Method=internet+id=demo-pages", "com.zelto.vimmera", {"root of demo-pages"}},
        {"vimmera://launch?Class=KRXApplianceGlue+Method=settings", "com.zelto.vimmera",
         {"com.zelto.dorvane.appliance.settings"}},
        {"vimmera://launch?Class=KRXApplianceGlue+Method=computers", "com.zelto.vimmera",
         {"com.zelto.dorvane.appliance.computers"}},
        {"vimmera://launch?Class=KRXApplianceGlue+Method=music", "com.zelto.vimmera", {"com.zelto.dorvane.appliance.music"}},
    };
    // Each row starts again from the main menu alone, since the row before may have replaced it.
    for (const Case& c : cases) {
        ui().stack().replaceAllControllersWithController(mainMenu);
        ui().settle();
        // True for the refused rows too: the return value does not tell whether a launch took
        // place, only the stack does.
        EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(c.url, c.sender, pf::Value()));
        settleFor(0.1);  // the launch action
        settleFor(0.1);  // the glue's pending block
        EXPECT_EQ(screens(), c.expected) << c.url;
        EXPECT_FALSE(KRXApplianceGlue::hasPendingBlock()) << c.url;
    }
}

// A missing id, an empty one and a number in place of a string are all turned down at once: no
// wait prompt is shown and no block is kept.
TEST_F(KRXApplianceGlueTest, InternetWithoutAnIdentifierLeavesTheScreensAlone) {
    for (const pf::Value& parameters : {pf::Value::dictionary(), pf::Value::dictionary({{"id", ""}}),
                                        pf::Value::dictionary({{"id", 7}})}) {
        KRXApplianceGlue::internet(parameters);
        settleFor(0.2);
        EXPECT_EQ(screens(), Names{"main menu"});
        EXPECT_FALSE(KRXApplianceGlue::hasPendingBlock());
    }
}

// Takes one launch through its states: wait prompt on top, a notification with no effect, the
// channel arriving, and the notification that opens it. Opening replaces the whole stack, the
// user's screen included.
TEST_F(KRXApplianceGlueTest, AnUnknownChannelWaitsForTheNotificationAfterWhichItIsKnown) {
    // The user's screens stay under the wait prompt while the channel is not known.
    ui().stack().pushController(pf::make<Screen>("user's screen"));
    ui().settle();
    KRXApplianceGlue::internet(pf::Value::dictionary({{"id", "demo-x"}}));
    settleFor(0.2);
    const Names waiting{"main menu", "user's screen", "wait"};
    EXPECT_EQ(screens(), waiting);
    // A notification while the channel is still unknown changes nothing.
    notify(KRXVendorBagsDidChangeNotification);
    settleFor(0.2);
    EXPECT_EQ(screens(), waiting);
    EXPECT_TRUE(KRXApplianceGlue::hasPendingBlock());

    // The file is replaced as a whole, so the first channel is written again next to the new one.
    writeChannels(pf::Value::array({channelBag("demo-pages", "Demo Pages"), channelBag("demo-x", "Demo X")}));
    updateMerchants();
    ASSERT_TRUE(spin([&] { return arranged("demo-x"); }));
    EXPECT_EQ(screens(), waiting) << "the glue waits for a notification";
    notify(KRXVendorBagsDidChangeNotification);
    settleFor(0.1);
    EXPECT_EQ(screens(), Names{"root of demo-x"});
    EXPECT_FALSE(KRXApplianceGlue::hasPendingBlock());
}

// The two cases differ in the name shown: an identifier that the coordinator does not know is
// quoted as it is, while a merchant that is present but disabled gives its menu title. The rest of
// the sentence comes from the string table written in SetUp.
TEST_F(KRXApplianceGlueTest, AChannelUnknownFor15SecondsGivesUpWithAnAlert) {
    struct Case {
        const char* identifier;
        pf::Value bags;
        const char* named;
    } cases[] = {
        {"demo-x", pf::Value::array({channelBag("demo-pages", "Demo Pages")}), "demo-x is not available right now."},
        // Known to the coordinator but off: its menu title names it.
        {"demo-off", pf::Value::array({channelBag("demo-pages", "Demo Pages"),
                                       pf::Value::dictionary({{"merchant", "demo-off"}, {"enabled", false},
                                                              {"menu-title", "Off Channel"}})}),
         "Off Channel is not available right now."},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because the previous pass ends with a list in which its own
        // channel is enabled.
        writeChannels(c.bags);
        updateMerchants();
        ui().stack().replaceAllControllersWithController(mainMenu);
        ui().settle();
        KRXApplianceGlue::internet(pf::Value::dictionary({{"id", c.identifier}}));
        // 14.9 s here and 0.1 s below make up the 15-second limit: the prompt is still up after
        // the first step, and the alert stands in its place after the second.
        settleFor(14.9);
        EXPECT_EQ(screens(), (Names{"main menu", "wait"})) << c.identifier;
        settleFor(0.1);
        EXPECT_EQ(screens(), (Names{"main menu", std::string("alert: ") + c.named + " (3)"})) << c.identifier;
        EXPECT_FALSE(KRXApplianceGlue::hasPendingBlock());
        // Later notifications run nothing, even once the channel is known.
        writeChannels(pf::Value::array({channelBag(c.identifier, "Late")}));
        updateMerchants();
        // Both names are posted, so that either trigger would show itself if the dropped launch
        // were still listening.
        notify(KRXStoreFrontMenusDidChangeNotification);
        notify(KRXVendorBagsDidChangeNotification);
        settleFor(0.2);
        // Only the bottom screen and the depth are compared here; what is on top is left open. An
        // opened channel would have left a stack of one.
        EXPECT_EQ(screens().front(), "main menu") << c.identifier;
        EXPECT_EQ(screens().size(), 2u) << c.identifier;
    }
}

// The glue holds one block at a time: a later launch takes the place of the earlier one, along
// with its wait prompt and its time-out.
TEST_F(KRXApplianceGlueTest, OnlyTheSecondOfTwoLaunchesRuns) {
    KRXApplianceGlue::internet(pf::Value::dictionary({{"id", "demo-x"}}));
    KRXApplianceGlue::internet(pf::Value::dictionary({{"id", "demo-pages"}}));
    settleFor(0.1);
    EXPECT_EQ(screens(), Names{"root of demo-pages"});
    EXPECT_FALSE(KRXApplianceGlue::hasPendingBlock());
    // The first launch's time-out went with its block.
    settleFor(16);
    // 16 s is past the 15-second limit, so an alert would be on the stack by now if the first
    // launch's timer were still running.
    EXPECT_EQ(screens(), Names{"root of demo-pages"});

    KRXApplianceGlue::music(pf::Value());
    KRXApplianceGlue::internet(pf::Value::dictionary({{"id", "demo-x"}}));
    settleFor(0.2);
    // An internet launch by itself keeps the screens below its prompt. After a music launch
    // nothing is below it, which is the same stack that a waiting music launch gives in the next
    // test.
    EXPECT_EQ(screens(), Names{"wait"}) << "the music block was replaced";
}

// During a limited launch the music screen cannot open at once: the call ends the limited state,
// the prompt replaces the main menu, and the block waits for the store front to report its menus.
TEST_F(KRXApplianceGlueTest, ALimitedLaunchBringsTheStoreUpOnceAndWaitsForItsNotification) {
    services = std::make_unique<RecordingStartupServices>();
    delegate = pf::make<HNAppDelegate>(nullptr);
    delegate->setLimitedLaunch(true);
    KRXApplianceGlue::registerLaunchURLActions(*delegate);
    KRXApplianceGlue::music(pf::Value());
    // Checked before any harness step: the flag is cleared inside the music() call itself and not
    // by the pending block.
    EXPECT_FALSE(delegate->limitedLaunch());
    settleFor(0.2);
    EXPECT_EQ(screens(), Names{"wait"});
    notify(KRXStoreFrontMenusDidChangeNotification);
    settleFor(0.1);
    EXPECT_EQ(screens(), Names{"wait"}) << "only the shared store front's menus count";
    // The same name as before, now with the shared store front as the object, which lets the
    // pending block run.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXStoreFrontMenusDidChangeNotification,
                                                                        KRXStoreFront::sharedInstance().get());
    settleFor(0.1);
    EXPECT_EQ(screens(), Names{"com.zelto.dorvane.appliance.music"});
}

}  // namespace
