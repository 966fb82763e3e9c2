/*
 * Checks which screen a built-in channel opens and how its vendor bag becomes an appliance
 * description. The first fixture registers screen makers by channel identifier and asks
 * KRXNativeMerchant directly. The second writes property lists into a test root, starts the
 * runtime and the coordinator, and follows the path from an appliance through its merchant to the
 * screen. Makers, singletons and preferences outlive a single test, so both fixtures undo them at
 * the end. nameOf() turns the resulting controllers into short strings to compare.
 */
#include "channels/script/KRXNativeMerchant.h"

#include "shell/app/KRXChannelRuntime.h"
#include "channels/script/KRXFeedRootController.h"
#include "channels/script/KRXMerchantAppliance.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/NetworkUtilities.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/controllers/GXControllerStack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

namespace {

// The preference under which setAddingSites() stores its dictionary; the merchant's answer for
// internet-add-site changes with it.
constexpr const char* kAddSiteSettingsKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";

class Screen : public GXController {
public:
    explicit Screen(std::string name) : name(std::move(name)) {}
    const std::string name;
};

// The radio's screen and a kind of it, which is not the screen itself.
class RadioScreen : public Screen {
public:
    // Keeps the client and type it was made with, so the radio test can check what the merchant
    // passed to the maker.
    RadioScreen(pf::Ref<KRXDataClient> client, uint32_t type) : Screen("radio"), client(std::move(client)), type(type) {}
    const pf::Ref<KRXDataClient> client;
    const uint32_t type;
};
// A dynamic_cast to RadioScreen accepts this class, but a typeid comparison does not. The radio
// test relies on that difference.
class RadioKind final : public RadioScreen {
public:
    RadioKind() : RadioScreen(nullptr, 0) {}
};

// Screens made by these tests answer with their own name. A null controller is "none", and "other"
// stands for a controller that is neither a Screen nor the network alert.
std::string nameOf(const pf::Ref<GXController>& controller) {
    if (!controller) return "none";
    if (auto* screen = dynamic_cast<Screen*>(controller.get())) return screen->name;
    if (dynamic_cast<GXNetworkAlertController*>(controller.get())) return "network alert";
    return "other";
}

// The bag holds nothing but the identifier, so the answers depend on that and on what has been
// registered.
pf::Ref<KRXNativeMerchant> native(const std::string& identifier) {
    auto bag = pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", identifier}}), false);
    return pf::make<KRXNativeMerchant>(GXMerchantInfo::infoWithVendorBag(bag));
}

class KRXNativeMerchantTest : public testing::Test {
protected:
    KRXNativeMerchantTest() {
        // fotorill and internet-add-site get makers too, so a "none" for them comes from the
        // merchant's own decision and not from a missing maker. The radio is left out because it
        // has its own pair of functions below.
        for (const char* id : {"internet-youtube", "internet-podcasts", "flickr", "quenby", "ondrel", "internet-add-site",
                               "fotorill"}) {
            const std::string name = id;
            KRXNativeMerchant::registerRootControllerMaker(name, [name] { return pf::make<Screen>(name); });
        }
        // The first function recognises the radio's screen by its exact type, the second makes a
        // new one from a client and its type.
        KRXNativeMerchant::setRadioScreens(
            {[](const GXController& c) { return typeid(c) == typeid(RadioScreen); },
             [](const pf::Ref<KRXDataClient>& client, uint32_t type) { return pf::make<RadioScreen>(client, type); }});
    }
    ~KRXNativeMerchantTest() override {
        KRXNativeMerchant::unregisterAllScreensForTesting();
        // Only the radio test sets a client, hence the check. The default server is shared, so a
        // client left there would change the "no radio client" case in a later test.
        if (radioClient) KRXDataServer::defaultServer()->unregisterDataClient(radioClient);
        setAddingSites(false);
    }
    void setAddingSites(bool on) {
        // Replaces the whole dictionary under the key, so EnableAddSite is the only entry left in
        // it.
        sharedDorvanePreferences()->setObjectForKey(pf::Value::dictionary({{"EnableAddSite", on}}), kAddSiteSettingsKey);
    }

    vtest::TestRoot root;
    MainStackScope stack;
    pf::Ref<KRXDataClient> radioClient;
};

}  // namespace

TEST_F(KRXNativeMerchantTest, EachBuiltInChannelOpensItsOwnersScreen) {
    // The vectors are compared element by element, so the order of the identifiers is checked as
    // well as the set.
    EXPECT_EQ(KRXNativeMerchant::nativeMerchantIdentifiers(),
              (std::vector<std::string>{"internet-add-site", "internet-youtube", "internet-podcasts",
                                        "internet-radio-stations", "fotorill", "flickr", "quenby", "ondrel"}));
    struct Case {
        const char* identifier;
        bool addingSites;
        const char* expected;
    };
    // internet-add-site appears twice, with the preference as the only difference: off gives no
    // screen, on gives its maker's screen.
    const Case cases[] = {
        {"internet-youtube", false, "internet-youtube"},
        {"internet-podcasts", false, "internet-podcasts"},
        {"flickr", false, "flickr"},
        {"quenby", false, "quenby"},
        {"ondrel", false, "ondrel"},
        {"internet-add-site", false, "none"},
        {"internet-add-site", true, "internet-add-site"},
        {"fotorill", false, "none"},  // its own runtime answers for it
        {"unknown", false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + (c.addingSites ? " with adding sites on" : ""));
        // Written for every row, so no row inherits the setting of the one before.
        setAddingSites(c.addingSites);
        EXPECT_EQ(nameOf(native(c.identifier)->rootController()), c.expected);
    }
    KRXNativeMerchant::unregisterAllScreensForTesting();
    EXPECT_EQ(nameOf(native("internet-youtube")->rootController()), "none") << "no owner, no screen";
}

// A built-in channel that offers photos to the screen saver answers with its own chooser; the
// others keep the answer every channel gives.
TEST_F(KRXNativeMerchantTest, TheScreenSaverPhotosChooserComesFromTheChannelsOwnMaker) {
    KRXNativeMerchant::registerScreensaverPhotosControllerMaker("flickr", [] { return pf::make<Screen>("chooser"); });
    EXPECT_EQ(nameOf(native("flickr")->controllerForScreensaverPhotosSelection()), "chooser");
    EXPECT_EQ(nameOf(native("flickr")->rootController()), "flickr") << "the root stays the root";
    // Only the difference from "chooser" is checked here, so the test does not fix what the common
    // answer is.
    EXPECT_NE(nameOf(native("internet-youtube")->controllerForScreensaverPhotosSelection()), "chooser");
    KRXNativeMerchant::unregisterAllScreensForTesting();
    EXPECT_NE(nameOf(native("flickr")->controllerForScreensaverPhotosSelection()), "chooser");
}

TEST_F(KRXNativeMerchantTest, TheRadioKeepsItsShownScreenOrMakesOneOverItsClient) {
    auto radio = native("internet-radio-stations");
    // Without a client the merchant still returns a controller, an alert, instead of null.
    EXPECT_EQ(nameOf(radio->rootController()), "network alert") << "no radio client on the box's server";

    radioClient = pf::make<KRXDataClient>("radio", KRXNativeMerchant::kInternetRadioClientType);
    KRXDataServer::defaultServer()->registerDataClient(radioClient);
    pf::Ref<GXController> made = radio->rootController();
    auto* screen = dynamic_cast<RadioScreen*>(made.get());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->client, radioClient);
    // Compared with the plain number, so the test notices if the merchant begins to pass another
    // type.
    EXPECT_EQ(screen->type, 8u);

    stack.stack()->pushController(made);
    // The push may take effect only on a later turn of the main loop. The lambda waits and then
    // tests the stack again itself, so the assertion judges the final state.
    ASSERT_TRUE([&] {
        vtest::runMainLoopUntil([&] { return stack.stack()->peekController() == made.get(); });
        return stack.stack()->peekController() == made.get();
    }());
    EXPECT_EQ(radio->rootController(), made) << "the radio screen on top is kept";

    // Puts a subclass on top, while the screen made earlier stays beneath it on the stack.
    auto kind = pf::make<RadioKind>();
    stack.stack()->pushController(kind);
    vtest::runMainLoopUntil([&] { return stack.stack()->peekController() == kind.get(); });
    ASSERT_EQ(stack.stack()->peekController(), kind.get());
    pf::Ref<GXController> fresh = radio->rootController();
    EXPECT_NE(fresh, pf::Ref<GXController>(kind)) << "a kind of the radio screen is not the radio screen";
    // The earlier radio screen is not picked up again from below: only the controller on top is
    // considered for reuse.
    EXPECT_NE(fresh, made);
    EXPECT_TRUE(dynamic_cast<RadioScreen*>(fresh.get()));
}

// The shell as it starts: the runtime registered, the coordinator reading the shipped bags.
class KRXMerchantApplianceInShellTest : public vtest::UIHarnessTest {
protected:
    // The order matters: the property lists are on disk before the shell and the coordinator
    // start, and the runtime is installed before the coordinator looks up its merchants.
    void SetUp() override {
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.10"}}), bundle + "/Info.plist",
                                                pf::PropertyListFormat::XML));
        // One bag for a built-in channel and one for a channel that has no native class, so that
        // both kinds of merchant are created.
        ASSERT_TRUE(pf::writePropertyListToFile(
            pf::Value::array({pf::Value::dictionary({{"merchant", "internet-youtube"}, {"enabled", true}}),
                              pf::Value::dictionary({{"merchant", "demo"}, {"enabled", true}, {"menu-title", "Demo"}})}),
            bundle + "/AugmentedPartners.plist", pf::PropertyListFormat::XML));
        ui();
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        KRXInstallChannelRuntime();
        KRXNativeMerchant::registerRootControllerMaker("internet-youtube", [] { return pf::make<Screen>("youtube"); });
        // Forces the availability answers, so the result does not depend on the network of the
        // machine running the test.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        coordinator = pf::make<KRXMerchantCoordinator>();
        KRXMerchantCoordinator::setSingleton(coordinator);
        bool done = false;
        // The update reports its end through a callback, so the harness runs until the flag is
        // set; before that the merchants cannot be relied on.
        coordinator->_updateMerchants([&] { done = true; });
        ASSERT_TRUE(vtest::runHarnessUntil(ui(), [&] { return done; }));
    }
    // Lets go of the coordinator first, then clears the registrations it drew on. The base class
    // comes last, so the harness is still there while these are released.
    void TearDown() override {
        KRXMerchantCoordinator::setSingleton(nullptr);
        coordinator = nullptr;
        KRXNativeMerchant::unregisterAllScreensForTesting();
        KRXMerchantCoordinator::unregisterAllMerchantClassesForTesting();
        GXFeatureManager::setSingleton(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        vtest::UIHarnessTest::TearDown();
    }
    // The description holds only the merchant identifier, so the screen has to be found through
    // the coordinator.
    pf::Ref<KRXMerchantAppliance> applianceFor(const std::string& merchant) {
        return pf::make<KRXMerchantAppliance>(pf::make<GXApplianceInfo>(pf::Value::dictionary({{"DVMerchantIdentifier", merchant}})));
    }

    pf::Ref<KRXMerchantCoordinator> coordinator;
};

TEST_F(KRXMerchantApplianceInShellTest, MerchantAppliancesOpenTheirMerchantsRootScreens) {
    // The same update gives the two bags different classes: the built-in identifier gets the
    // native merchant, and "demo" gets the feed merchant.
    EXPECT_EQ(coordinator->merchantClassNameForIdentifier("internet-youtube"), "KRXNativeMerchant");
    EXPECT_TRUE(pf::dynamicCast<KRXNativeMerchant>(coordinator->merchantWithIdentifier("internet-youtube")));
    EXPECT_EQ(coordinator->merchantClassNameForIdentifier("demo"), "KRXFeedMerchant");

    EXPECT_EQ(nameOf(applianceFor("internet-youtube")->applianceController()), "youtube");
    EXPECT_TRUE(dynamic_cast<KRXFeedRootController*>(applianceFor("demo")->applianceController().get()))
        << "a script channel opens on its root screen";
    // An identifier without a bag has no merchant, and the appliance then returns no controller.
    EXPECT_EQ(nameOf(applianceFor("unknown")->applianceController()), "none");
}

// A built-in channel's bag names its top shelf, a class of the box's own, and its place in the
// row under the shelf; the main menu makes the shelf from the appliance that the description
// gives, as it does for the store's channels.
TEST_F(KRXNativeMerchantTest, ABuiltInChannelsBagNamesItsTopShelfAndItsRowPlace) {
    // Builds a merchant from the bag and returns its single app definition. If the count is wrong
    // the test records a failure and gets a null value, so front() is not called on an empty
    // array.
    auto described = [](const pf::Value& bag) {
        auto merchant = pf::make<KRXNativeMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(bag, false)));
        const pf::Value definitions = merchant->appDefinitions();
        EXPECT_EQ(definitions.count(), 1u);
        return definitions.count() == 1 ? definitions.arrayValue().front() : pf::Value();
    };
    const pf::Value radio =
        described(pf::Value::dictionary({{"merchant", "quenby"}, {"DVTopShelfControllerClassName", "RadioShelf"}}));
    // The key changes on the way: the bag's DVTopShelfControllerClassName becomes
    // DVTopShelfControllerClass in the description. The appliance identifier is "merchant."
    // followed by the channel's own, here "merchant.quenby".
    EXPECT_EQ(radio["DVTopShelfControllerClass"].stringValue(), "RadioShelf");
    EXPECT_EQ(radio["DVMerchantIdentifier"].stringValue(), "quenby");
    EXPECT_EQ(radio["DVApplianceIdentifier"].stringValue(), "merchant.quenby");
    EXPECT_FALSE(described(pf::Value::dictionary({{"merchant", "quenby"}})).containsKey("DVTopShelfControllerClass"));
    EXPECT_FALSE(described(pf::Value::dictionary({{"merchant", "quenby"}, {"DVTopShelfControllerClass", "RadioShelf"}}))
                     .containsKey("DVTopShelfControllerClass"))
        << "the bag names it under its own key";

    // Only a bag that names its shelf takes the row place it asks for.
    struct Case { pf::Value primary; bool shelf; bool inRow; };
    // Of the four rows only the first, with both the wish and a shelf, gets the place. The last
    // has the wish but no shelf and is turned down.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{pf::Value(), true, false},
                          Case{true, false, false}}) {
        pf::Value bag = pf::Value::dictionary({{"merchant", "quenby"}});
        // A null leaves the key out of the bag altogether, which tests a bag that says nothing
        // about the row.
        if (!c.primary.isNull()) bag.setObjectForKey(c.primary, "DVPrimaryAppliance");
        if (c.shelf) bag.setObjectForKey("RadioShelf", "DVTopShelfControllerClassName");
        const pf::Value description = described(bag);
        EXPECT_EQ(description["DVPrimaryAppliance"].boolValue(), c.inRow) << c.primary.boolValue() << c.shelf;
        EXPECT_EQ(description["DVMerchantIdentifier"].stringValue(), "quenby");
    }

    KRXMerchantAppliance::registerTopShelfControllerClass(
        "RadioShelf", [](GXAppliance&) -> pf::Ref<pf::Object> { return pf::make<Screen>("shelf"); });
    // The description made from the bag goes into the appliance unchanged, so the class name
    // written there must match the registered one.
    auto appliance = pf::make<KRXMerchantAppliance>(pf::make<GXApplianceInfo>(radio));
    EXPECT_TRUE(pf::dynamicCast<Screen>(appliance->topShelfController()));
    KRXMerchantAppliance::unregisterAllTopShelfControllerClassesForTesting();
}
