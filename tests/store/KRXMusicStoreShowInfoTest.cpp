#include "media/model/GXMediaType.h"
#include "platform/base/Strings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Watch records kept in a real key-value store file that synchronises with the stand-in store's
// key-value service.
class KRXMusicStoreShowInfoTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        kvs = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(kvs);
        KRXMusicStoreShowInfo::setKeyValueStore(kvs);
        observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXMusicStoreShowDataChanged, nullptr, nullptr, [this](pf::Notification*) { ++changes; });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        KRXMusicStoreShowInfo::setKeyValueStore(nullptr);
        KRXMusicStoreShowInfo::resetForTesting();
    }

    static std::string key(const std::string& id) { return KRXMusicStoreShowInfo::keyValueStoreKey(id, *GXMediaType::TVShow()); }
    static pf::Ref<KRXMusicStoreShowInfo> record(const std::string& id, bool create = true) {
        return KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound(id, GXMediaType::TVShow(), create);
    }
    static pf::Value remote(const std::string& id, bool watched) {
        pf::Value value = pf::Value::dictionary({{"watched", watched}, {"modified", pf::Date::now()}});
        return pf::Value::dictionary({{"key", key(id)}, {"version", "v1"},
                                      {"value64", pf::base64Encode(*KRXKeyValueStore::encodeValue(value, false, nullptr))}});
    }
    void script(const char* route, pf::Value answer) {
        scripted.setObjectForKey(pf::Value::array({std::move(answer)}), route);
        store.setScript(scripted);
    }
    // Each sent key with the value it carried, over every put.
    std::map<std::string, pf::Value> putValues() {
        std::map<std::string, pf::Value> values;
        for (const auto& request : store.requestsTo("/kvs-putall")) {
            const pf::Value body = pf::propertyListWithData(request.body);
            for (const auto& entry : body["keys"].arrayValue())
                values[entry["key"].stringValue()] = KRXKeyValueStore::decodeValue(entry["value"].dataValue(), nullptr);
        }
        return values;
    }
    bool fetch(const std::vector<std::string>& ids, double timeout, std::atomic<int>& calls) {
        KRXMusicStoreShowInfo::fetchRemoteShowInfoForIDsOfTypeTimeoutHandler(ids, GXMediaType::TVShow(), timeout,
                                                                             [&calls] { ++calls; });
        return spinMainUntil([&] { return calls.load() > 0; });
    }

    pf::Ref<KRXKeyValueStore> kvs;
    pf::Ref<pf::Object> observer;
    pf::Value scripted = pf::Value::dictionary();
    std::atomic<int> changes{0};
};

TEST_F(KRXMusicStoreShowInfoTest, ACommitWritesTheMarksToTheKeyValueStoreAndTheBookmarks) {
    script("kvs-putall", pf::Value::dictionary({{"values", pf::Value::array({
        pf::Value::dictionary({{"key", key("e1")}, {"version", "2"}}), pf::Value::dictionary({{"key", key("e2")}, {"version", "2"}})})}}));
    auto bookmarks = KRXBookmarkService::sharedInstance();
    auto played = bookmarks->bookmarkForKey(pf::make<KRXBookmarkKey>("e1", kKRXDataTypeTVShow));
    played->setHasBeenPlayed(true);
    played->setBookmarkTime(600);
    bookmarks->updateBookmark(played);

    std::atomic<bool> committed{false};
    KRXMusicStoreShowInfo::beginBulkUpdate();
    record("e1")->markAsUnwatched();
    record("e2")->markAsWatched();
    EXPECT_FALSE(KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound("m1", GXMediaType::movie(), true));
    EXPECT_FALSE(KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound("", GXMediaType::TVShow(), true));
    KRXMusicStoreShowInfo::commitBulkUpdate([&] { committed = true; });
    ASSERT_TRUE(spinMainUntil([&] { return committed.load() && changes.load() == 1; }));

    auto sent = putValues();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[key("e1")]["watched"], pf::Value(false));
    EXPECT_EQ(sent[key("e2")]["watched"], pf::Value(true));
    EXPECT_TRUE(sent[key("e2")]["modified"].isDate());
    auto e1 = bookmarks->bookmarkForKey(pf::make<KRXBookmarkKey>("e1", kKRXDataTypeTVShow));
    EXPECT_FALSE(e1->hasBeenPlayed());
    EXPECT_EQ(e1->bookmarkTime(), 0);
    EXPECT_TRUE(bookmarks->bookmarkForKey(pf::make<KRXBookmarkKey>("e2", kKRXDataTypeTVShow))->hasBeenPlayed());

    // Marking again what is marked, or nothing at all, writes nothing and completes at once.
    for (bool remark : {true, false}) {
        bool completed = false;
        KRXMusicStoreShowInfo::beginBulkUpdate();
        if (remark) record("e1")->markAsUnwatched();
        KRXMusicStoreShowInfo::commitBulkUpdate([&] { completed = true; });
        EXPECT_TRUE(completed);
    }
    EXPECT_EQ(store.requestsTo("/kvs-putall").size(), 1u);
    EXPECT_EQ(changes.load(), 1);

    // After a restart the marks come back from the file, without asking the service.
    KRXMusicStoreShowInfo::resetForTesting();
    const size_t asked = store.requests().size();
    EXPECT_EQ(record("e1", false)->isMarkedUnwatched(), std::optional(true));
    EXPECT_EQ(record("e2", false)->isMarkedUnwatched(), std::optional(false));
    EXPECT_FALSE(record("e3", false));
    EXPECT_FALSE(record("e3", true)->isMarkedUnwatched());
    EXPECT_EQ(store.requests().size(), asked);
}

TEST_F(KRXMusicStoreShowInfoTest, RemoteRecordsArriveButAnUncommittedMarkStands) {
    script("kvs-getall", pf::Value::dictionary({{"values", pf::Value::array({remote("e1", false), remote("e2", true)})}}));
    record("e2")->markAsUnwatched();  // marked here, not yet committed
    std::atomic<int> calls{0};
    ASSERT_TRUE(fetch({"e1", "e2", "e3", ""}, 30, calls));

    auto gets = store.requestsTo("/kvs-getall");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(pf::propertyListWithData(gets[0].body)["keys"].count(), 3u);
    EXPECT_EQ(record("e1", false)->isMarkedUnwatched(), std::optional(true));
    EXPECT_EQ(record("e2", false)->isMarkedUnwatched(), std::optional(true));
    EXPECT_FALSE(record("e3", false));
    EXPECT_TRUE(spinMainUntil([&] { return changes.load() == 1; }));
    EXPECT_EQ(calls.load(), 1);

    // Episode dictionaries are asked for by their ids; an unchanged answer announces nothing.
    std::atomic<int> again{0};
    KRXMusicStoreShowInfo::fetchRemoteShowInfoForEpisodeItemsOfTypeTimeoutHandler(
        pf::Value::array({pf::Value::dictionary({{"type", "tv-episode"}, {"id", "e1"}}), pf::Value("no episode")}),
        GXMediaType::TVShow(), 30, [&again] { ++again; });
    ASSERT_TRUE(spinMainUntil([&] { return again.load() == 1; }));
    gets = store.requestsTo("/kvs-getall");
    ASSERT_EQ(gets.size(), 2u);
    pf::Value keys = pf::propertyListWithData(gets[1].body)["keys"];
    ASSERT_EQ(keys.count(), 1u);
    EXPECT_EQ(keys[0]["key"], pf::Value(key("e1")));
    EXPECT_EQ(changes.load(), 1);
}

TEST_F(KRXMusicStoreShowInfoTest, TheHandlerRunsOnceWhenTheServiceIsSlowOrNothingIsAsked) {
    script("kvs-getall", pf::Value::dictionary({{"delay", 2.0}, {"values", pf::Value::array({remote("e1", false)})}}));
    std::atomic<int> calls{0};
    ASSERT_TRUE(fetch({"e1"}, 0.2, calls));
    EXPECT_FALSE(record("e1", false));  // the time-out came first
    // The late answer is still taken in, without a second call.
    ASSERT_TRUE(spinMainUntil([&] { return record("e1", false) != nullptr; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls.load(), 1);

    std::atomic<int> none{0};
    ASSERT_TRUE(fetch({}, 30, none));
    std::atomic<int> movies{0};
    KRXMusicStoreShowInfo::fetchRemoteShowInfoForIDsOfTypeTimeoutHandler({"m1"}, GXMediaType::movie(), 30,
                                                                         [&movies] { ++movies; });
    ASSERT_TRUE(spinMainUntil([&] { return movies.load() == 1; }));
    EXPECT_EQ(store.requestsTo("/kvs-getall").size(), 1u);
    EXPECT_EQ(none.load(), 1);
}

}  // namespace
