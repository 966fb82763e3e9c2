/*
 * Checks merchants built from vendor bags: where they look up feed resources, what they write to
 * disk, how they install and run the store's resources and scripts, which hosts they claim and
 * what requests they send. The first fixture puts in-memory doubles into the shared slots for
 * installable resources, system resources and script contexts, so a merchant reaches them without
 * being handed them. A test then changes the merchant through its bag, its saved resources or a
 * parked install completion, and reads the outcome from the merchant, from the doubles' logs or
 * from its preferences file. The second fixture loads host patterns from a fake store instead, and
 * that load has to succeed before a host is checked.
 */
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantFolder.h"
#include "merchants/KRXMerchant_LMRS.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "merchants/KRXSystemFeedResourcesInterface.h"
#include "merchants/KRXInstallableResourcesInterface.h"
#include "merchants/KRXScriptContextInterface.h"
#include "platform/base/Digest.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/DispatchQueue.h"
#include "merchants/KRXPreferenceFeedResource.h"
#include "platform/markupkit/LKAppDataStorage.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/UQPaymentQueue.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

namespace {

// The dictionary is taken by value, so a test can pass one constant, such as the bootstrap bag
// below, to several updates and each bag gets its own.
pf::Ref<KRXVendorBag> bagOf(pf::Value dictionary) { return pf::make<KRXVendorBag>(std::move(dictionary), false); }

// Plays the installer without finishing anything by itself. An install stays open until the test
// calls its stored completion, which lets a test look at the merchant in mid-install and end
// overlapping installs in an order it picks.
class Installables final : public KRXInstallableResourcesInterface {
public:
    // The key joins merchant and name, so "shared" asked for "demo" is looked up as "demo/shared".
    // An absent key gives nullopt, which is distinct from a stored null value.
    std::optional<pf::Value> feedResourceNamedForMerchant(const std::string& name, const std::string& merchant) override {
        auto it = values.find(merchant + "/" + name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void installResourceNamedVersionURLMerchantCompletionHandler(const std::string& name, const std::string& version,
                                                                 const std::string& url, const std::string& merchant,
                                                                 std::function<void(bool, bool)> completion) override {
        // Both lists grow by one here and nowhere else, so installs[i] and pending[i] describe the
        // same request.
        installs.push_back(name + " " + version + " " + url + " " + merchant);
        pending.push_back(std::move(completion));
    }
    std::map<std::string, pf::Value> values;
    std::vector<std::string> installs;
    // Entries stay here after they have been called. An index is therefore the request's position
    // within the whole test, and the size counts requests made, not those still open.
    std::vector<std::function<void(bool, bool)>> pending;
};

class System final : public KRXSystemFeedResourcesInterface {
public:
    // The answer carries the namespace it was asked with, so "system:demo" shows both that the
    // lookup got as far as the system and that the merchant's identifier was passed along.
    pf::Value feedResourceNamedInNamespace(const std::string& name, const std::string& ns) override {
        return name == "system-only" ? pf::Value("system:" + ns) : pf::Value();
    }
};

class Scripts final : public KRXScriptContextFactoryInterface {
public:
    class Context final : public KRXScriptContextInterface {
    public:
        // The context keeps a plain reference and logs into its factory, so the factory has to
        // outlive each context it hands out.
        explicit Context(Scripts& owner) : _owner(owner) {}
        // Only the URL form obeys the succeeds flag; the text form reports true regardless. With
        // the flag off, a bag holding both forms thus has exactly one failing script. Both forms
        // call back before they return, so a test can read the result straight after the call.
        void evaluateScriptAtURLCompletionHandler(const std::string& url, std::function<void(bool)> done) override {
            _owner.evaluated.push_back("url " + url);
            done(_owner.succeeds);
        }
        void evaluateScriptCompletionHandler(const std::string& script, std::function<void(bool)> done) override {
            _owner.evaluated.push_back("text " + script);
            done(true);
        }
        void destroy() override {}

    private:
        Scripts& _owner;
    };
    // The counter tells a merchant that reuses its context from one that asks for a new context
    // for each script.
    std::shared_ptr<KRXScriptContextInterface> contextForMerchant(const std::string& merchant) override {
        ++contexts;
        return std::make_shared<Context>(*this);
    }
    std::vector<std::string> evaluated;
    int contexts = 0;
    bool succeeds = true;
};

class ApplicationMerchantTest : public testing::Test {
protected:
    // The slots receive the addresses of fixture members. Those members are built before this body
    // runs, so the pointers are good from the start, and a merchant made in a test body finds the
    // doubles in place.
    ApplicationMerchantTest() {
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        KRXInstallableResourcesInterface::setShared(&installables);
        KRXSystemFeedResourcesInterface::setShared(&system);
        KRXScriptContextFactoryInterface::setShared(&scripts);
    }
    // The body of a destructor runs before the members are destroyed, so the slots are emptied
    // while the doubles still exist and no later test can reach a dead one.
    ~ApplicationMerchantTest() override {
        KRXInstallableResourcesInterface::setShared(nullptr);
        KRXSystemFeedResourcesInterface::setShared(nullptr);
        KRXScriptContextFactoryInterface::setShared(nullptr);
        GXFeatureManager::setSingleton(nullptr);
    }
    vtest::TestRoot root;
    Installables installables;
    System system;
    Scripts scripts;
};

TEST_F(ApplicationMerchantTest, MerchantFoldersStayInsideTheMerchantsFolder) {
    struct Case {
        const char* identifier;
        bool plain;
    };
    // An identifier made of ASCII letters, digits, dot, dash and underscore is its own folder
    // name. "." and ".." use only such characters but name directories, so they are hashed too, as
    // are the empty string, anything with a slash and non-ASCII bytes. The hash covers the raw
    // identifier, so the result has a fixed length and contains no separator.
    for (auto c : {Case{"demo", true}, Case{"a.b-c_D9", true}, Case{"../x", false}, Case{".", false}, Case{"..", false},
                   Case{"a/b", false}, Case{"", false}, Case{"caf\xc3\xa9", false}}) {
        std::string expected = c.plain ? c.identifier : "merchant-" + pf::hexString(pf::sha256(c.identifier));
        EXPECT_EQ(merchantFolderNameForIdentifier(c.identifier), expected) << c.identifier;
    }
    // The same rule has to hold through a real merchant: "../x" must not climb out of Merchants,
    // and the folder must exist by the time its path has been handed out.
    auto merchant = pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", "../x"}}))));
    const std::string folder = merchant->containerDirectoryPath();
    EXPECT_EQ(folder, ourApplicationSupportPath() + "/Merchants/merchant-" + pf::hexString(pf::sha256("../x")));
    bool isDirectory = false;
    EXPECT_TRUE(pf::fileExists(folder, &isDirectory) && isDirectory);
}

TEST_F(ApplicationMerchantTest, ResourcesResolveInTheirOrderAndAreWrittenToPreferencesOnly) {
    auto merchant = pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary(
        {{"merchant", "demo"}, {"feed-resources", pf::Value::dictionary({{"shared", "bag"}, {"bag-only", "bag"}})}}))));
    // The names overlap on purpose. "shared" ends up in the bag, the saved values and the
    // installed ones, and "saved" in the last two, so the answer to each shows which layer wins.
    installables.values = {{"demo/shared", "installed"}, {"demo/installed-only", "installed"}, {"demo/saved", "installed"}};
    merchant->setFeedResourceNamed("saved", "saved");
    merchant->setFeedResourceNamed("saved", "shared");
    struct Case {
        const char* name;
        pf::Value expected;
    };
    // The order is bag, saved, installed, system, then null. "shared" gives "bag" although "saved"
    // was stored under that name, "saved" gives "saved" over the installed value, and
    // "system-only" is reached only because the earlier layers don't have it.
    for (const auto& c : {Case{"shared", "bag"}, Case{"bag-only", "bag"}, Case{"saved", "saved"},
                          Case{"installed-only", "installed"}, Case{"system-only", "system:demo"}, Case{"nothing", pf::Value()}}) {
        EXPECT_EQ(merchant->feedResourceNamed(c.name), c.expected) << c.name;
    }
    // The two writes go out together once the main queue runs.
    const std::string path = merchant->containerDirectoryPath() + "/preferences.plist";
    // The lookups above already returned the saved value, so reads come from memory and don't wait
    // for the file.
    EXPECT_FALSE(pf::fileExists(path));
    // The main loop has to turn first, because that is what hands the write to the preferences
    // queue. The empty block then waits behind that write; without it the file could be read
    // before it is complete.
    for (int pass = 0; pass < 5; ++pass) pf::RunLoop::main()->runOnce(0);
    merchant->preferenceResource()->prefsWriteQueue()->sync([] {});
    pf::Value file = pf::propertyListWithContentsOfFile(path);
    // Only values set through the merchant are in the file. "shared" is there with its saved value
    // even though the bag hides it, and nothing from the bag or the installed resources is copied
    // in.
    EXPECT_EQ(file, pf::Value::dictionary({{"saved", "saved"}, {"shared", "saved"}}));
    merchant->clearFeedResources();
    // Clearing removes just the saved layer, so the same name now falls through to the installed
    // value.
    EXPECT_EQ(merchant->feedResourceNamed("saved"), pf::Value("installed"));
}

TEST_F(ApplicationMerchantTest, ScriptStorageAndSavedResourcesShareOnePreferencesFile) {
    auto merchant = pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", "demo"}}))));
    const std::string path = merchant->containerDirectoryPath() + "/preferences.plist";
    merchant->setFeedResourceNamed("before", "saved");
    // Two storages over one merchant, told apart by their identifiers. Their keys must not mix:
    // further down, a reopened "app" storage finds "k" but not the "v" that "vendor" stored.
    auto storage = LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), "app");
    auto vendor = LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), "vendor");
    ASSERT_TRUE(storage->setItem("k", "5"));
    ASSERT_TRUE(vendor->setItem("v", "1"));
    storage->synchronize();
    vendor->synchronize();
    // One resource was saved before the storages wrote and this one after, so a writer that
    // replaced the whole file with its own view would lose a key in one direction or the other.
    merchant->setFeedResourceNamed("after", "later");

    // Each writer's keys survive the other's writes, in the one file the merchant writes.
    EXPECT_EQ(merchant->feedResourceNamed("saved"), pf::Value("before"));
    EXPECT_EQ(merchant->feedResourceNamed("later"), pf::Value("after"));
    auto reopened = LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), "app");
    EXPECT_EQ(reopened->getItem("k").value_or(""), "5");
    EXPECT_FALSE(reopened->getItem("v"));
    EXPECT_EQ(LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), "vendor")->getItem("v").value_or(""), "1");
    struct stat info {};
    // This test never turns the run loop, so the file must already have reached the disk through
    // the calls above. The mask drops the file type bits and leaves the permissions, which must be
    // read and write for the owner alone.
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The exact list also rules out a temporary file left beside the preferences, or a second file
    // for the script storages.
    const auto files = pf::contentsOfDirectory(merchant->containerDirectoryPath());
    EXPECT_EQ(files.value_or(std::vector<std::string>{}), std::vector<std::string>{"preferences.plist"});
    // A second merchant object of the channel shares the values at once; once every holder is
    // gone, both writers' keys come back from the file.
    auto demo = [] {
        // The same identifier leads to the same container folder, so each call gives another
        // merchant on the one preferences file.
        return pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", "demo"}}))));
    };
    auto second = demo();
    second->setFeedResourceNamed("second", "other");
    EXPECT_EQ(merchant->feedResourceNamed("other"), pf::Value("second"));
    // Each reference has to go before demo() runs again. A survivor would keep the values in
    // memory, and the reads below would then prove nothing about the file. "other" was set without
    // a run loop pass afterwards, so it must be written by the time the last holder is gone.
    second = nullptr;
    storage = vendor = reopened = nullptr;
    merchant = nullptr;
    merchant = demo();
    EXPECT_EQ(merchant->feedResourceNamed("later"), pf::Value("after"));
    EXPECT_EQ(merchant->feedResourceNamed("other"), pf::Value("second"));
    EXPECT_EQ(LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), "app")->getItem("k").value_or(""), "5");

    // Clearing the saved resources leaves the script storages alone.
    merchant->clearFeedResources();
    // Here no layer lies beneath the saved one, since this test installs nothing and the system
    // double doesn't know the name, so the lookup ends in null.
    EXPECT_TRUE(merchant->feedResourceNamed("saved").isNull());
    EXPECT_EQ(LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), "app")->getItem("k").value_or(""), "5");

    // A file that does not parse is kept aside; both writers start over in a fresh one. The
    // channel's file is read once, when first needed: the next merchant finds the damage.
    merchant = nullptr;
    // The old merchant is released first so that neither its values in memory nor a write still
    // waiting can hide or replace the damaged text. The stream is a temporary, closed at the end
    // of this statement, so the text is on disk before the next merchant looks.
    std::ofstream(path) << "not a plist";
    merchant = demo();
    auto fresh = LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), "app");
    EXPECT_FALSE(fresh->getItem("k"));
    ASSERT_TRUE(fresh->setItem("n", "2"));
    fresh->synchronize();
    merchant->setFeedResourceNamed("again", "saved");
    // The unreadable contents move aside unchanged, under the same path with a suffix, while the
    // new values go to the original path.
    EXPECT_EQ(pf::readTextFile(path + ".corrupt").value_or(""), "not a plist");
    EXPECT_EQ(merchant->feedResourceNamed("saved"), pf::Value("again"));
    EXPECT_EQ(LKAppDataStorage::initWithStoreIdentifier(pf::IRef<LKAppDataStore>(merchant), "app")->getItem("n").value_or(""), "2");
}

// An account that is a feed resource as well. It answers "shared", which the bag also holds, and
// "account-only", which nothing else knows; null for other names lets the lookup go on to the
// later layers.
class ResourceAccount final : public GXAccount, public KRXReadOnlyFeedResource {
public:
    using GXAccount::GXAccount;
    pf::Ref<GXAccountType> type() const override { return GXAccountType::flickr(); }
    pf::Value feedResourceNamed(const std::string& name) override {
        return name == "shared" || name == "account-only" ? pf::Value("account") : pf::Value();
    }
};

class AccountMerchant final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    // This has to be the type that ResourceAccount reports, since it is by type that a merchant is
    // matched with the preferred account.
    GXAccountType* accountType() const override { return GXAccountType::flickr().get(); }
};

TEST_F(ApplicationMerchantTest, TheSignedInAccountAnswersFirstOnceItsOptionsAreSet) {
    auto merchant = pf::make<AccountMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary(
        {{"merchant", "photos"}, {"feed-resources", pf::Value::dictionary({{"shared", "bag"}})}}))));
    auto account = pf::make<ResourceAccount>("alice");
    auto accounts = GXAccountManager::sharedInstance();
    accounts->manageAccount(account.get());
    accounts->markAsPreferredAccount(account.get());
    // Settles that the account can be found, so the "bag" answer on the next line can only mean
    // that the account was passed over because its options aren't set yet.
    ASSERT_EQ(accounts->preferredAccountForType(GXAccountType::flickr().get()).get(), account.get());
    EXPECT_EQ(merchant->feedResourceNamed("shared"), pf::Value("bag"));
    account->markAccountOptionsAsSet();
    // Once the options are set the account comes ahead of even the bag, which was the first layer
    // for a merchant without an account.
    EXPECT_EQ(merchant->feedResourceNamed("shared"), pf::Value("account"));
    EXPECT_EQ(merchant->feedResourceNamed("account-only"), pf::Value("account"));
    EXPECT_EQ(merchant->feedResourceNamed("system-only"), pf::Value("system:photos"));
    // The account manager is a shared instance that outlives this test, so the account is taken
    // out again to keep it from answering in others.
    accounts->removeAccount(account.get());
}

TEST_F(ApplicationMerchantTest, ThePurchaseClientComesFromTheAppDictionary) {
    // A bag with no app dictionary describes no app to sell for, so there is no queue at all
    // rather than one with an empty client.
    EXPECT_FALSE(pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", "app"}}))))
                     ->paymentQueue());
    struct Case {
        pf::Value adamID;
        int64_t expected;
    };
    // The identifier may be a number or a string, but a string counts only if all of it is digits:
    // "123" gives 123, while "12x" gives 0 and not 12.
    for (const auto& c : {Case{"123", 123}, Case{"letters", 0}, Case{"12x", 0}, Case{77, 77}}) {
        auto merchant = pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary(
            {{"merchant", "app"},
             {"app-dictionary", pf::Value::dictionary({{"bundle-identifier", "com.example.app"}, {"bundle-version", "3"},
                                                       {"app-version", "45"}, {"adam-id", c.adamID}})}}))));
        auto client = merchant->paymentQueueClient();
        ASSERT_TRUE(client);
        EXPECT_EQ(client->storeItemIdentifier, c.expected) << c.adamID.description();
        // The value comes from "app-version", whose text "45" becomes a number; "bundle-version"
        // holds "3" in the same dictionary, so a mix-up of the two would show.
        EXPECT_EQ(client->storeExternalVersion, 45);
        EXPECT_EQ(client->bundleIdentifier, "com.example.app");
        EXPECT_EQ(client->receiptDirectoryPath, merchant->containerDirectoryPath());
        // Asking twice must give the same queue, so it is built once and kept until the bag
        // changes.
        auto queue = merchant->paymentQueue();
        ASSERT_TRUE(queue);
        EXPECT_EQ(merchant->paymentQueue(), queue);
        // A new bag builds both again.
        ASSERT_TRUE(merchant->updateWithVendorBag(bagOf(pf::Value::dictionary(
            {{"merchant", "app"}, {"app-dictionary", pf::Value::dictionary({{"adam-id", "9"}})}}))));
        // The old client had 123, 0 or 77, so 9 can only come from the new dictionary. The queue
        // must be replaced along with it, or it would go on working for the earlier client.
        EXPECT_EQ(merchant->paymentQueueClient()->storeItemIdentifier, 9);
        EXPECT_NE(merchant->paymentQueue(), queue);
    }
}

TEST_F(ApplicationMerchantTest, TheStoreMerchantAnswersNamesWhileItsResourcesInstall) {
    // The store supplies its own identifier when the bag's is empty, and it ignores an attempt to
    // disable it.
    auto store = pf::make<KRXMerchant_LMRS>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", ""}}))));
    EXPECT_EQ(store->identifier(), "lmrs");
    store->setEnabled(false);
    EXPECT_TRUE(store->enabled());
    installables.values = {{"lmrs/Title", "Store"}};
    EXPECT_EQ(store->feedResourceNamed("Title"), pf::Value("Store"));
    // Unlike a plain merchant, which answers null for an unknown resource, the store falls back to
    // the name itself.
    EXPECT_EQ(store->feedResourceNamed("Missing"), pf::Value("Missing"));

    int posted = 0;
    // The block counts through a reference to a local, so the observer must be removed before the
    // test returns. Only notifications posted by this store are counted.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        LMRSMerchantDidInstallResourcesNotification, store.get(), nullptr, [&](pf::Notification*) { ++posted; });
    const pf::Value bootstrap = pf::Value::dictionary({{"merchant", "lmrs"}, {"bootstrap-url", "https://store.example/boot.zip"},
                                                       {"bootstrap-version", "2"}, {"javascript", "start()"}});
    ASSERT_TRUE(store->updateWithVendorBag(bagOf(bootstrap)));
    // The same bag again, while the first install is still open, starts a second install instead
    // of being dropped. The count is asserted because the code below calls these entries by index.
    ASSERT_TRUE(store->updateWithVendorBag(bagOf(bootstrap)));
    ASSERT_EQ(installables.pending.size(), 2u);
    EXPECT_EQ(installables.installs[0], "com.zelto.lmrs-bootstrap 2 https://store.example/boot.zip lmrs");
    // "Store" is still in the installed table, yet the name comes back: while an install is open
    // the store doesn't read the resources being replaced.
    EXPECT_EQ(store->feedResourceNamed("Title"), pf::Value("Title"));
    // The earlier installation's end neither clears the flag nor announces.
    installables.pending[0](true, true);
    EXPECT_TRUE(store->installingResources());
    EXPECT_EQ(posted, 0);
    installables.pending[1](true, true);
    EXPECT_FALSE(store->installingResources());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(store->feedResourceNamed("Title"), pf::Value("Store"));
    // The inline script ran once for each bag update, although only the last install was
    // announced, and both runs shared one context.
    EXPECT_EQ(scripts.evaluated, (std::vector<std::string>{"text start()", "text start()"}));
    EXPECT_EQ(scripts.contexts, 1);

    // A bootstrap that failed runs no script; one over plain http is not even fetched.
    scripts.evaluated.clear();
    ASSERT_TRUE(store->updateWithVendorBag(bagOf(bootstrap)));
    // Index 2 is the third request, as finished entries are never removed. A failed install still
    // ends the installing state with an announcement, which takes the count from 1 to 2.
    installables.pending[2](false, false);
    EXPECT_TRUE(scripts.evaluated.empty());
    EXPECT_EQ(posted, 2);
    pf::Value plain = bootstrap;
    plain.setObjectForKey("http://store.example/boot.zip", "bootstrap-url");
    ASSERT_TRUE(store->updateWithVendorBag(bagOf(plain)));
    // The count stays at 3, so no install was requested. The bag's inline script is skipped as
    // well, since the bootstrap it belongs to wasn't obtained.
    EXPECT_EQ(installables.pending.size(), 3u);
    EXPECT_TRUE(scripts.evaluated.empty());
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(ApplicationMerchantTest, ScriptFormsCompleteOnce) {
    struct Case {
        const char* name;
        pf::Value bag;
        bool scriptSucceeds;
        std::vector<std::string> evaluated;
        std::pair<bool, bool> answer;
    };
    // In each answer the first flag says whether the scripts that ran all succeeded and the second
    // whether any ran at all. With both forms and a failing URL, the text still runs and the
    // result is false, true. A script URL over plain http counts as no script, giving true, false
    // like an empty bag.
    const Case cases[] = {
        {"none", pf::Value::dictionary({{"merchant", "lmrs"}}), true, {}, {true, false}},
        {"both", pf::Value::dictionary({{"merchant", "lmrs"}, {"javascript-url", "https://store.example/a.js"}, {"javascript", "b()"}}),
         true, {"url https://store.example/a.js", "text b()"}, {true, true}},
        {"both, one failing", pf::Value::dictionary({{"merchant", "lmrs"}, {"javascript-url", "https://store.example/a.js"}, {"javascript", "b()"}}),
         false, {"url https://store.example/a.js", "text b()"}, {false, true}},
        {"plain http script", pf::Value::dictionary({{"merchant", "lmrs"}, {"javascript-url", "http://store.example/a.js"}}), true, {}, {true, false}},
    };
    for (const auto& c : cases) {
        // The double is shared by all cases, so its log is cleared before the merchant is built; a
        // script started by construction would then show up as an extra entry.
        scripts.evaluated.clear();
        scripts.succeeds = c.scriptSucceeds;
        auto store = pf::make<KRXMerchant_LMRS>(GXMerchantInfo::infoWithVendorBag(bagOf(c.bag)));
        std::vector<std::pair<bool, bool>> answers;
        store->_installJavascriptWithConfigurationCompletionHandler([&](bool ok, bool evaluated) { answers.push_back({ok, evaluated}); });
        EXPECT_EQ(scripts.evaluated, c.evaluated) << c.name;
        // Two scripts may run, but the handler must be called exactly once with the combined
        // result. The size is asserted because the next line reads the first element.
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(answers[0], c.answer) << c.name;
    }
}

TEST(KRXMerchant_LMRS, TheHDParameterFollowsTheSetting) {
    struct Case {
        const char* url;
        bool preferHD;
        const char* expected;
    };
    // An existing value is rewritten in place, and a missing one is appended with "?" or "&"
    // depending on whether the URL already has a query. When the parameter is repeated and the
    // first one already agrees with the setting, the URL is left as it is.
    const Case cases[] = {
        {"https://s.example/a?x=1&showHD=true", false, "https://s.example/a?x=1&showHD=false"},
        {"https://s.example/a", true, "https://s.example/a?showHD=true"},
        {"https://s.example/a?x=1", false, "https://s.example/a?x=1&showHD=false"},
        {"https://s.example/a?showHD=false", true, "https://s.example/a?showHD=true"},
        {"https://s.example/a?showHD=true&showHD=false", true, "https://s.example/a?showHD=true&showHD=false"},
        {"https://s.example/a?showHD=true", true, "https://s.example/a?showHD=true"},
    };
    for (const auto& c : cases) EXPECT_EQ(KRXMerchant_LMRS::urlStringWithHDPreference(c.url, c.preferHD), c.expected) << c.url;
}

// The store's hosts and identity, from the store's signed bag.
class StoreMerchantHostsTest : public FakeStoreTest {
protected:
    StoreMerchantHostsTest() { GXFeatureManager::setSingleton(pf::make<GXFeatureManager>()); }
    ~StoreMerchantHostsTest() override {
        // The loaded bag is shared across tests, so it is dropped here; otherwise the next test
        // could see this one's host patterns instead of those it scripts.
        QVURLBag::resetAllForTesting();
        GXFeatureManager::setSingleton(nullptr);
    }
};

TEST_F(StoreMerchantHostsTest, AHostPatternThatWouldRunWithoutEndOrOverflowTheStackClaimsNothing) {
    // The bag's patterns are the service's: one backtracks without end on a host of x's, one
    // repeats once a character of a very long host; the store's own pattern still claims its host.
    store.setScript(pf::Value::dictionary({{"bag", pf::Value::dictionary({{"krx-launch-lumora-store-host-patterns",
                                                                           pf::Value::array({"(x+x+)+y", "(?:a|b)*\\.example",
                                                                                             "store\\.example\\.com"})}})}}));
    // The script has to be in place before the load. A failed load would leave no patterns, and
    // the refusals below would pass without a pattern being tried, hence the assertion.
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    auto merchant = pf::make<KRXMerchant_LMRS>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", "lmrs"}}))));
    // The first pattern needs a "y" that never comes. A backtracking matcher would try the ways of
    // splitting 40 x's between the nested repeats, and that number grows exponentially with the
    // length.
    EXPECT_FALSE(merchant->hasAffinityToURL("https://" + std::string(40, 'x') + ".example/"));
    const std::string longHost = std::string(100000, 'a') + ".test";
    // Shows that the URL parser keeps all 100,000 characters, so the refusal that follows comes
    // from the matching and not from a host that was cut short or rejected earlier.
    ASSERT_EQ(pf::URL::URLWithString("https://" + longHost + "/").host(), longHost);
    EXPECT_FALSE(merchant->hasAffinityToURL("https://" + longHost + "/"));
    EXPECT_TRUE(merchant->hasAffinityToURL("https://store.example.com/app"));
}

TEST_F(StoreMerchantHostsTest, TheStoreClaimsItsHostsAndSendsItsIdentityOnlyThere) {
    store.setScript(pf::Value::dictionary({{"bag", pf::Value::dictionary({{"krx-launch-lumora-store-host-patterns",
                                                                           pf::Value::array({"(", "store\\.example\\.com"})}})}}));
    // The first pattern, a lone "(", is no valid expression. It must be passed over without taking
    // the valid pattern after it down too.
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    auto merchant = pf::make<KRXMerchant_LMRS>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", "lmrs"}}))));
    struct Case {
        const char* url;
        bool claimed;
    };
    // The pattern must match the whole host, ignoring case: an extra ending or an extra beginning
    // both fail. Only https is claimed, and the store's name in the query doesn't count.
    for (auto c : {Case{"https://store.example.com/app", true}, Case{"https://STORE.Example.com", true},
                   Case{"https://store.example.com.evil.test/", false}, Case{"https://evilstore.example.com/", false},
                   Case{"http://store.example.com/", false}, Case{"https://evil.test/?h=store.example.com", false},
                   Case{"not a url", false}}) {
        EXPECT_EQ(merchant->hasAffinityToURL(c.url), c.claimed) << c.url;
    }

    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 4242));
    // No headers and no method are given, so this shows the defaults: GET, sixty seconds, the HD
    // parameter added to the URL, and the active account's identifier in the header.
    pf::URLRequest toStore = merchant->generateRequestForURLHeadersMethodBodyTimeout(store.url("/echo"), pf::Value(), std::nullopt);
    EXPECT_EQ(toStore.allHTTPHeaderFields().value("X-Dsid"), "4242");
    EXPECT_EQ(toStore.httpMethod(), "GET");
    EXPECT_DOUBLE_EQ(toStore.timeoutInterval(), 60.0);
    EXPECT_NE(toStore.url().absoluteString().find("showHD="), std::string::npos);
    pf::URLRequest elsewhere = merchant->generateRequestForURLHeadersMethodBodyTimeout(
        "https://elsewhere.example/x", pf::Value::dictionary({{"X-Own", "1"}}), "POST");
    // The account is still active, so the missing header depends on the destination alone. The
    // caller's own header and method pass through unchanged.
    EXPECT_FALSE(elsewhere.allHTTPHeaderFields().contains("X-Dsid"));
    EXPECT_EQ(elsewhere.allHTTPHeaderFields().value("X-Own"), "1");
    EXPECT_EQ(elsewhere.httpMethod(), "POST");
}

// Pages, scripts and actions hold their merchant as a GXMerchant: the store's minute must hold
// there too, and a channel's requests keep the shorter wait.
TEST_F(StoreMerchantHostsTest, RequestsWaitAsLongAsTheirMerchantSaysWhoeverAsks) {
    auto bag = [](const char* identifier) {
        return GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", identifier}})));
    };
    pf::Ref<KRXMerchant> storeMerchant = pf::make<KRXMerchant_LMRS>(bag("lmrs"));
    pf::Ref<KRXMerchant> channelMerchant = pf::make<KRXMerchant>(bag("demo"));
    struct Case {
        pf::Ref<KRXMerchant> merchant;
        double seconds;
    };
    for (const Case& c : {Case{storeMerchant, 60.0}, Case{channelMerchant, 20.0}}) {
        SCOPED_TRACE(c.merchant->description());
        // C++ picks default arguments by the static type of the expression, not by the object.
        // Calling through the base reference with the timeout left out therefore shows that the
        // merchant's own wait is found by the overridden code and doesn't rest on a default in a
        // derived declaration.
        GXMerchant& asked = *c.merchant;
        EXPECT_DOUBLE_EQ(asked.generateRequestForURLHeadersMethodBodyTimeout(store.url("/echo"), pf::Value(), "GET")
                             .timeoutInterval(),
                         c.seconds);
        // The asynchronous form builds the request the same way.
        std::optional<pf::URLRequest> built;
        c.merchant->generateRequestForURLHeadersMethodBodyCompletion(store.url("/echo"), pf::Value(), std::nullopt,
                                                                     std::nullopt, [&](pf::URLRequest request) { built = request; });
        // The completion may arrive on a later turn of the main loop, so the loop is run until it
        // has. The assertion guards the optional, which must not be dereferenced while empty.
        ASSERT_TRUE(spinMainUntil([&] { return built.has_value(); }));
        EXPECT_DOUBLE_EQ(built->timeoutInterval(), c.seconds);
        // A caller that names its own wait gets it.
        EXPECT_DOUBLE_EQ(asked.generateRequestForURLHeadersMethodBodyTimeout(store.url("/echo"), pf::Value(), "GET",
                                                                             std::nullopt, 5.0)
                             .timeoutInterval(),
                         5.0);
    }
}

// A page's items are handed on alone (to play, to open): each leaf item names its channel as the
// page does, however deep its list, whoever holds the merchant.
TEST_F(ApplicationMerchantTest, AssigningAPageMarksEveryLeafItem) {
    pf::Ref<KRXMerchant> channel =
        pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", "demo"}}))));
    // The page mixes a nested list holding "a" and "b", a direct leaf "c" and an entry that isn't
    // a dictionary, so the walk has to descend, mark and pass over within one list.
    pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({pf::Value::dictionary({{"id", "shelf"},
                                                             {"items", pf::Value::array({pf::Value::dictionary({{"id", "a"}}),
                                                                                         pf::Value::dictionary({{"id", "b"}})})}}),
                                     pf::Value::dictionary({{"id", "c"}}), pf::Value("not an item")})}});
    const pf::Value shared = page;  // another holder of the same page keeps its own copy
    GXMerchant& asked = *channel;
    EXPECT_TRUE(asked.assignToDictionary(page));
    // The page itself is marked although it has items; the nested shelf below is not.
    EXPECT_EQ(page["GXMerchantID"], pf::Value("demo"));
    const pf::Value& shelf = page["items"][0];
    EXPECT_TRUE(shelf["GXMerchantID"].isNull()) << "a list of items is no leaf";
    EXPECT_EQ(shelf["items"][0]["GXMerchantID"], pf::Value("demo"));
    EXPECT_EQ(shelf["items"][1]["GXMerchantID"], pf::Value("demo"));
    EXPECT_EQ(page["items"][1]["GXMerchantID"], pf::Value("demo"));
    EXPECT_EQ(page["items"][2], pf::Value("not an item"));
    // Marking changes values deep inside the page, so the nested levels must be separated from the
    // other holder's copy too, not just the outermost dictionary.
    EXPECT_TRUE(shared["items"][1]["GXMerchantID"].isNull());

    // A dictionary with no list of items is treated as a leaf and gets the mark itself.
    pf::Value single = pf::Value::dictionary({{"id", "x"}});
    EXPECT_TRUE(asked.assignToDictionary(single));
    EXPECT_EQ(single["GXMerchantID"], pf::Value("demo"));

    // Without an identifier nothing is marked.
    pf::Ref<KRXMerchant> nameless = pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(bagOf(pf::Value::dictionary({{"merchant", ""}}))));
    pf::Value unmarked = pf::Value::dictionary({{"items", pf::Value::array({pf::Value::dictionary({{"id", "a"}})})}});
    // A plain merchant has no identifier to fall back on, unlike the store, so the call reports
    // false and leaves the page as it was.
    EXPECT_FALSE(nameless->assignToDictionary(unmarked));
    EXPECT_TRUE(unmarked["items"][0]["GXMerchantID"].isNull());
}

}  // namespace
