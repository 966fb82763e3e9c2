/*
 * Runs the merchant coordinator against a fake store front, a local bag file and small doubles for
 * the services it consults, and checks which channels come out of an update. A typical test
 * scripts the bags, makes a coordinator, waits on the main loop for the update to finish and then
 * reads the merchants. Other tests follow what an update does besides: data servers, the screen
 * saver, the cleanup of retired channels, and account classes with their authenticators. Much of
 * the state is process-wide, so registrations come before the coordinator is made and are undone
 * at the end.
 */
#include "merchants/KRXMerchantCoordinator.h"

#include "merchants/KRXAddSiteServiceInterface.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAccount.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXUserPasswordCollectingAuthenticator.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "merchants/KRXJSDataClientFactoryInterface.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "merchants/KRXRadioKeyBagInterface.h"
#include "settings/GXProfileManagerInterface.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXTrustMaterial.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/TrustFixtures.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/widgets/GXStoreMerchantInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Both add-site settings lie under this one key: the switch and the list of device authorizations.
constexpr const char* kAddSiteSettingsKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";

// Is a merchant and also the store's interface, so the coordinator can create it as a merchant and
// publish the same object as the shared store merchant.
class StoreMerchantDouble final : public KRXMerchant, public GXStoreMerchantInterface {
public:
    using KRXMerchant::KRXMerchant;
    pf::Value feedResourceNamed(const std::string& name) override { return name; }
};

class Sites final : public KRXAddSiteServiceInterface {
public:
    std::vector<std::string> extraInternetSites() override { return urls; }
    std::vector<std::string> urls;
};

// The key bag is null until a test fills it, which stands for a box without a configured radio.
class Radio final : public KRXRadioKeyBagInterface {
public:
    pf::Value radioKeyBagDict() override { return keyBag; }
    pf::Value keyBag;
};

// Watching does nothing here: tests set the installed profiles before the update that reads them.
class Profiles final : public GXProfileManagerInterface {
public:
    bool hasProfileWithUUID(const std::string& uuid) override { return installed.count(uuid) > 0; }
    void startWatchingForConfigurationChanges() override {}
    std::set<std::string> installed;
};

// Counts notifications without looking at the key path or the object, so it should observe one
// property at a time.
class ChangeCounter final : public pf::Object, public pf::KeyValueObserver {
public:
    void observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*, const pf::Value&, void*) override {
        ++changes;
    }
    int changes = 0;
};

vtest::TrustFixtures& fixtures() {
    static vtest::TrustFixtures* shared = new vtest::TrustFixtures;
    return *shared;
}

// Installs the doubles and registrations a coordinator reads. The shared slots hold bare pointers
// to members of this fixture, so the destructor has to empty them.
class CoordinatorTest : public FakeStoreTest {
protected:
    CoordinatorTest() : bundle(root, "7.10") {
        // The tests count what their own coordinators do. One that a channel look-up of an
        // earlier test made in the shared slot would follow the store's bags here too, and clean
        // up a retired channel a second time.
        KRXMerchantCoordinator::setSingleton(nullptr);
        // The tests look for warnings and errors of these components in the log, so the level is
        // raised and the components are switched on before a coordinator can write anything.
        KRXLogSetLevel(6);
        KRXLogEnableComponent("MUSIC_STORE");
        KRXLogEnableComponent("FEED_PARSER");
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        // Has to precede the first coordinator, whose constructor already makes the store merchant
        // from this class.
        KRXMerchantCoordinator::registerMerchantClass("KRXMerchant_LMRS", [](pf::Ref<GXMerchantInfo> info) {
            return pf::Ref<KRXMerchant>(pf::make<StoreMerchantDouble>(std::move(info)));
        });
        // The fake store's certificate comes from its own CA; add-site downloads over TLS need
        // that file as their anchor.
        KRXMerchantCoordinator::setAddSiteTrustAnchorFile(store.caPath());
        KRXAddSiteServiceInterface::setShared(&sites);
        KRXRadioKeyBagInterface::setShared(&radio);
        GXProfileManagerInterface::setShared(&profiles);
    }
    ~CoordinatorTest() override {
        // The coordinator goes first, while the services it may still use are in place.
        KRXMerchantCoordinator::setSingleton(nullptr);
        // Drops factories the tests registered. One of them captures a local counter by reference
        // and must not be called after its test ends.
        KRXMerchantCoordinator::unregisterAllMerchantClassesForTesting();
        KRXMerchantCoordinator::setAddSiteTrustAnchorFile("");
        KRXAddSiteServiceInterface::setShared(nullptr);
        KRXRadioKeyBagInterface::setShared(nullptr);
        GXProfileManagerInterface::setShared(nullptr);
        GXStoreMerchantInterface::setShared(nullptr);
        GXFeatureManager::setMerchantFeatureNamesSource(nullptr);
        GXFeatureManager::setSingleton(nullptr);
        KRXTrustMaterial::setTrustMaterialForTesting(std::nullopt, std::nullopt);
        // Returns the store front to the state of never having answered, which several tests rely
        // on at their start.
        KRXStoreFront::sharedInstance()->resetForTesting();
        // Storing a null value takes the add-site settings out, so switch and authorizations do
        // not carry over.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kAddSiteSettingsKey);
        KRXLogSetLevel(kKRXLogDefaultLevel);
    }

    // The store front answers with these bags.
    void connectWithStoreBags(pf::Value bags, pf::Value more = pf::Value::dictionary()) {
        pf::Value script = more;
        script.setObjectForKey(std::move(bags), "vendorBags");
        store.setScript(script);
        bool done = false;
        // The flag is set whether the connection succeeded or not; this helper waits for an answer
        // and does not judge it. The callback writes to a local variable, so the wait must not be
        // dropped.
        KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { done = true; });
        // A failed assertion in a helper leaves the helper and not the calling test, which then
        // runs on without the bags.
        ASSERT_TRUE(spinMainUntil([&] { return done; }));
    }
    // Overwrites the local bag file in the test bundle. A coordinator sees the new content at its
    // next update, not at once.
    void writeLocalBags(const pf::Value& content) {
        ASSERT_TRUE(pf::writePropertyListToFile(content, root.path() + "/TestBundle/AugmentedPartners.plist",
                                                pf::PropertyListFormat::XML));
    }
    void setAddingSites(bool on, pf::Value authorizations = pf::Value::array()) {
        // Replaces both settings together: calling this with the switch alone also empties the
        // authorizations.
        sharedDorvanePreferences()->setObjectForKey(
            pf::Value::dictionary({{"EnableAddSite", on}, {"DeviceAuthorizations", authorizations}}), kAddSiteSettingsKey);
    }
    // A new coordinator once its first update is done.
    pf::Ref<KRXMerchantCoordinator> makeCoordinator() {
        auto coordinator = pf::make<KRXMerchantCoordinator>();
        update(*coordinator);
        return coordinator;
    }
    // Starts an update directly instead of waiting for a trigger, and turns the main loop until
    // its completion has run. Results read before that could still be those of the previous
    // update.
    void update(KRXMerchantCoordinator& coordinator) {
        bool done = false;
        coordinator._updateMerchants([&] { done = true; });
        ASSERT_TRUE(spinMainUntil([&] { return done; }));
    }
    // Sorted, so the comparisons do not depend on the order in which the coordinator holds its
    // merchants. A merchant without an identifier shows up as "?".
    static std::vector<std::string> identifiers(const std::vector<pf::Ref<KRXMerchant>>& merchants) {
        std::vector<std::string> ids;
        for (const auto& merchant : merchants) ids.push_back(merchant->identifier().value_or("?"));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    vtest::VersionedMainBundle bundle;
    // The doubles live as long as the fixture, and tests change their fields between updates to
    // alter what the coordinator is told.
    Sites sites;
    Radio radio;
    Profiles profiles;
};

TEST_F(CoordinatorTest, TheStoreMerchantIsThereFromTheStart) {
    // Made without the helper on purpose: the look-ups that follow have to succeed before any
    // update has run.
    auto coordinator = pf::make<KRXMerchantCoordinator>();
    auto storeMerchant = coordinator->merchantWithIdentifier("lmrs");
    ASSERT_TRUE(storeMerchant);
    EXPECT_TRUE(storeMerchant->enabled());
    EXPECT_EQ(coordinator->merchantClassNameForIdentifier("lmrs"), "KRXMerchant_LMRS");
    // The two base types are unrelated, so the cast is needed to compare the published pointer
    // with the merchant as one object.
    EXPECT_EQ(GXStoreMerchantInterface::shared(), dynamic_cast<GXStoreMerchantInterface*>(storeMerchant.get()));
    update(*coordinator);
    EXPECT_EQ(identifiers(coordinator->enabledMerchants()), std::vector<std::string>{"lmrs"});
    // The update keeps the merchant object, so references taken before it remain the current ones.
    EXPECT_EQ(coordinator->merchantWithIdentifier("lmrs"), storeMerchant);
    EXPECT_FALSE(coordinator->merchantWithIdentifier("m1"));  // the store front was never asked
}

TEST_F(CoordinatorTest, StoreBagsBecomeMerchants) {
    profiles.installed = {"P-1"};
    // Each bag stands for one rule. "off" lacks the enabled flag; "bad" claims the store client
    // without a signature; "self-excluded" switches off itself and "hidden"; "unprofiled" asks for
    // a profile that is not installed. "internet-add-site", "quenby" and "ondrel" say enabled but
    // depend on further conditions. The last bag arrives as property list text under a vendor key
    // and has to be unpacked first.
    connectWithStoreBags(pf::Value::array({
        pf::Value::dictionary({{"merchant", "plain"}, {"enabled", true}}),
        pf::Value::dictionary({{"merchant", "off"}}),
        pf::Value::dictionary({{"merchant", "bad"}, {"enabled", true}, {"lumora-client-enabled", true}}),
        pf::Value::dictionary({{"merchant", "self-excluded"}, {"enabled", true}, {"excluded-merchants", pf::Value::array({"self-excluded", "hidden"})}}),
        pf::Value::dictionary({{"merchant", "hidden"}, {"enabled", true}}),
        pf::Value::dictionary({{"merchant", "internet-add-site"}, {"enabled", true}}),
        pf::Value::dictionary({{"merchant", "quenby"}, {"enabled", true}}),
        pf::Value::dictionary({{"merchant", "ondrel"}, {"enabled", true}}),
        pf::Value::dictionary({{"merchant", "profiled"}, {"enabled", true}, {"requires-profile-with-id", "P-1"}}),
        pf::Value::dictionary({{"merchant", "unprofiled"}, {"enabled", true}, {"requires-profile-with-id", "P-2"}}),
        pf::Value::dictionary({{"vendor-gk-8", "<plist><dict><key>merchant</key><string>wrapped</string>"
                                               "<key>enabled</key><true/></dict></plist>"}}),
    }));
    vtest::LogRecorder log;
    auto coordinator = makeCoordinator();
    EXPECT_EQ(identifiers(coordinator->enabledMerchants()),
              (std::vector<std::string>{"lmrs", "plain", "profiled", "wrapped"}));
    EXPECT_TRUE(log.contains("Vendor bag for merchant bad is not trusted. Ignoring."));
    EXPECT_EQ(log.lineContaining("is not trusted").component, "FEED_PARSER");
    // A refused bag leaves no merchant at all, whereas "off" below exists and is merely disabled.
    EXPECT_FALSE(coordinator->merchantWithIdentifier("bad"));
    EXPECT_FALSE(coordinator->merchantWithIdentifier("unprofiled"));
    ASSERT_TRUE(coordinator->merchantWithIdentifier("off"));
    // Eleven bags less "bad" and "unprofiled" leave nine, and the store merchant makes ten.
    // Disabled and excluded channels are counted as well.
    EXPECT_EQ(coordinator->allMerchants().size(), 10u);
    EXPECT_EQ(coordinator->merchantClassNameForIdentifier("plain"), "KRXFeedMerchant");

    // The radio channel needs a configured radio; the switch channel its switch; adding sites
    // shows the add-site channel.
    radio.keyBag = pf::Value::dictionary({{"base-url", "https://radio.example/"}});
    GXFeatureManager::sharedInstance()->enableFeatureNamed("ondrel");
    setAddingSites(true);
    update(*coordinator);
    EXPECT_EQ(identifiers(coordinator->enabledMerchants()),
              (std::vector<std::string>{"internet-add-site", "lmrs", "ondrel", "plain", "profiled", "quenby", "wrapped"}));
    // The key is present but holds a number; that does not count as a configured radio, and the
    // channel goes off again.
    radio.keyBag = pf::Value::dictionary({{"base-url", 5}});
    update(*coordinator);
    EXPECT_FALSE(coordinator->merchantWithIdentifier("quenby")->enabled());

    // Merchants stay when their bags stop coming, disabled.
    auto plain = coordinator->merchantWithIdentifier("plain");
    // The store front answers, but with no bags. Holding on to "plain" lets the test see that the
    // same object is kept and switched off rather than replaced.
    connectWithStoreBags(pf::Value::array());
    update(*coordinator);
    EXPECT_EQ(coordinator->merchantWithIdentifier("plain"), plain);
    EXPECT_FALSE(plain->enabled());
}

TEST_F(CoordinatorTest, MerchantClassesComeFromTheTable) {
    auto& keys = fixtures();
    // This time the first argument is set: the public key against which vendor bag signatures are
    // checked.
    KRXTrustMaterial::setTrustMaterialForTesting(keys.vendorBagPublicKey(), std::nullopt);
    // Choosing the native row takes this list; the bag of "nat" contains nothing that would say
    // so.
    KRXMerchantCoordinator::setNativeMerchantIdentifiers({"nat"});
    int feedMerchantsMade = 0;
    // The counter shows when a feed merchant is newly made, which the class name alone cannot tell
    // from one that was kept.
    KRXMerchantCoordinator::registerMerchantClass("KRXFeedMerchant", [&](pf::Ref<GXMerchantInfo> info) {
        ++feedMerchantsMade;
        return pf::make<KRXMerchant>(std::move(info));
    });
    // The signature for "tv" is made over the identifier followed by the capability tag, so it
    // holds for this identifier and this capability and cannot be moved to another bag.
    writeLocalBags(pf::Value::array({
        pf::Value::dictionary({{"merchant", "tv"}, {"enabled", true}, {"lumora-client-enabled", true},
                               {"lumora-client-signature", keys.signWithVendorBagKey("tv" + KRXTrustMaterial::storeClientCapabilityTag())}}),
        pf::Value::dictionary({{"merchant", "sdk"}, {"is-sdk-merchant", true}}),
        pf::Value::dictionary({{"merchant", "duzuraz"}}),
        pf::Value::dictionary({{"merchant", "nat"}, {"enabled", true}}),
        pf::Value::dictionary({{"merchant", "feed"}}),
    }));
    auto coordinator = makeCoordinator();
    const std::pair<const char*, const char*> rows[] = {
        {"tv", "KRXLumoraFeedMerchant"}, {"sdk", "KRXAppMerchant"}, {"duzuraz", "KRXCarrowMerchant"},
        {"nat", "KRXNativeMerchant"}, {"feed", "KRXFeedMerchant"},
    };
    for (auto [identifier, row] : rows) EXPECT_EQ(coordinator->merchantClassNameForIdentifier(identifier), row) << identifier;
    // Five bags were read, but just "feed" went through the feed factory; the other four rows have
    // classes of their own.
    EXPECT_EQ(feedMerchantsMade, 1);
    EXPECT_TRUE(coordinator->merchantWithIdentifier("tv")->info()->isReadFromLocalBag());
    EXPECT_TRUE(coordinator->merchantWithIdentifier("tv")->enabled());

    // A native channel whose bag turns it into a feed merchant gets a new merchant.
    auto native = coordinator->merchantWithIdentifier("nat");
    // The file now holds "nat" alone, with the feed flag added. The row for it changes, and since
    // an object cannot change its class, a new merchant has to take its place.
    writeLocalBags(pf::Value::array({pf::Value::dictionary({{"merchant", "nat"}, {"is-feed-merchant", true}, {"enabled", true}})}));
    update(*coordinator);
    EXPECT_NE(coordinator->merchantWithIdentifier("nat"), native);
    EXPECT_EQ(coordinator->merchantClassNameForIdentifier("nat"), "KRXFeedMerchant");
    // One for "feed" in the first update and one for "nat" in this one.
    EXPECT_EQ(feedMerchantsMade, 2);
}

TEST_F(CoordinatorTest, ALocalFileThatIsNoArrayGivesNoBags) {
    // A well-formed property list whose outermost value is a dictionary. The bag inside would be
    // acceptable in an array, so the shape of the file is what rules it out.
    writeLocalBags(pf::Value::dictionary({{"merchant", "local"}, {"enabled", true}}));
    vtest::LogRecorder log;
    auto coordinator = makeCoordinator();
    KRXLogLine line = log.lineContaining("AugmentedPartners is not an array. Will not use local vendor bags.");
    // Logged at level 4, not at the 3 used for failed bag verification: the update goes on without
    // local bags.
    EXPECT_EQ(line.level, 4);
    EXPECT_EQ(line.component, "MUSIC_STORE");
    EXPECT_FALSE(coordinator->merchantWithIdentifier("local"));
}

TEST_F(CoordinatorTest, UserAddedSitesGiveBagsOnlyWhenTheyServeThemSafely) {
    auto& keys = fixtures();
    KRXTrustMaterial::setTrustMaterialForTesting(keys.vendorBagPublicKey(), std::nullopt);
    // The box's identity has to be on disk before the coordinator checks authorizations, because
    // they are bound to it.
    std::filesystem::create_directories(root.path() + "/etc/vimmera");
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"UniqueIdentifier", "BOX-1"}}),
                                            root.path() + "/etc/vimmera/device.plist", pf::PropertyListFormat::XML));
    // An authorization is a signature over the site's name joined to the box identifier, for
    // example "goodBOX-1". There is none for "other-box", so a bag under that name is refused even
    // though the site serves it properly.
    pf::Value authorizations = pf::Value::array();
    for (const char* site : {"good", "missing", "plain", "big"})
        authorizations.append(keys.signWithVendorBagKey(std::string(site) + "BOX-1"));
    auto siteBag = [](const char* merchant) { return pf::Value::dictionary({{"merchant", merchant}, {"enabled", true}}); };
    // The fake store serves the sites too. "big" has an authorization and TLS like "good" and
    // differs by its padding of 2 * 1024 * 1024, or 2097152, which makes the answer too large to
    // be taken.
    connectWithStoreBags(pf::Value::array(), pf::Value::dictionary({{"sites", pf::Value::dictionary({
        {"good", pf::Value::dictionary({{"bag", siteBag("good")}})},
        {"plain", pf::Value::dictionary({{"bag", siteBag("plain")}})},
        {"big", pf::Value::dictionary({{"bag", siteBag("big")}, {"padding", 2 * 1024 * 1024}})},
        {"gone", pf::Value::dictionary({{"bag", siteBag("gone")}, {"status", 404}})},
        {"other-box", pf::Value::dictionary({{"bag", siteBag("other-box")}})},
    })}}));
    // "plain" is reached over plain http, unlike the other addresses. The last entry is no address
    // at all and must not upset the update.
    sites.urls = {store.url("/sites/good"), store.url("/sites/gone"), store.plainURL("/sites/plain"),
                  store.url("/sites/big"), store.url("/sites/other-box"), "not a url"};
    // Adding sites is off for the first pass. Sites with an authorization are loaded even so,
    // which is why "good" exists below although it is not listed as enabled.
    setAddingSites(false, authorizations);
    auto coordinator = makeCoordinator();
    auto good = coordinator->merchantWithIdentifier("good");
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->info()->isLoadedByAddSite());
    for (const char* skipped : {"gone", "plain", "big", "other-box"})
        EXPECT_FALSE(coordinator->merchantWithIdentifier(skipped)) << skipped;
    // With adding sites off, what the user added is not shown.
    EXPECT_EQ(identifiers(coordinator->enabledMerchants()), std::vector<std::string>{"lmrs"});

    // A developer's plain-http site loads while adding sites is on, with a warning.
    setAddingSites(true, authorizations);
    update(*coordinator);
    ASSERT_TRUE(coordinator->merchantWithIdentifier("plain"));
    EXPECT_NE(allLogText().find("without TLS"), std::string::npos);
    // The warning names the site but leaves out the query part of the address, so what follows the
    // question mark does not reach the log.
    EXPECT_EQ(allLogText().find("/sites/plain?"), std::string::npos);
    // Turning the switch on lifts the restriction for plain http alone; "big" and "other-box" stay
    // out.
    EXPECT_EQ(identifiers(coordinator->enabledMerchants()), (std::vector<std::string>{"good", "lmrs", "plain"}));
}

TEST_F(CoordinatorTest, TriggersBeforeTheMainThreadRunsGiveOneUpdate) {
    // The first update is finished before the observer is added, so it is not included in the
    // count.
    auto coordinator = makeCoordinator();
    auto counter = pf::make<ChangeCounter>();
    // The observer is held weakly; the local reference has to keep it alive until it is removed.
    coordinator->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(counter.get()), "enabledMerchants", 0,
                                                     nullptr);
    // Three different triggers, a direct request, a store bag change and a feature notification,
    // arrive before the main loop turns. They must merge into one update and therefore one change.
    coordinator->scheduleUpdate();
    coordinator->handleStoreBagsChange();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXFeatureEnabledNotification, nullptr);
    // Runs a set number of passes instead of stopping at the first change, so that a second,
    // unwanted update would have the chance to be counted.
    for (int pass = 0; pass < 20; ++pass) pf::RunLoop::main()->runOnce(0.01);
    EXPECT_EQ(counter->changes, 1);
    coordinator->removeObserverForKeyPath(counter.get(), "enabledMerchants");
}

// What a channel missing from the lists leaves behind may be judged only once the store front has
// answered: until then the coordinator has heard of the program's own channels only.
TEST_F(CoordinatorTest, TheMerchantsAreLoadedOnceAnUpdateTookTheStoreFrontsAnswer) {
    auto coordinator = makeCoordinator();
    std::vector<pf::Object*> announced;
    // Registered for any sender; the sender is recorded so that the test can check which
    // coordinator spoke. The block writes to a local vector and has to be removed before the test
    // ends.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXMerchantCoordinatorDidLoadMerchantsNotification, nullptr, nullptr,
        [&](pf::Notification* notification) { announced.push_back(notification->object()); });
    // A further update does not help: loaded means that an answer was taken in, not that some
    // number of updates has run.
    update(*coordinator);
    EXPECT_FALSE(coordinator->hasLoadedMerchants()) << "no store front has answered";

    connectWithStoreBags(pf::Value::array({pf::Value::dictionary({{"merchant", "demo"}, {"enabled", true}})}));
    // The test starts no update here. The store front's answer has to bring the coordinator to
    // update by itself.
    ASSERT_TRUE(spinMainUntil([&] { return coordinator->hasLoadedMerchants(); }));
    ASSERT_TRUE(coordinator->merchantWithIdentifier("demo")) << "loaded with the store front's channels in";
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], coordinator.get());
    update(*coordinator);
    EXPECT_EQ(announced.size(), 1u) << "announced once";
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());

    // A coordinator made after the store front answered has its answer from the first update.
    auto later = makeCoordinator();
    EXPECT_TRUE(later->hasLoadedMerchants());
}

TEST_F(CoordinatorTest, AMerchantsCodeShowsItsChannel) {
    // The bag lacks the enabled flag, so the channel is known but hidden until its code is
    // toggled.
    connectWithStoreBags(pf::Value::array({pf::Value::dictionary({{"merchant", "demo"}})}));
    auto coordinator = makeCoordinator();
    EXPECT_EQ(identifiers(coordinator->enabledMerchants()), std::vector<std::string>{"lmrs"});
    // The test installs no source of feature names. The code still has to reach the feature with
    // the long name checked below, and that name belongs to "demo".
    GXFeatureManager::sharedInstance()->toggleSettingForCode("dfe01");
    EXPECT_TRUE(GXFeatureManager::sharedInstance()->isFeatureEnabled(std::string("66d16844e02b5fc4acf3ac8009955f19")));
    // Waits for the list to grow without asking for an update, since toggling the switch is itself
    // a trigger.
    ASSERT_TRUE(spinMainUntil([&] { return coordinator->enabledMerchants().size() == 2; }));
    EXPECT_EQ(identifiers(coordinator->enabledMerchants()), (std::vector<std::string>{"demo", "lmrs"}));
}

TEST_F(CoordinatorTest, ChangesAndSavedPaths) {
    auto coordinator = makeCoordinator();
    std::vector<pf::Value> changed;
    // Filtered to this coordinator, so a change announced by another one would not be counted.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXMerchantsDidChangeNotification, coordinator.get(), nullptr,
        [&](pf::Notification* n) { changed.push_back(n->userInfo()[KRXChangedMerchantsKey]); });
    // A null merchant is ignored without a notification; the single entry checked below comes from
    // the second call.
    coordinator->merchantChanged(nullptr);
    coordinator->merchantChanged(coordinator->merchantWithIdentifier("lmrs"));
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].count(), 1u);

    std::set<std::string> paths;
    coordinator->addPathsToSaveTo(paths);
    EXPECT_EQ(paths, (std::set<std::string>{"Documents/var/vaz/systemData", "Documents/var/vaz/systemData.secure"}));

    const std::string merchants = ourApplicationSupportPath() + "/Merchants";
    // Three kinds of merchant folder. "demo" has no preferences yet, and its path is listed all
    // the same so that a later file is saved. "odd" has a folder where the file should be and is
    // left out. "tv" has a regular file and is listed.
    std::filesystem::create_directories(merchants + "/demo");
    std::filesystem::create_directories(merchants + "/odd/preferences.plist");
    std::filesystem::create_directories(merchants + "/tv");
    std::ofstream(merchants + "/tv/preferences.plist") << "x";
    // The call adds to the set it is given and does not empty it, so old entries would hide a
    // missing one.
    paths.clear();
    coordinator->addPathsToSaveTo(paths);
    EXPECT_EQ(paths, (std::set<std::string>{merchants + "/demo/preferences.plist", merchants + "/tv/preferences.plist",
                                            "Documents/var/vaz/systemData", "Documents/var/vaz/systemData.secure"}));
}

}  // namespace

namespace {

// Records the merchants for which a client was requested, which lets a test see whether an update
// makes a second one.
class DataClients final : public KRXJSDataClientFactoryInterface {
public:
    pf::Ref<KRXDataClient> dataClientForMerchant(const pf::Ref<KRXMerchant>& merchant) override {
        made.push_back(merchant->identifier().value_or(""));
        return pf::make<KRXDataClient>("script client", 77);
    }
    std::vector<std::string> made;
};

// The type field plays the part of the screen saver now in use; changing it between updates is how
// a test selects another one.
class Archiver final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object*, const pf::Value&) override { return pf::Value::dictionary(); }
    std::string screenSaverTypeFromArchive(const pf::Value&) override { return type; }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return nullptr; }
    std::string type;
};

// Returns a recognisable type and records the types it is asked for, so a test can tell that the
// unset type was looked up and passed on.
class DefaultPhotos final : public KRXDefaultPhotos {
public:
    int64_t unsetDefaultPhotosType() override { return 9; }
    pf::Ref<pf::Object> zeltoDefaultPhotosCollection(int64_t type) override {
        asked.push_back(type);
        return nullptr;
    }
    std::vector<int64_t> asked;
};

TEST_F(CoordinatorTest, ChannelsGetDataServersAndTheScreenSaverKeepsItsMerchant) {
    DataClients clients;
    Archiver archiver;
    DefaultPhotos photos;
    KRXJSDataClientFactoryInterface::setShared(&clients);
    KRXScreenSaverArchiverInterface::setShared(&archiver);
    KRXDefaultPhotos::setShared(&photos);
    // A screen saver that belongs to no channel in this test, so the first updates have no reason
    // to ask for default photos.
    archiver.type = "KRXScreenSaverArchiverTypeStaticPhotos";
    // One channel from the local file and one from the store, as their data servers end up with
    // different states. "flickr" has no enabled flag and is there to be the switched-off owner of
    // a screen saver.
    writeLocalBags(pf::Value::array({pf::Value::dictionary({{"merchant", "local"}, {"enabled", true}})}));
    connectWithStoreBags(pf::Value::array({pf::Value::dictionary({{"merchant", "chan"}, {"enabled", true}}),
                                           pf::Value::dictionary({{"merchant", "flickr"}})}));
    auto coordinator = makeCoordinator();

    // The merchant's identifier serves as the server's ID, whereas the server's name is the
    // feature name.
    auto server = KRXDataServer::findServerWithServerIDComparator("chan");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->serverType(), 16u);
    EXPECT_EQ(server->serverStatus(), 3);
    EXPECT_EQ(server->name(), coordinator->merchantWithIdentifier("chan")->info()->featureName());
    ASSERT_EQ(server->registeredDataClients().size(), 1u);
    auto local = KRXDataServer::findServerWithServerIDComparator("local");
    ASSERT_TRUE(local);
    // The channel from the local file gets a server as well, but its status stays at 0 where the
    // store's channel has 3.
    EXPECT_EQ(local->serverStatus(), 0);
    // A second update leaves an available server as it is.
    update(*coordinator);
    // Two updates have run and a client for "chan" was requested once, so the second found the
    // server and did not build it again.
    EXPECT_EQ(std::count(clients.made.begin(), clients.made.end(), "chan"), 1);
    EXPECT_TRUE(photos.asked.empty());

    // A screen saver of a channel that is off goes back to the default photos.
    archiver.type = "KRXScreenSaverArchiverTypeFlickr";
    update(*coordinator);
    // The 9 is what the double returns as its unset type, so the coordinator asked for the type
    // first and then for the collection of that type.
    EXPECT_EQ(photos.asked, std::vector<int64_t>{9});
    // One of a merchant that does not exist is kept.
    archiver.type = KRXScreenSaverArchiverTypeHalvern;
    update(*coordinator);
    // Still the one request from before: an unknown owner does not count as a disabled one.
    EXPECT_EQ(photos.asked.size(), 1u);

    // The doubles are locals of this test and the fixture does not know them, so their slots are
    // emptied here.
    KRXJSDataClientFactoryInterface::setShared(nullptr);
    KRXScreenSaverArchiverInterface::setShared(nullptr);
    KRXDefaultPhotos::setShared(nullptr);
    // The servers are the process's: a later run must make its own.
    for (const char* id : {"chan", "local"})
        if (auto made = KRXDataServer::findServerWithServerIDComparator(id)) KRXDataServer::removeServer(made);
}

}  // namespace

namespace {

// Restricts nothing and keeps a record of the access modes that were cleared, written as key,
// slash and category.
class ClearingParental final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return false; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForMerchantIdentifier(const std::string&) override { return 0; }
    void clearAccessModeforApplianceCategoryIdentifier(const std::string& key, const std::string& category) override {
        cleared.push_back(key + "/" + category);
    }
    std::vector<std::string> cleared;
};

// Keeps each deletion as its own list, so the number of entries is the number of cleanup runs that
// reached the history.
class History final : public GXTextEntryHistoryInterface {
public:
    void registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(const std::string&, const std::vector<std::string>&, int) override {}
    void deleteAllHistoryItemsForClients(const std::vector<std::string>& clients) override { deleted.push_back(clients); }
    std::vector<std::vector<std::string>> deleted;
};

TEST_F(CoordinatorTest, ARetiredChannelIsCleanedUpWhenItsBagSaysSo) {
    ClearingParental parental;
    History history;
    Archiver archiver;
    DefaultPhotos photos;
    GXParentalControlManagerInterface::setShared(&parental);
    GXTextEntryHistoryInterface::setShared(&history);
    KRXScreenSaverArchiverInterface::setShared(&archiver);
    KRXDefaultPhotos::setShared(&photos);
    // The screen saver in use belongs to the channel being retired, so the cleanup also has to
    // replace it with the default photos.
    archiver.type = "KRXScreenSaverArchiverTypeSkyfold";
    // Both bags carry the removal flag, but the checks below expect traces of "skyfold" alone. The
    // flag by itself does not start a cleanup for any identifier that happens to carry it.
    connectWithStoreBags(pf::Value::array({pf::Value::dictionary({{"merchant", "skyfold"}, {"has-been-removed", true}}),
                                           pf::Value::dictionary({{"merchant", "kept"}, {"has-been-removed", true}})}));
    auto coordinator = makeCoordinator();
    // Waits for the history deletion separately, since the end of the update does not promise that
    // the cleanup has run.
    ASSERT_TRUE(spinMainUntil([&] { return !history.deleted.empty(); }));
    EXPECT_EQ(parental.cleared, std::vector<std::string>{"com.zelto.dorvane.appliance.internet/skyfold"});
    // The text entry client is the identifier behind a fixed prefix; this has to agree with the
    // name under which the history was registered.
    EXPECT_EQ(history.deleted, std::vector<std::vector<std::string>>{{"com.zelto.vimmera.skyfold"}});
    EXPECT_FALSE(photos.asked.empty());
    // The next update without a store change cleans nothing again.
    update(*coordinator);
    // Repeating the cleanup on each update would wipe what was entered after the first one.
    EXPECT_EQ(history.deleted.size(), 1u);
    GXParentalControlManagerInterface::setShared(nullptr);
    GXTextEntryHistoryInterface::setShared(nullptr);
    KRXScreenSaverArchiverInterface::setShared(nullptr);
    KRXDefaultPhotos::setShared(nullptr);
}

}  // namespace

namespace {

// A feed merchant with an account type, chosen by identifier: "photos" signs in with the Flickr
// type and any other channel with the YouTube type.
class SigningInChannel final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    GXAccountType* accountType() const override {
        return identifier() == std::string("photos") ? GXAccountType::flickr().get() : GXAccountType::youTube().get();
    }
};

TEST_F(CoordinatorTest, ChannelsThatSignInWithAPasswordGetTheirAccountClass) {
    // Registered before the coordinator is made, so that its feed channels are of this class and
    // report an account type.
    KRXMerchantCoordinator::registerMerchantClass("KRXFeedMerchant", [](pf::Ref<GXMerchantInfo> info) {
        return pf::Ref<KRXMerchant>(pf::make<SigningInChannel>(std::move(info)));
    });
    // The two channels differ in auth-type: "http" asks for a name and password, "none" for no
    // sign-in. The account class and the manager are expected for the first alone.
    connectWithStoreBags(pf::Value::array({pf::Value::dictionary({{"merchant", "photos"}, {"auth-type", "http"}}),
                                           pf::Value::dictionary({{"merchant", "videos"}, {"auth-type", "none"}})}));
    auto coordinator = makeCoordinator();
    auto accounts = GXAccountManager::sharedInstance();
    // The last argument asks for the account to be created if it does not exist. That works once
    // the coordinator has registered a class for the type; the same call for the YouTube type
    // below returns null.
    auto made = accounts->accountWithNameOfTypeCreate("alice", GXAccountType::flickr().get(), true);
    ASSERT_TRUE(made);
    EXPECT_TRUE(pf::dynamicCast<GXUserPasswordAccount>(made));
    EXPECT_FALSE(accounts->accountWithNameOfTypeCreate("bob", GXAccountType::youTube().get(), true));

    // Their sign-in only collects the name and password, with the framework's texts.
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::flickr().get());
    ASSERT_TRUE(manager);
    // The cast checks the concrete class: this authenticator gathers the credentials and leaves
    // the signing in to the channel.
    auto authenticator = pf::dynamicCast<GXUserPasswordCollectingAuthenticator>(manager->selectAuthenticator(made.get()));
    ASSERT_TRUE(authenticator);
    EXPECT_EQ(authenticator->resourceForKeyDefaultValue("accountNameLabel", "").stringValue(),
              GXLocalizedString("AccountNameLabel"));
    EXPECT_FALSE(GXAuthenticationManager::managerForAccountType(GXAccountType::youTube().get()));
    // A second load keeps the manager that is there.
    auto reloaded = makeCoordinator();
    // Managers are kept by account type for the whole process. Replacing one on each load would
    // cut off whoever holds the earlier manager, so the pointers are compared.
    EXPECT_EQ(GXAuthenticationManager::managerForAccountType(GXAccountType::flickr().get()).get(), manager.get());
}

}  // namespace

namespace {

// The authenticators the channel runtime would make, as the coordinator asked for them.
std::vector<std::string> g_scriptSignInsAskedFor;

TEST_F(CoordinatorTest, ChannelsWhoseScriptDecidesSignInWithTheRuntimesAuthenticator) {
    // The test before this one leaves its manager for this type registered, and a load keeps an
    // existing manager. Without this step the script's authenticator would never be asked for.
    GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::flickr().get());
    KRXMerchantCoordinator::registerMerchantClass("KRXFeedMerchant", [](pf::Ref<GXMerchantInfo> info) {
        return pf::Ref<KRXMerchant>(pf::make<SigningInChannel>(std::move(info)));
    });
    g_scriptSignInsAskedFor.clear();
    // The maker is handed the merchant along with the account, so the runtime can tell whose
    // script is to decide. The return type is spelled out because the lambda creates a derived
    // class.
    KRXMerchantCoordinator::setScriptAuthenticatorMaker(
        [](const pf::Ref<GXAccount>& account, const pf::Ref<KRXMerchant>& merchant) -> pf::Ref<GXAuthenticator> {
            g_scriptSignInsAskedFor.push_back(merchant->identifier().value_or(""));
            return pf::make<GXUserPasswordCollectingAuthenticator>(account);
        });
    // With "js" as its auth-type, the channel gets the same account class as with "http"; the
    // difference lies in who makes the authenticator.
    connectWithStoreBags(pf::Value::array({pf::Value::dictionary({{"merchant", "photos"}, {"auth-type", "js"}})}));
    auto coordinator = makeCoordinator();
    auto made = GXAccountManager::sharedInstance()->accountWithNameOfTypeCreate("alice", GXAccountType::flickr().get(), true);
    ASSERT_TRUE(pf::dynamicCast<GXUserPasswordAccount>(made));
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::flickr().get());
    ASSERT_TRUE(manager);
    pf::Ref<GXAuthenticator> authenticator = manager->selectAuthenticator(made.get());
    ASSERT_TRUE(authenticator);
    // Exactly one request, and for the right channel: selecting an authenticator calls the maker
    // once.
    EXPECT_EQ(g_scriptSignInsAskedFor, std::vector<std::string>{"photos"});
    // The sign-in screens show texts: the framework's, as no channel texts are installed here.
    EXPECT_EQ(authenticator->resourceForKeyDefaultValue("accountNameLabel", "").stringValue(), GXLocalizedString("AccountNameLabel"));
    // Both the maker and the manager outlive the fixture, whose destructor does not reset them, so
    // they are removed here for the tests that follow.
    KRXMerchantCoordinator::setScriptAuthenticatorMaker(nullptr);
    GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::flickr().get());
}

}  // namespace
