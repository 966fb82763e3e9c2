#include "photos/KRXJSFlickr.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "photos/KRXFlickrMonitor.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "tests/channels/script/ScriptViewTestSupport.h"

using namespace vtest;

namespace {

class PhotoSharingAccount final : public GXAccount {
public:
    using GXAccount::GXAccount;
    std::string classNameForArchiver() const override { return "KRXFlickrManagedAccount"; }

private:
    ~PhotoSharingAccount() override = default;
};

// The archive's kind as the screen saver's archiver names it.
class Archiver final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object*, const pf::Value&) override { return {}; }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override { return archive["KRXScreenSaverArchiverType"].stringValue(); }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return nullptr; }
};

class Monitor final : public KRXFlickrMonitor {
public:
    void registerCollectionForDataMonitoring(pf::Object*) override {}
    std::vector<std::string> savedSearchTerms() const override { return {"owls", "harbour at night"}; }
    void addPathsToSaveTo(std::set<std::string>&) override {}
};

class KRXJSFlickrTest : public ScriptViewTest {
protected:
    KRXJSFlickrTest() {
        KRXJSInstallFlickrObject();
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        KRXFlickrMonitor::setShared(monitor.get());
    }
    ~KRXJSFlickrTest() override {
        // The saved contacts live in the process's account manager: later tests' screens would
        // list them.
        auto accounts = GXAccountManager::sharedInstance();
        for (const auto& account : accounts->accountsOfType(GXAccountType::flickr().get()))
            accounts->removeAccount(account.get());
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        KRXFlickrMonitor::setShared(nullptr);
    }
    void saver(const char* type, pf::Value collection) {
        sharedDorvanePreferences()->setObjectForKey(
            pf::Value::dictionary({{"KRXScreenSaverArchiverType", type}, {"KRXScreenSaverArchiverCollectionArchive", collection}}),
            "ScreenSaverPrefKey");
    }
    Archiver archiver;
    pf::Ref<Monitor> monitor = pf::make<Monitor>();
};

TEST_F(KRXJSFlickrTest, OnlyThePhotoSharingChannelHasTheObject) {
    auto other = make(KRXJSContext::kKRXJSContextConfigurationApplication);
    auto flickr = make(KRXJSContext::kKRXJSContextConfigurationApplication, makeScriptMerchant("flickr"));
    EXPECT_EQ(json(other, "typeof krx.flickr"), R"("undefined")");
    EXPECT_EQ(json(flickr, "typeof krx.flickr"), R"("object")");
}

TEST_F(KRXJSFlickrTest, AccountsSearchesAndTheScreenSaversChoice) {
    auto accounts = GXAccountManager::sharedInstance();
    auto type = GXAccountType::flickr();
    accounts->registerClassForType(GXAccountClass::of<PhotoSharingAccount>(), type.get());
    accounts->manageAccount(accounts->accountWithNameOfTypeCreate("ann", type.get(), true).get());
    auto context = make(KRXJSContext::kKRXJSContextConfigurationApplication, makeScriptMerchant("flickr"));
    EXPECT_EQ(json(context, "krx.flickr.savedContacts.indexOf('ann') >= 0"), "true");
    EXPECT_EQ(json(context, "krx.flickr.savedSearches"), R"(["owls","harbour at night"])");

    saver("KRXScreenSaverArchiverTypeFlickr", pf::Value::dictionary({{"photosetID", kKRXFlickrSearchResultsCollectionID}, {"title", "owls"}}));
    EXPECT_EQ(json(context, "krx.flickr.savedScreensaver"), R"({"searchTerm":"owls","type":"search"})");
    saver("KRXScreenSaverArchiverTypeFlickr", pf::Value::dictionary({{"photosetID", "72157"}, {"nsid", "12@N0"}}));
    EXPECT_EQ(json(context, "krx.flickr.savedScreensaver"), R"({"title":"","type":"album","userId":"12@N0"})");
    saver("KRXScreenSaverArchiverTypeHalvern", pf::Value::dictionary({{"title", "x"}}));
    EXPECT_EQ(json(context, "krx.flickr.savedScreensaver"), "null");
}

}  // namespace
