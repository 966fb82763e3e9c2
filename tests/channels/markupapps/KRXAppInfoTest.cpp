#include "tests/channels/markupapps/KRXAppTestSupport.h"

#include "platform/markupkit/LKAppDataStorage.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <set>

namespace {

using vtest::merchantInfo;

class KRXAppInfoTest : public vtest::KRXAppTest {
protected:
    pf::Value localBags() const override {
        return pf::Value::array({
            pf::Value::dictionary({{"merchant", "sdk1"}, {"enabled", true}, {"is-sdk-merchant", true}}),
            pf::Value::dictionary({{"merchant", "plain"}, {"enabled", true}}),
        });
    }
    bool logged(const std::string& text) const {
        for (const auto& line : const_cast<KRXAppInfoTest*>(this)->ui().logLines()) {
            if (line.message.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(KRXAppInfoTest, AnSDKBagMakesAnAppMerchantWhoseRootIsTheApplicationController) {
    updateMerchants();
    auto sdk = pf::dynamicCast<KRXAppMerchant>(coordinator->merchantWithIdentifier("sdk1"));
    ASSERT_TRUE(sdk);
    EXPECT_EQ(coordinator->merchantClassNameForIdentifier("sdk1"), "KRXAppMerchant");
    EXPECT_FALSE(sdk->accountType());
    auto root = pf::dynamicCast<KRXAppController>(sdk->rootController());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->appInfo()->merchantInfo(), sdk->info());
    EXPECT_FALSE(pf::dynamicCast<KRXAppMerchant>(coordinator->merchantWithIdentifier("plain")));
}

TEST_F(KRXAppInfoTest, TheScriptURLComesFromTheBagOrTheLaunchURL) {
    auto channel = pf::make<KRXAppInfo>(merchantInfo(
        pf::Value::dictionary({{"merchant", "m1"}, {"javascript-url", "https://127.0.0.1:4443/app.js"}})));
    EXPECT_EQ(channel->appJSURL().absoluteString(), "https://127.0.0.1:4443/app.js");
    EXPECT_EQ(channel->appIdentifier(), "m1");
    EXPECT_TRUE(channel->rootURL().isNull());
    EXPECT_TRUE(pf::make<KRXAppInfo>(merchantInfo(pf::Value::dictionary({{"merchant", "m2"}})))->appJSURL().isNull());

    pf::Value params = pf::Value::dictionary({{"item", "42"}});
    auto extras = KRXAppInfo::initWithExtrasLaunchURLLaunchParams(pf::URL::URLWithString("https://store.example.com/x.js"), params);
    ASSERT_TRUE(extras);
    params.setObjectForKey("changed", "item");
    EXPECT_EQ(extras->appIdentifier(), "lmrs_extras.https.store.example.com.443");
    EXPECT_EQ(extras->merchantInfo(), GXMerchant::lmrs()->info());
    EXPECT_EQ(extras->appJSURL().absoluteString(), "https://store.example.com/x.js");
    EXPECT_EQ(extras->appLaunchParams(), pf::Value::dictionary({{"item", "42"}}));
    EXPECT_FALSE(extras->vendorStorage());
}

TEST_F(KRXAppInfoTest, StorageLivesInTheMerchantsFolderUnderASafeName) {
    const struct {
        const char* identifier;
        const char* folder;
    } cases[] = {
        {"m1", "Merchants/m1"},
        {"../x", "Merchants/merchant-d6b96a97d147daaae49eb87a5ca7bfbc280e79551016df8aa5edc5920d21c274"},
    };
    for (const auto& c : cases) {
        auto info = pf::make<KRXAppInfo>(merchantInfo(pf::Value::dictionary({{"merchant", c.identifier}})));
        auto storage = info->localStorage();
        ASSERT_TRUE(storage) << c.identifier;
        EXPECT_EQ(info->localStorage(), storage) << "made once";
        EXPECT_TRUE(storage->setItem("k", c.identifier));
        storage->synchronize();
        const std::string file = ourApplicationSupportPath() + "/" + c.folder + "/preferences.plist";
        EXPECT_EQ(KRXAppInfo::storagePathForIdentifier(c.identifier), file);
        EXPECT_TRUE(pf::fileExists(file)) << file;
        EXPECT_FALSE(info->vendorStorage());
    }
    EXPECT_FALSE(pf::fileExists(ourApplicationSupportPath() + "/x"));
}

// Applications of the store launched from one origin (scheme, host, port) share a storage; no
// other origin reads it, nor what the applications of every origin once shared.
TEST_F(KRXAppInfoTest, EachOriginOfTheStoresApplicationsHasAStorageOfItsOwn) {
    const std::string merchants = ourApplicationSupportPath() + "/Merchants/";
    auto shared = LKAppDataStorage::initWithFilePathIdentifier(KRXAppInfo::storagePathForIdentifier("lmrs_extras"), "lmrs_extras");
    ASSERT_TRUE(shared->setItem("key", "from before"));
    shared->synchronize();

    const struct {
        const char* url;
        const char* identifier;
        const char* folder;
    } cases[] = {
        {"https://store.example.com/a.js", "lmrs_extras.https.store.example.com.443", "lmrs_extras.https.store.example.com.443"},
        {"http://store.example.com/a.js", "lmrs_extras.http.store.example.com.80", "lmrs_extras.http.store.example.com.80"},
        {"https://store.example.com:8443/a.js", "lmrs_extras.https.store.example.com.8443",
         "lmrs_extras.https.store.example.com.8443"},
        {"https://[::1]/a.js", "lmrs_extras.https.::1.443",
         "merchant-" /* a digest: no colon in a folder name */},
    };
    std::set<std::string> files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto info = KRXAppInfo::initWithExtrasLaunchURLLaunchParams(pf::URL::URLWithString(c.url), {});
        ASSERT_TRUE(info);
        EXPECT_EQ(info->appIdentifier(), c.identifier);
        const std::string file = KRXAppInfo::storagePathForIdentifier(c.identifier);
        EXPECT_EQ(file.rfind(merchants + c.folder, 0), 0u) << file;
        EXPECT_EQ(file.find("/", merchants.size()), file.size() - std::string("/preferences.plist").size()) << file;
        files.insert(file);
        EXPECT_FALSE(info->localStorage()->getItem("key")) << "another origin's entry";
        ASSERT_TRUE(info->localStorage()->setItem("key", c.url));
        info->localStorage()->synchronize();
        EXPECT_TRUE(pf::fileExists(file));
    }
    EXPECT_EQ(files.size(), std::size(cases));

    // Another application of an origin reads what the first one kept: the same origin however
    // the URL spells it.
    for (const char* url : {"https://STORE.example.com/other.js", "https://store.example.com:443/b.js"}) {
        auto again = KRXAppInfo::initWithExtrasLaunchURLLaunchParams(pf::URL::URLWithString(url), {});
        EXPECT_EQ(again->localStorage()->getItem("key"), std::optional<std::string>("https://store.example.com/a.js")) << url;
    }
    // What the applications once shared is left as it was, unread.
    auto before = LKAppDataStorage::initWithFilePathIdentifier(KRXAppInfo::storagePathForIdentifier("lmrs_extras"), "lmrs_extras");
    EXPECT_EQ(before->getItem("key"), std::optional<std::string>("from before"));
}

TEST_F(KRXAppInfoTest, AFolderThatCannotBeMadeIsLoggedAndThePathAnsweredAllTheSame) {
    ui().captureLog({kKRXSystemLog}, 6);
    ASSERT_TRUE(pf::createDirectory(ourApplicationSupportPath(), true));
    std::ofstream(ourApplicationSupportPath() + "/Merchants") << "not a folder";
    EXPECT_EQ(KRXAppInfo::storagePathForIdentifier("m1"), ourApplicationSupportPath() + "/Merchants/m1/preferences.plist");
    EXPECT_TRUE(logged("Error creating merchant folder at " + ourApplicationSupportPath() + "/Merchants/m1. Error: "));
}

TEST_F(KRXAppInfoTest, ValidationIsSkippedOnlyOnInternalBuildsOrForOwnSitesWhileAddingSites) {
    const struct {
        bool internal;
        bool addSiteBag;
        bool addingSites;
        bool ignores;
    } cases[] = {
        {false, false, false, false}, {false, false, true, false}, {true, false, false, true},
        {false, true, false, false},  {false, true, true, true},   {true, true, false, true},
    };
    for (const auto& c : cases) {
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        setAddingSites(c.addingSites);
        pf::Value bag = pf::Value::dictionary({{"merchant", "m1"}});
        if (c.addSiteBag) bag.setObjectForKey(true, "vendorBagLoadedByAddSite");
        EXPECT_EQ(pf::make<KRXAppInfo>(merchantInfo(bag))->shouldIgnoreJSValidation(), c.ignores)
            << c.internal << c.addSiteBag << c.addingSites;
    }
}

}  // namespace
