// The store's side of list pages' watched marks, over real show records in a key-value store
// file that synchronises with the stand-in store.

#include "media/model/GXMediaType.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/NotificationCenter.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "store/catalog/KRXListWatchedMarks.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <atomic>

namespace {

// Sets up a key-value store for the show records and counts the change notices that marks post
// while a test runs.
class WatchedMarksStoreTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        kvs = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(kvs);
        // The store is set on the class, not on an instance, so TearDown must take it away again.
        KRXMusicStoreShowInfo::setKeyValueStore(kvs);
        // The block captures this fixture, so the observer has to be removed before the fixture
        // goes. The null object accepts a post from whichever sender.
        observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            marks.showDataChangedNotificationName(), nullptr, nullptr, [this](pf::Notification*) { ++changes; });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        KRXMusicStoreShowInfo::setKeyValueStore(nullptr);
        KRXMusicStoreShowInfo::resetForTesting();
    }
    // Marking reports its end through a callback, so this runs the main loop until the callback
    // has fired. States and counts read after it therefore belong to a finished marking.
    void mark(const std::vector<KRXListWatchedMarksInterface::Episode>& episodes, bool watched) {
        std::atomic<bool> done{false};
        marks.markEpisodes(episodes, watched, [&done] { done = true; });
        ASSERT_TRUE(spinMainUntil([&] { return done.load(); }));
    }

    KRXListWatchedMarks marks;
    pf::Ref<KRXKeyValueStore> kvs;
    pf::Ref<pf::Object> observer;
    std::atomic<int> changes{0};
};

TEST_F(WatchedMarksStoreTest, MarkingEpisodesChangesTheirStateAndTellsTheLists) {
    const KRXListWatchedMarksInterface::Episode first{1001, 1320}, second{1002, 1320};
    EXPECT_EQ(marks.showDataChangedNotificationName(), KRXMusicStoreShowDataChanged);

    mark({first, second}, false);
    EXPECT_EQ(marks.watchedStateForEpisode(first), KRXListWatchedMarksInterface::kUnwatched);
    EXPECT_EQ(marks.watchedStateForEpisode(second), KRXListWatchedMarksInterface::kUnwatched);
    EXPECT_GE(changes.load(), 1);

    // The count is taken afresh because the first marking has already raised it. Checks compare
    // with it instead of a fixed number, leaving open how many notices one marking posts.
    const int before = changes.load();
    mark({first}, true);
    EXPECT_EQ(marks.watchedStateForEpisode(first), KRXListWatchedMarksInterface::kWatched);
    // The second episode was in the earlier batch but not in this one, so it must keep its state.
    EXPECT_EQ(marks.watchedStateForEpisode(second), KRXListWatchedMarksInterface::kUnwatched);
    EXPECT_GT(changes.load(), before);

    // Only the media store's own pages have marks.
    EXPECT_TRUE(marks.isStoreMerchant(GXMerchant::lmrs().get()));
    // A null merchant is answered with false.
    EXPECT_FALSE(marks.isStoreMerchant(nullptr));
}

}  // namespace
