#pragma once

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "tests/podcasts/KeyValueStoreTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/net/MainLoopWait.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace podtest {

// A podcast of the stand-in store: three episodes a week apart, audio only.
inline pf::Value podcast(const std::string& title, const std::string& feed) {
    pf::Value episodes = pf::Value::array();
    for (int i = 1; i <= 3; ++i)
        episodes.append(pf::Value::dictionary({{"id", title + "-e" + std::to_string(i)},
                                               {"release-date", "2013-05-0" + std::to_string(2 * i) + "T07:00:00Z"},
                                               {"standard-audio", feed + "/e" + std::to_string(i) + ".m4a"}}));
    return pf::Value::dictionary({{"title", title}, {"feed", feed}, {"episodes", episodes}});
}

// A store favourite of a podcast, as the store's pages make them.
inline pf::Ref<KRXStoreFavorite> podcastFavorite(const std::string& id, const std::string& title = "") {
    return pf::make<KRXStoreFavorite>(pf::Value::dictionary({{"fav.class", "KRXStoreFavorite"},
                                                             {"fav.itemID", id},
                                                             {"fav.title", title.empty() ? "Podcast " + id : title},
                                                             {"store.item-type", 6}}));
}

// The podcast manager on real store files, against the stand-in store's key-value service and
// podcast pages, signed in as one account.
class PodcastManagerTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        scripted = pf::Value::dictionary({{"kvsService", true},
                                          {"podcasts", pf::Value::dictionary({{"1001", podcast("Morning", feed("1001"))},
                                                                              {"1002", podcast("Evening", feed("1002"))}})}});
        store.setScript(scripted);
        kvs = KRXKeyValueStore::initWithDomain(KRXPodcastManager::kDomain);
        ASSERT_TRUE(kvs);
        kvs->setUsesCompression(true);
        defaults = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(defaults);
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {KRXPodcastItemAddedNotification, KRXPodcastItemRemovedNotification,
                                 KRXPodcastSubscriptionsUpdatedNotification})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* notification) {
                    if (!manager || notification->object() != manager.get()) return;
                    std::string post = notification->name() == KRXPodcastItemAddedNotification     ? "+"
                                       : notification->name() == KRXPodcastItemRemovedNotification ? "-"
                                                                                                    : "updated";
                    for (const auto& f : notification->userInfo()[KRXPodcastSubscriptionsChangedKey].arrayValue())
                        if (auto favorite = f.objectValueAs<KRXFavorite>()) post += favorite->itemID() + " ";
                    std::lock_guard guard(postsLock);
                    posts.push_back(post);
                }));
    }
    void TearDown() override {
        for (auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        KRXPodcastManager::setSingleton(nullptr);
        manager = nullptr;
        // The podcasts made from catalog items (a station's) stay in the process's cache by id,
        // and other tests' items have the same ids: a later item of one found this test's
        // podcast, without the artwork the later item has.
        KRXPodcastFavorite::_clearPodcastFavoriteCache();
        if (signedIn) {
            QVAccountStore::defaultStore()->resetForTesting();
            KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
            EXPECT_TRUE(spinMainUntil([] { return !KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
        }
    }

    std::string feed(const std::string& id) { return store.url("/feeds/" + id); }
    void signIn(int64_t dsid = 1) {
        QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("anna@example.com", dsid));
        KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
        signedIn = true;
        ASSERT_TRUE(spinMainUntil([] { return KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
    }
    // Made and started as the box does, after the account is in.
    void makeManager() {
        manager = pf::make<KRXPodcastManager>(kvs, defaults);
        KRXPodcastManager::setSingleton(manager);
        manager->start();
    }
    // Made, with its first load and migration check over; when the migration wrote the list, its
    // flag is written too, so that no write is still under way when the test ends.
    void startManager() {
        makeManager();
        ASSERT_TRUE(spinUntil([this] { return !manager->isMigrating(); })) << allLogText();
        if (!manager->isHoldingWrites()) {
            ASSERT_TRUE(spinUntil([this] { return defaults->objectForKey(KRXPodcastManager::kMigratedKey).boolValue(); }));
        }
    }
    void makeReadyManager() {
        signIn();
        startManager();
    }
    // Turns the main loop without waiting in it, so that it also works while a manual clock
    // stands still; gives up after a minute.
    static bool spinUntil(const std::function<bool()>& done) { return vtest::runMainLoopUntil(done); }
    bool waitUntilSettled(int64_t pid) {
        return spinUntil([&] { return !manager->hasInflightStatusForItemID(pid); });
    }
    // The value the service holds, as a second device would read it.
    pf::Value storedList() { return kvs->objectForKey(KRXPodcastManager::kSubscriptionsKey); }
    std::vector<int64_t> shownIDs() {
        std::vector<int64_t> ids;
        for (const auto& record : manager->shownSubscriptions().arrayValue()) ids.push_back(record["podcastPID"].intValue());
        return ids;
    }
    std::vector<std::string> postsSoFar() {
        std::lock_guard guard(postsLock);
        return posts;
    }
    // Writes through the service as another device of the account does, with its own cache.
    // Its cache is older than any value the service holds, so a write of a key the service has
    // meets a conflict, which `resolver` settles (by default its own value wins).
    void writeAsOtherDevice(const std::string& key, const pf::Value& value,
                            KRXKeyValueStore::ConflictResolver resolver = nullptr) {
        auto other = KRXKeyValueStore::initWithDomainDirectory(KRXPodcastManager::kDomain, "other-box");
        ASSERT_TRUE(other);
        other->setUsesCompression(true);
        (void)kvstest::writeValues(*other, {value}, {key}, std::move(resolver));
    }
    static pf::Value listOf(std::initializer_list<pf::Value> records, pf::Value version = int64_t(2)) {
        pf::Value list = pf::Value::array();
        for (const auto& r : records) list.append(r);
        return pf::Value::dictionary({{"DataVersion", version}, {version.isString() ? version.stringValue() : std::to_string(version.intValue()), list}});
    }

    pf::Value scripted;
    pf::Ref<KRXKeyValueStore> kvs, defaults;
    pf::Ref<KRXPodcastManager> manager;
    std::vector<pf::Ref<pf::Object>> tokens;
    std::mutex postsLock;
    std::vector<std::string> posts;
    bool signedIn = false;
};

}  // namespace podtest
