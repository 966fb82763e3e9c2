/*
 * Runs the manager's fetch calls against a scripted store and checks both the answers and the
 * requests they cost. The usual path is to sign in, write a list as another device would, start
 * the manager, call a fetch and spin until its callback has set a flag. Subscriptions and artwork
 * come from one lookup for all ids, while station episodes are put together from one page per
 * podcast. The last test calls the page request directly and ends its wait with a manual clock.
 */
#include "platform/base/Strings.h"
#include "podcasts/subscriptions/KRXPodcastStoreRequests.h"
#include "tests/podcasts/PodcastTestSupport.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <future>

#include <regex>

using namespace podtest;

namespace {

pf::Value record(int64_t pid, const std::string& feed) {
    return pf::Value::dictionary({{"podcastPID", pid}, {"feedURL", feed}, {"subscribed", 1}, {"title", "P"},
                                  {"addedDate", pf::Date::now()}});
}

class KRXPodcastLookupTest : public PodcastManagerTest {
protected:
    // The order matters: the list is written under the signed-in account, and before the manager
    // starts, so that its first load already finds the records.
    void signedInWith(std::initializer_list<pf::Value> records) {
        signIn();
        writeAsOtherDevice(KRXPodcastManager::kSubscriptionsKey, listOf(records));
        startManager();
    }
};

TEST_F(KRXPodcastLookupTest, SubscriptionsComeBackAsFavouritesInTheirOrderFromOneLookup) {
    // 5555 is a podcast the store no longer has.
    signedInWith({record(1002, feed("1002")), record(5555, feed("5555")), record(1001, feed("1001"))});
    std::vector<pf::Ref<KRXPodcastFavorite>> result;
    bool done = false;
    // The flag is set last, so the wait below ends only once the result is in place.
    manager->fetchSubscriptions([&](std::vector<pf::Ref<KRXPodcastFavorite>> favorites) {
        result = favorites;
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; })) << allLogText();
    // The missing podcast leaves no gap or null entry: three records give two favourites, and 1002
    // stays ahead of 1001 as stored, not sorted by number.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0]->itemID(), "1002");
    EXPECT_EQ(result[0]->title(), "Evening");
    EXPECT_EQ(result[1]->itemID(), "1001");
    EXPECT_EQ(result[1]->podcastFeedURL().absoluteString(), feed("1001"));
    EXPECT_EQ(result[1]->childrenBookmarkKeys().size(), 3u);

    auto lookups = store.requestsTo("/lookup-unpersonalized");
    ASSERT_EQ(lookups.size(), 1u);
    // The whole path is compared, so the order of the parameters counts as well as their values.
    // The id the store does not know is still asked for, in its stored place.
    EXPECT_EQ(lookups[0].path, "/lookup-unpersonalized?&caller=" + pf::percentEncode(KRXPodcastLookup::callerValue()) +
                                   "&id=1002,5555,1001&p=product&version=1");
    // The pattern has to match the entire header, so any further cookie would fail the test.
    EXPECT_TRUE(std::regex_match(lookups[0].header("Cookie"), std::regex("X-JS-TIMESTAMP=[0-9]+"))) << lookups[0].header("Cookie");
}

TEST_F(KRXPodcastLookupTest, ArtworkIsTheEntryClosestTo450AndNoSubscriptionAsksNothing) {
    // A record with PID 0 is left out of the request as well as the answer.
    signedInWith({record(1001, feed("1001")), record(0, feed("0"))});
    std::map<int64_t, std::string> urls;
    bool done = false;
    manager->fetchSubscriptionImageUrls([&](std::map<int64_t, std::string> found) {
        urls = found;
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    // The chosen image has height 489, which is 39 away from 450.
    EXPECT_EQ(urls, (std::map<int64_t, std::string>{{1001, store.url("/artwork/1001-489.jpg")}}));
    auto lookups = store.requestsTo("/lookup-unpersonalized");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_NE(lookups[0].path.find("&id=1001&p=artwork&version=1"), std::string::npos) << lookups[0].path;
}

TEST_F(KRXPodcastLookupTest, WithNoSubscriptionArtworkIsEmptyWithoutARequest) {
    // The account is signed in with an empty list, so it is the lack of subscriptions, not of an
    // account, that keeps the request from being made.
    signedInWith({});
    bool done = false;
    manager->fetchSubscriptionImageUrls([&](std::map<int64_t, std::string> found) {
        EXPECT_TRUE(found.empty());
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(store.requestsTo("/lookup-unpersonalized").empty());
}

TEST_F(KRXPodcastLookupTest, StationsAreReadSortedAndTheirEpisodesPutTogetherFromThePages) {
    signedInWith({record(1001, feed("1001")), record(1002, feed("1002"))});
    pf::Value stations = pf::Value::array({pf::Value::dictionary({{"uuid", "PlaylistAllUnplayed"}, {"title", "Unplayed"}, {"sortOrder", 1}}),
                                           pf::Value::dictionary({{"uuid", "PlaylistMostRecent"}, {"title", "Recent"}, {"sortOrder", 5}})});
    // Like the subscriptions, the stations lie under a key that names the version, here "2".
    writeAsOtherDevice(KRXPodcastManager::kStationsKey, pf::Value::dictionary({{"2", stations}}));
    pf::Value read;
    bool done = false;
    manager->fetchStations([&](pf::Value found) {
        read = found;
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_EQ(read.count(), 2u);
    // Stored with sortOrder 1 before 5, they come back with 5 first: the higher number leads.
    EXPECT_EQ(read[0]["uuid"], pf::Value("PlaylistMostRecent"));

    pf::Value episodes;
    // Without this reset the second wait would end at once on the first fetch's flag.
    done = false;
    manager->fetchSubscriptionsForStationCompletionBlock(read[0], [&](pf::Value found) {
        episodes = found;
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; })) << allLogText();
    // Two podcasts give two episodes, the e3 of each, and the list attached to the first episode
    // holds both. Each podcast's page is requested once.
    ASSERT_EQ(episodes.count(), 2u);
    EXPECT_EQ(episodes[0]["id"], pf::Value("Morning-e3"));
    EXPECT_EQ(episodes[1]["id"], pf::Value("Evening-e3"));
    EXPECT_EQ(episodes[0][KRXPodcastStationPlaylistKey].count(), 2u);
    EXPECT_EQ(store.requestsTo("/viewPodcast").size(), 2u);
}

TEST_F(KRXPodcastLookupTest, StationsThatAreNoDictionaryGiveNoneAndALine) {
    signedInWith({});
    writeAsOtherDevice(KRXPodcastManager::kStationsKey, pf::Value::array({pf::Value("x")}));
    // The level is a global setting, so it is raised for the expected line and put back to 3 after
    // the wait.
    KRXLogSetLevel(4);
    KRXLogEnableComponent("PODCASTS");
    bool done = false;
    manager->fetchStations([&](pf::Value found) {
        EXPECT_EQ(found, pf::Value::array());
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    KRXLogSetLevel(3);
    EXPECT_NE(allLogText().find("Station data stored in KVS expected to be a PFDictionary"), std::string::npos);
}

TEST_F(KRXPodcastLookupTest, APageIsOnlyAnAnswerOf200AndTheWaitEndsOnTheMonotonicClock) {
    // This call returns the page instead of taking a callback, so it blocks its thread until there
    // is an answer.
    EXPECT_EQ(KRXPodcastPageForPodcastPID(1001)["items"][0]["podcast-feed-url"], pf::Value(feed("1001")));
    EXPECT_TRUE(KRXPodcastPageForPodcastPID(9999).isNull());  // answered 404

    scripted.setObjectForKey(pf::Value::dictionary({{"1002", pf::Value::dictionary({{"hold", "never"}})}}), "podcastPageHolds");
    store.setScript(scripted);
    ManualClockScope clock;
    // Runs on a second thread because the call blocks, and this thread is needed to move the
    // clock.
    auto page = std::async(std::launch::async, [] { return KRXPodcastPageForPodcastPID(1002); });
    // The clock may move only once the request is out. If it moved earlier, the wait could start
    // from the later time and never reach its end.
    ASSERT_TRUE(spinUntil([&] { return !store.requestsTo("/viewPodcast?id=1002").empty(); }));
    // Only the clock's 13.37 s end the wait: this one stands still until told.
    clock.advance(13.5);
    EXPECT_TRUE(page.get().isNull());
    // Released only after the null page was seen, so that null came from the time limit and not
    // from a late answer.
    store.release("never");
}

}  // namespace
