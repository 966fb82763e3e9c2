#pragma once

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticator.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/videoservice/YTServiceConfiguration.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/videoservice/VideoServiceStandIn.h"
#include "youtube/WQUYTAccount.h"
#include "youtube/WQUYTDocument.h"
#include "youtube/WQUYTFavoritesManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace yttest {

// The stand-in service as the deployed one, a box in France, the channel's merchant, and the
// channel's accounts served by a default manager over the shared account store. Signing in gives
// the account a token the service accepts as that user's. Screens' tests stand it on the headless
// harness (YouTubeTestOn<vtest::UIHarnessTest>).
template <typename Base = ::testing::Test>
class YouTubeTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ASSERT_TRUE(service.isRunning());
        service.setScript(scriptWith({}));
        KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("143442", "FR", "fr", "France"));
        auto coordinator = pf::make<KRXMerchantCoordinator>();
        pf::Value bag = pf::Value::dictionary();
        bag.setObjectForKey(pf::Value("internet-youtube"), "merchant");
        coordinator->_updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(pf::Value::array({bag}), false);
        KRXMerchantCoordinator::setSingleton(coordinator);
        merchant = coordinator->merchantWithIdentifier("internet-youtube");
        if (needsMerchant()) {
            ASSERT_TRUE(merchant);
        }
        accounts()->registerClassForType(GXAccountClass::of<WQUYTUserPasswordAccount>(), GXAccountType::youTube().get());
        manager = pf::make<GXDefaultAuthenticationManager>(GXAccountType::youTube(),
                                                           [](const pf::Ref<GXAccount>&) { return nullptr; });
        GXAuthenticationManager::registerManager(manager);
        YTServiceConfiguration::setAccessTokenSource([this] { return token; });
        WQUYTFavoritesManager::sharedInstance()->purge();
        observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) { notifications.push_back(n->name()); });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        WQUYTFavoritesManager::sharedInstance()->purge();
        YTServiceConfiguration::setAccessTokenSource(nullptr);
        for (const auto& account : accounts()->accountsOfType(GXAccountType::youTube().get()))
            accounts()->removeAccount(account.get());
        KRXMerchantCoordinator::setSingleton(nullptr);
        KRXStoreFront::sharedInstance()->resetForTesting();
        Base::TearDown();
    }

    // Screens' tests do not read the merchant the videos carry, and the harness's shell does not
    // take the test bag.
    virtual bool needsMerchant() const { return true; }
    static pf::Ref<GXAccountManager> accounts() { return GXAccountManager::sharedInstance(); }
    pf::Value scriptWith(pf::Value rules) {
        pf::Value script = rules.isDictionary() ? rules : pf::Value::dictionary();
        script.setObjectForKey(pf::Value::dictionary({{"t-alice", "alice"}, {"t-bob", "bob"}}), "tokens");
        return script;
    }

    // The user signed in as the current account; alice may see restricted videos, bob may not.
    pf::Ref<WQUYTUserPasswordAccount> signIn(const std::string& name) {
        auto account = pf::dynamicCast<WQUYTUserPasswordAccount>(
            accounts()->accountWithNameOfTypeCreate(name, GXAccountType::youTube().get(), true));
        account->setYtAllowsInappropriate(name == "alice");
        account->markAccountOptionsAsSet();
        accounts()->markAsPreferredAccount(account.get());
        token = "t-" + name;
        return account;
    }

    // Loads the document and runs the main thread until it completes.
    bool load(const pf::Ref<WQUYTDocument>& document) {
        bool done = false;
        document->loadWithCompletionHandler([&done](WQUYTDocument*) { done = true; });
        return vtest::runMainLoopUntil([&] { return done; });
    }
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (const auto& posted : notifications) n += posted == name;
        return n;
    }
    std::vector<std::string> pathsTo(const std::string& path) const {
        std::vector<std::string> paths;
        for (const auto& request : service.requestsTo(path)) paths.push_back(request.path);
        return paths;
    }

    vtest::VideoServiceStandIn service;
    pf::Ref<KRXMerchant> merchant;
    pf::Ref<GXDefaultAuthenticationManager> manager;
    pf::Ref<pf::Object> observer;
    std::vector<std::string> notifications;
    std::string token;
};

using YouTubeTest = YouTubeTestOn<>;

// Tells which documents a loader handed back, in order.
class LoaderRecorder final : public pf::Object, public WQUYTDocumentLoaderDelegate {
public:
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) override {
        loaded.push_back(document);
    }
    std::vector<WQUYTDocument*> loaded;
};

}  // namespace yttest
