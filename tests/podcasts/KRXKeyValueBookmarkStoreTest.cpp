// The bookmark service over the box's syncing key-value store, in a temporary box root: what it
// was told before a restart is what a new service over the same folder answers. No store service
// is configured here, so every write ends as a row of the file.

#include "platform/base/Date.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "podcasts/kvstore/KRXKeyValueBookmarkStore.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "tests/podcasts/KeyValueStoreTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <gtest/gtest.h>

namespace {

class KRXKeyValueBookmarkStoreTest : public testing::Test {
protected:
    // The service as the start-up makes it: over the store of the box's domain in "kvstore-sync".
    pf::Ref<KRXBookmarkService> start() {
        auto store = KRXKeyValueStore::initWithDomainAtDirectoryPath("com.zelto.vimmera", folder());
        EXPECT_TRUE(store);
        return store ? pf::make<KRXBookmarkService>(pf::make<KRXKeyValueBookmarkStore>(store)) : nullptr;
    }
    static std::string folder() { return ourApplicationSupportPath() + "/kvstore-sync"; }
    // Synchronises and waits for the one completion.
    static void synchronize(KRXBookmarkService& service) {
        int completions = 0;
        service.synchronizeWithCompletion([&] { ++completions; });
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return completions > 0; }));
        EXPECT_EQ(completions, 1);
    }
    static pf::Ref<KRXBookmarkKey> key(const char* id, const pf::Ref<KRXDataType>& type = kKRXDataTypeVideoExtras) {
        return pf::make<KRXBookmarkKey>(id, type);
    }

    vtest::TestRoot root;
};

TEST_F(KRXKeyValueBookmarkStoreTest, ABookmarkWrittenBeforeARestartIsThereAfterItUntilARetailReset) {
    const pf::Date stopped = pf::Date::dateWithTimeIntervalSince1970(1800000000);
    {
        auto service = start();
        ASSERT_TRUE(service);
        auto bookmark = service->bookmarkForKey(key("lecture-7"));
        bookmark->setBookmarkTime(1234.5);
        bookmark->setBookmarkTimestamp(stopped);
        service->updateBookmark(bookmark);
        auto watched = service->bookmarkForKey(key("ep-3", kKRXDataTypeTVShow));
        watched->setHasBeenPlayed(true);
        service->updateBookmark(watched);
        synchronize(*service);
    }
    // Nothing of the first run is held in memory any more.
    auto service = start();
    ASSERT_TRUE(service);
    auto resumed = service->bookmarkForKey(key("lecture-7"));
    EXPECT_DOUBLE_EQ(resumed->bookmarkTime(), 1234.5);
    EXPECT_DOUBLE_EQ(resumed->bookmarkTimestamp().timeIntervalSince1970(), 1800000000);
    EXPECT_FALSE(resumed->hasBeenPlayed());
    EXPECT_TRUE(service->bookmarkForKey(key("ep-3", kKRXDataTypeTVShow))->hasBeenPlayed());
    EXPECT_EQ(service->bookmarkForKey(key("ep-3", kKRXDataTypeMovie))->hasBeenPlayed(), false)
        << "another kind of media is another bookmark";
    EXPECT_EQ(service->bookmarkForKey(key("lecture-8"))->bookmarkTime(), 0);

    // A later position replaces the kept one, and the store holds it under the service's prefix.
    resumed->setBookmarkTime(2000);
    service->updateBookmark(resumed);
    synchronize(*service);
    service = nullptr;
    service = start();
    EXPECT_DOUBLE_EQ(service->bookmarkForKey(key("lecture-7"))->bookmarkTime(), 2000);
    auto store = KRXKeyValueStore::initWithDomainAtDirectoryPath("com.zelto.vimmera", folder());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->objectForKey("bookmark/" + key("lecture-7")->storageKey()).isDictionary());
    // A record under the prefix that this service did not write is no position.
    kvstest::writeValues(*store, {pf::Value("not a bookmark")}, {"bookmark/" + key("odd")->storageKey()});
    service = nullptr;
    service = start();
    EXPECT_EQ(service->bookmarkForKey(key("odd"))->bookmarkTime(), 0);
    EXPECT_DOUBLE_EQ(service->bookmarkForKey(key("lecture-7"))->bookmarkTime(), 2000);

    // A box handed back to the shop starts again without them.
    bool reset = false;
    service->resetForRetailWithCompletion([&] { reset = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return reset; }));
    EXPECT_EQ(service->bookmarkForKey(key("lecture-7"))->bookmarkTime(), 0);
    service = nullptr;
    store = nullptr;
    service = start();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->bookmarkForKey(key("lecture-7"))->bookmarkTime(), 0);
    EXPECT_FALSE(service->bookmarkForKey(key("ep-3", kKRXDataTypeTVShow))->hasBeenPlayed());
}


}  // namespace
