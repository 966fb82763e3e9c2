#include "tests/channels/markupapps/KRXAppTestSupport.h"

#include "platform/markupkit/LKAppDataStorage.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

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
    EXPECT_EQ(extras->appIdentifier(), "lmrs_extras");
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

TEST_F(KRXAppInfoTest, ApplicationsOfTheStoreShareOneStorage) {
    auto first = KRXAppInfo::initWithExtrasLaunchURLLaunchParams(pf::URL::URLWithString("https://127.0.0.1/a.js"), {});
    auto second = KRXAppInfo::initWithExtrasLaunchURLLaunchParams(pf::URL::URLWithString("https://store.example.com/b.js"), {});
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->localStorage()->setItem("shared", "yes"));
    first->localStorage()->synchronize();
    EXPECT_EQ(second->localStorage()->getItem("shared"), std::optional<std::string>("yes"));
    EXPECT_TRUE(pf::fileExists(ourApplicationSupportPath() + "/Merchants/lmrs_extras/preferences.plist"));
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
