#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "tests/podcasts/FavoritesTestSupport.h"
#include "tests/podcasts/PodcastTestSupport.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <chrono>
#include <functional>
#include <thread>

namespace podtest {

// Screens in the headless harness over the real favourites and podcast managers: store files in
// the harness's box root, the stand-in store's key-value service and podcast pages, signed in.
class PodcastScreensTest : public vtest::UIHarnessTest {
protected:
    PodcastScreensTest() : verifier(store.caPath()) { QVURLBag::setVerifier(&verifier); }
    ~PodcastScreensTest() override {
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
    }

    void SetUp() override {
        ASSERT_TRUE(store.isRunning()) << "the fake store did not start";
        ui();
        store.setScript(pf::Value::dictionary(
            {{"kvsService", true},
             {"podcasts", pf::Value::dictionary({{"1001", podcast("Morning", store.url("/feeds/1001"))},
                                                 {"1002", podcast("Evening", store.url("/feeds/1002"))}})}}));
        defaults = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(defaults);
        podcastStore = KRXKeyValueStore::initWithDomain(KRXPodcastManager::kDomain);
        ASSERT_TRUE(podcastStore);
        podcastStore->setUsesCompression(true);
    }
    void TearDown() override {
        KRXPodcastManager::setSingleton(nullptr);
        KRXFavoritesManager::setSingleton(nullptr);
        podcasts = nullptr;
        favorites = nullptr;
        // The podcasts the rows and stations made from catalog items stay in the process's cache
        // by id, which the next test's items share.
        KRXPodcastFavorite::_clearPodcastFavoriteCache();
        vtest::UIHarnessTest::TearDown();
        if (signedIn) {
            QVAccountStore::defaultStore()->resetForTesting();
            KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
            EXPECT_TRUE(spin([] { return !KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
        }
    }

    void signIn() {
        QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("anna@example.com", 1));
        KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
        signedIn = true;
        ASSERT_TRUE(spin([] { return KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
    }
    void startFavorites() {
        favorites = pf::make<KRXFavoritesManager>(defaults);
        KRXFavoritesManager::setSingleton(favorites);
    }
    void startPodcasts() {
        podcasts = pf::make<KRXPodcastManager>(podcastStore, defaults);
        KRXPodcastManager::setSingleton(podcasts);
        podcasts->start();
        ASSERT_TRUE(spin([this] { return !podcasts->isMigrating() && podcasts->didAccountPreload(); }));
    }
    // Turns the main loop (the harness's clock stands still) until `done`, giving up after a
    // minute so that a lost answer fails the test instead of hanging it.
    bool spin(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            ui().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // A store page's item of a type ("movie", "tv-season", "podcast" …) with its favourite link.
    static pf::Value catalogItem(const std::string& type, const std::string& id, const std::string& title = "") {
        const std::string name = title.empty() ? "Item " + id : title;
        pf::Value link = pf::Value::dictionary({{"title", name}, {"url", "https://store.test/" + type + "/" + id}});
        pf::Value item = pf::Value::dictionary({{"type", type}, {"item-id", id}, {"title", name}, {"krx-favorite-link-20", link}});
        if (type == "tv-season") item.setObjectForKey(id, "tv-show-id");
        return item;
    }

    vtest::FakeStore store;
    vtest::TestBagVerifier verifier;
    favtest::CatalogTypes catalog;
    pf::Ref<KRXKeyValueStore> defaults, podcastStore;
    pf::Ref<KRXFavoritesManager> favorites;
    pf::Ref<KRXPodcastManager> podcasts;
    bool signedIn = false;
};

}  // namespace podtest
