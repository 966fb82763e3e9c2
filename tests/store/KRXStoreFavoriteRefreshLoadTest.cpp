/*
 * Refreshes a show favourite through a real request to the fake store and checks what it takes
 * from the answer. A test writes a file into the served folder, then refreshFrom makes a favourite
 * pointing at it, starts the refresh, performs the task by hand and turns the main loop until the
 * completion runs. Results are read from the favourite's fields, from the number of change
 * notifications and from the log.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

// A store favourite refreshing from pages the stand-in store serves from its folder.
class KRXStoreFavoriteRefreshLoadTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        KRXStoreFavoritesCatalog::install();
        www = store.caPath().substr(0, store.caPath().rfind('/')) + "/www";
        ASSERT_TRUE(pf::createDirectory(www, true));
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXStoreFavoriteItemsChangedNotification, nullptr, nullptr, [this](pf::Notification* n) {
                // The observer is registered for all senders, so posts of other favourites are
                // sorted out here. The favourite is null until refreshFrom makes one.
                if (favorite && n->object() == favorite.get()) ++changes;
            });
    }
    void TearDown() override {
        // The block captures this fixture, so it must be gone before the fixture is.
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        KRXFavoritesCatalogInterface::setShared(nullptr);
        KRXRedDotFavoritesSource::setShared(nullptr);
    }
    // Starts one refresh of the favourite of that page and waits for its end.
    bool refreshFrom(const std::string& file) {
        // The query in the URL serves the log check: its value must not turn up in any line.
        favorite = pf::make<KRXStoreFavorite>(pf::Value::dictionary(
            {{"fav.class", "KRXStoreFavorite"}, {"fav.itemID", "77"}, {"store.item-type", 4},
             {"store.latest-content-url", store.url("/" + file + "?token=secret")}}));
        bool ended = false;
        favorite->refreshStoreData([&] { ended = true; });
        auto task = favorite->refreshTask();
        // refreshStoreData has to come first, as it creates the task. Without a task, or when
        // perform() declines, the result is false at once instead of after a wait.
        if (!task || !task->perform()) return false;
        return spinMainUntil([&] { return ended; });
    }

    std::string www;
    pf::Ref<KRXStoreFavorite> favorite;
    pf::Ref<pf::Object> token;
    int changes = 0;
};

TEST_F(KRXStoreFavoriteRefreshLoadTest, TheLatestSeasonOfTheLoadedPageIsTakenOnce) {
    pf::Value episodes = pf::Value::array({
        pf::Value::dictionary({{"type", "tv-episode"}, {"id", "e1"}, {"release-date", "2013-05-01T07:00:00Z"}}),
        pf::Value::dictionary({{"type", "tv-episode"}, {"id", "e2"}, {"release-date", "2013-05-08T07:00:00Z"}}),
    });
    pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({pf::Value::dictionary(
             {{"type", "tv-season"}, {"item-id", 55}, {"latest-season", true}, {"items", episodes}})})}});
    ASSERT_TRUE(pf::writePropertyListToFile(page, www + "/show77.plist", pf::PropertyListFormat::XML));
    ASSERT_TRUE(refreshFrom("show77.plist")) << allLogText();
    EXPECT_EQ(store.requestsTo("/show77.plist").size(), 1u);
    ASSERT_TRUE(favorite->autoBlueDotStartDate());
    // The later of the two episode dates, 8 May, becomes the start date.
    EXPECT_EQ(*favorite->autoBlueDotStartDate(), *pf::Date::fromISO8601("2013-05-08T07:00:00Z"));
    EXPECT_EQ(favorite->autoBlueDotSeasons(), (std::set<int64_t>{55}));
    // Start date and season both change, but one loaded page posts one notification.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(favorite->isRefreshing());
}

TEST_F(KRXStoreFavoriteRefreshLoadTest, ABodyThatIsNoPropertyListChangesNothing) {
    // Five bytes, the same number the log line below has to report.
    ASSERT_TRUE(pf::writeFileAtomically(www + "/broken.plist", std::string_view("hello")));
    std::vector<KRXLogLine> serializeLines;
    // Keeps filling logLines as well, for the text checks, and stores the whole matching line so
    // that its level, component and forced flag can be read. The lock is needed because lines may
    // be logged from another thread.
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        std::lock_guard lock(logMutex);
        logLines.push_back(line.message);
        if (line.message.find("unable to serialize plist") != std::string::npos) serializeLines.push_back(line);
    });
    // This holds even though the body is unusable: the completion runs after a failed load too, so
    // a waiting caller is not left hanging.
    ASSERT_TRUE(refreshFrom("broken.plist")) << allLogText();
    // The sink refers to the local vector, so it is taken off before the vector is read and before
    // it goes out of scope.
    KRXLogSetTestSink(nullptr);
    // A level-3 line of the system component, left to the log level like any other.
    ASSERT_EQ(serializeLines.size(), 1u) << allLogText();
    EXPECT_EQ(serializeLines[0].level, 3);
    EXPECT_EQ(serializeLines[0].component, kKRXSystemLog);
    EXPECT_FALSE(serializeLines[0].forced);
    EXPECT_NE(allLogText().find("MusicStoreCatalogAgent: unable to serialize plist from feed: Received 5 bytes. URL "
                                "Requested: https://127.0.0.1/broken.plist\n"),
              std::string::npos)
        << allLogText();
    // Scheme, host and path only: no port, no query.
    EXPECT_EQ(allLogText().find("secret"), std::string::npos);
    EXPECT_FALSE(favorite->autoBlueDotStartDate());
    EXPECT_EQ(changes, 0);
}

}  // namespace
