/*
 * Checks which episodes KRXPodcastStations::episodesOfStation picks for a station, and in what
 * order. StationFixture plays the outside world: it keeps podcast pages, subscription records and
 * watched ids in members, which the functions in its Sources read at call time, so a test may
 * change them before each run. A test adds podcasts, builds a station with settings() and custom()
 * or from a bare uuid, and compares the ids that run() returns. Settings and records meet through
 * the feed URL, records and pages through the podcast number.
 */
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "podcasts/subscriptions/KRXPodcastStations.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Podcast N has `count` episodes, one a day, newest first by id "N-1"; "N-2a" has audio only, the
// others audio and video. Watched episodes are listed in `watched`.
class StationFixture {
public:
    // The lambdas that capture this tie the sources to this object, so the fixture has to stay
    // where it was built; a copy's sources would still read the first object's pages and watched
    // ids.
    StationFixture() {
        // Counts the request before the lookup, so a page that is not found counts too. A missing
        // page is a default pf::Value, not an error.
        sources.pageForPodcastPID = [this](int64_t pid) {
            ++pageRequests;
            auto found = pages.find(pid);
            return found == pages.end() ? pf::Value() : found->second;
        };
        sources.favoriteForPodcast = [](const pf::Value& podcast) {
            // The favourite's id is the text form of the page's item-id.
            return pf::make<KRXPodcastFavorite>(pf::Value::dictionary(
                {{"fav.class", "KRXPodcastFavorite"}, {"fav.itemID", podcast["item-id"].description()}}));
        };
        sources.preparedForBlueDots = [](const pf::Value& podcast) { return podcast; };
        // Goes by the episode id alone and ignores the favourite, so a test sets watched states by
        // filling the set before run().
        sources.isUnwatched = [this](const pf::Value& episode, const pf::Ref<KRXPodcastFavorite>&) {
            return !watched.count(episode["id"].stringValue());
        };
    }
    // Adds both halves of a subscription: the page under its number and a record with the matching
    // feed. The order of these calls is the order of the subscriptions, which shows in the results
    // of order 0 and of the built-in stations.
    void addPodcast(int64_t pid, int count, int firstDay = 1) {
        pf::Value episodes = pf::Value::array();
        for (int i = 0; i < count; ++i) {
            // i counts from zero and the ids from one, so i == 1 is the second episode, "1-2a" for
            // podcast 1.
            const std::string id = std::to_string(pid) + "-" + std::to_string(i + 1) + (i == 1 ? "a" : "");
            pf::Value offers = pf::Value::dictionary({{"standard-audio", pf::Value::dictionary({{"asset-url", "a/" + id}})}});
            if (i != 1) offers.setObjectForKey(pf::Value::dictionary({{"asset-url", "v/" + id}}), "standard-video");
            char date[32];
            // The day falls as i rises: 12 episodes with firstDay 1 run from 05-13 at i = 0 down
            // to 05-02 at i = 11. No episode falls on firstDay itself, and firstDay + count must
            // not pass 31, the last day of May.
            snprintf(date, sizeof date, "2013-05-%02dT07:00:00Z", firstDay + count - i);
            episodes.append(pf::Value::dictionary({{"id", id}, {"release-date", date}, {"store-offers", offers}}));
        }
        // The podcast item comes last on its page.
        pages[pid] = pf::Value::dictionary({{"items", pf::Value::array({pf::Value::dictionary({{"type", "other"}}),
                                                                        pf::Value::dictionary({{"item-id", pid}, {"items", episodes}})})}});
        records.append(pf::Value::dictionary({{"podcastPID", pid}, {"feedURL", feedOf(pid)}, {"subscribed", 1}}));
    }
    // A podcast whose page lists the episodes as given: id and release date ("" for none).
    void addEpisodes(int64_t pid, const std::vector<std::pair<const char*, const char*>>& listed) {
        pf::Value episodes = pf::Value::array();
        for (const auto& [id, date] : listed) {
            pf::Value offers =
                pf::Value::dictionary({{"standard-audio", pf::Value::dictionary({{"asset-url", id}})}});
            pf::Value episode = pf::Value::dictionary({{"id", id}, {"store-offers", offers}});
            // An undated episode has no release-date key at all, rather than an empty text under
            // it.
            if (*date) episode.setObjectForKey(date, "release-date");
            episodes.append(episode);
        }
        pf::Value podcast = pf::Value::dictionary({{"item-id", pid}, {"items", episodes}});
        // The podcast is the sole item here, whereas addPodcast puts an item of another type
        // before it.
        pages[pid] = pf::Value::dictionary({{"items", pf::Value::array({podcast})}});
        records.append(pf::Value::dictionary({{"podcastPID", pid}, {"feedURL", feedOf(pid)}, {"subscribed", 1}}));
    }
    // Records and settings both take their feed from here; an entry finds its podcast because the
    // two texts are equal.
    static std::string feedOf(int64_t pid) { return "https://feeds.test/" + std::to_string(pid); }
    std::vector<std::string> run(const pf::Value& station) {
        // The full result stays in the member, so a test can look at other keys of the episodes
        // after comparing ids. The next run replaces it.
        result = KRXPodcastStations::episodesOfStation(station, records, sources);
        std::vector<std::string> ids;
        for (const auto& episode : result.arrayValue()) ids.push_back(episode["id"].stringValue());
        return ids;
    }

    KRXPodcastStations::Sources sources;
    // Keyed by podcast number. Erasing or overwriting an entry after addPodcast leaves a
    // subscription whose page is missing or unusable.
    std::map<int64_t, pf::Value> pages;
    pf::Value records = pf::Value::array();
    std::set<std::string> watched;
    pf::Value result;
    // Adds up over the runs of one fixture and is not reset, so a test that checks it should run
    // its station once.
    int pageRequests = 0;
};

// The extra keys are written last, so they replace the ready-made ones: {"visible", false} hides
// the podcast. episodesToShow and mediaType are not preset.
pf::Value settings(int64_t pid, pf::Value extra = pf::Value::dictionary()) {
    pf::Value entry = pf::Value::dictionary({{"podcastFeedUrl", StationFixture::feedOf(pid)}, {"visible", true}, {"showPlayedEpisodes", true}});
    for (const auto& [key, value] : extra.dictionaryValue()) entry.setObjectForKey(value, key);
    return entry;
}

// An entry can fall back on the defaults, as count code 6 does below. "ungroupedList" is not set
// here; tests add it to the returned value.
pf::Value custom(pf::Value entries, pf::Value defaults = pf::Value::dictionary(), int64_t order = 0) {
    return pf::Value::dictionary(
        {{"uuid", "custom-1"}, {"title", "Mine"}, {"settings", entries}, {"defaultSettings", defaults}, {"containerOrder", order}});
}

TEST(KRXPodcastStations, TheEpisodeCountFollowsTheStationsSettings) {
    // With 12 episodes the results 1, 2, 5, 10 and 12 can be told apart; a podcast of 10 could not
    // show whether code 5 limits anything. Code 6 defers to the defaults, and if they hold 6 as
    // well, nothing limits the list. The text "5" is not read as code 5, which would show 10.
    const struct {
        const char* what;
        pf::Value entry;
        pf::Value defaults;
        size_t expected;
    } cases[] = {
        {"code 4 shows 5", settings(1, pf::Value::dictionary({{"episodesToShow", 4}})), pf::Value::dictionary(), 5},
        {"code 5 shows 10", settings(1, pf::Value::dictionary({{"episodesToShow", 5}})), pf::Value::dictionary(), 10},
        {"code 0 shows all", settings(1, pf::Value::dictionary({{"episodesToShow", 0}})), pf::Value::dictionary(), 12},
        {"code 7 shows all", settings(1, pf::Value::dictionary({{"episodesToShow", 7}})), pf::Value::dictionary(), 12},
        {"code 6 takes the defaults' 2", settings(1, pf::Value::dictionary({{"episodesToShow", 6}})),
         pf::Value::dictionary({{"episodesToShow", 2}}), 2},
        {"code 6 in the defaults shows all", settings(1, pf::Value::dictionary({{"episodesToShow", 6}})),
         pf::Value::dictionary({{"episodesToShow", 6}}), 12},
        {"the truth wins over the count", settings(1, pf::Value::dictionary({{"episodesToShowTruth", 1}, {"episodesToShow", 5}})),
         pf::Value::dictionary(), 1},
        {"a count that is no number is 1", settings(1, pf::Value::dictionary({{"episodesToShow", "5"}})), pf::Value::dictionary(), 1},
    };
    for (const auto& c : cases) {
        // A new fixture per case keeps a single record for the feed; adding to a shared one would
        // pile up records for podcast 1.
        StationFixture fixture;
        fixture.addPodcast(1, 12);
        // Media type 3: both kinds, so the audio-only episode counts too.
        pf::Value entry = c.entry;
        entry.setObjectForKey(3, "mediaType");
        EXPECT_EQ(fixture.run(custom(pf::Value::array({entry}), c.defaults)).size(), c.expected) << c.what;
    }
}

TEST(KRXPodcastStations, MediaTypeAndWatchedStatesFilterCustomStations) {
    StationFixture fixture;
    fixture.addPodcast(1, 4);
    fixture.watched = {"1-3"};
    // Type 2 is video: 1-2a has no video offer and drops out, while the watched 1-3 stays because
    // settings() turns showPlayedEpisodes on.
    EXPECT_EQ(fixture.run(custom(pf::Value::array({settings(1, pf::Value::dictionary({{"episodesToShow", 0}, {"mediaType", 2}}))}))),
              (std::vector<std::string>{"1-1", "1-3", "1-4"}));
    // Media type not a number: audio only, and every episode has audio.
    EXPECT_EQ(fixture.run(custom(pf::Value::array({settings(1, pf::Value::dictionary({{"episodesToShow", 0}, {"mediaType", "x"}}))}))).size(),
              4u);
    // Type 3 lets 1-2a back in, and turning showPlayedEpisodes off removes 1-3, the one watched
    // episode.
    EXPECT_EQ(fixture.run(custom(pf::Value::array(
                  {settings(1, pf::Value::dictionary({{"episodesToShow", 0}, {"mediaType", 3}, {"showPlayedEpisodes", false}}))}))),
              (std::vector<std::string>{"1-1", "1-2a", "1-4"}));
    // Invisible podcasts take no part.
    EXPECT_TRUE(fixture.run(custom(pf::Value::array({settings(1, pf::Value::dictionary({{"visible", false}}))}))).empty());
}

// A built-in station is given as a uuid without settings, so the podcasts that take part come from
// the records.
TEST(KRXPodcastStations, BuiltInStationsTakeEverySubscription) {
    StationFixture fixture;
    fixture.addPodcast(1, 3);
    fixture.addPodcast(2, 3);
    // One podcast has its newest episode watched, the other its oldest. The newest-episode station
    // must still give 1-1, while the unplayed one must drop the first of podcast 1 and the last of
    // podcast 2.
    fixture.watched = {"1-1", "2-3"};
    // The newest episode of each podcast, watched or not.
    EXPECT_EQ(fixture.run(pf::Value::dictionary({{"uuid", KRXPodcastStations::kMostRecent}})),
              (std::vector<std::string>{"1-1", "2-1"}));
    EXPECT_EQ(fixture.run(pf::Value::dictionary({{"uuid", KRXPodcastStations::kAllUnplayed}})),
              (std::vector<std::string>{"1-2a", "1-3", "2-1", "2-2a"}));
    // Every episode carries its podcast's favourite and the whole list.
    for (const auto& episode : fixture.result.arrayValue()) {
        ASSERT_TRUE(episode[KRXPodcastStationEpisodeFavoriteKey].objectValueAs<KRXPodcastFavorite>());
        const pf::Value& playlist = episode[KRXPodcastStationPlaylistKey];
        // ASSERT and not EXPECT, because the next check reads playlist[0] and needs a filled list.
        ASSERT_EQ(playlist.count(), 4u);
        // The episodes inside the playlist must not carry a playlist themselves, or lists would
        // nest in lists.
        EXPECT_FALSE(playlist[0].containsKey(KRXPodcastStationPlaylistKey));
    }
}

TEST(KRXPodcastStations, ContainerOrdersArrangeThePodcastsAndTheirEpisodes) {
    StationFixture fixture;
    fixture.addPodcast(1, 2, 1);   // 2013-05-03, 05-02
    fixture.addPodcast(2, 2, 10);  // 2013-05-12, 05-11
    fixture.addPodcast(3, 2, 5);   // 2013-05-07, 05-06
    pf::Value all = pf::Value::dictionary({{"episodesToShow", 0}, {"mediaType", 1}});
    pf::Value entries = pf::Value::array({settings(2, all), settings(3, all), settings(1, all)});
    // Order 0: the subscriptions' order, only podcasts with settings.
    pf::Value two = pf::Value::array({settings(3, all), settings(2, all)});
    // The settings list 3 before 2, yet 2 comes first because it was subscribed first. Podcast 1
    // has no entry and stays out.
    EXPECT_EQ(fixture.run(custom(two, all, 0)), (std::vector<std::string>{"2-1", "2-2a", "3-1", "3-2a"}));
    // Order 3: groups whose newest episode is oldest first; ungrouped: every episode oldest first.
    EXPECT_EQ(fixture.run(custom(entries, all, 3)), (std::vector<std::string>{"1-1", "1-2a", "3-1", "3-2a", "2-1", "2-2a"}));
    pf::Value ungrouped = custom(entries, all, 3);
    ungrouped.setObjectForKey(true, "ungroupedList");
    // By date this is 05-02, 05-03, 05-06, 05-07, 05-11, 05-12. The grouped order 3 above turns
    // just the podcasts round and leaves the episodes inside a podcast newest first.
    EXPECT_EQ(fixture.run(ungrouped), (std::vector<std::string>{"1-2a", "1-1", "3-2a", "3-1", "2-2a", "2-1"}));
    // Order 1 puts the podcast with the latest newest episode first: 05-12, 05-07, 05-03.
    EXPECT_EQ(fixture.run(custom(entries, all, 1)), (std::vector<std::string>{"2-1", "2-2a", "3-1", "3-2a", "1-1", "1-2a"}));
    // Other orders: the settings' "sortOrder", lowest first.
    pf::Value sorted = pf::Value::array({settings(1, pf::Value::dictionary({{"sortOrder", 2}, {"episodesToShow", 1}})),
                                         settings(2, pf::Value::dictionary({{"sortOrder", 1}, {"episodesToShow", 1}}))});
    // Podcast 2 has sortOrder 1 and goes before podcast 1 with 2, against both the listing and the
    // subscriptions.
    EXPECT_EQ(fixture.run(custom(sorted, all, 7)), (std::vector<std::string>{"2-1", "1-1"}));
}

TEST(KRXPodcastStations, AFeedListedTwiceTakesPartOnceWithTheLaterSettings) {
    StationFixture fixture;
    fixture.addPodcast(1, 4);
    pf::Value entries = pf::Value::array({settings(1, pf::Value::dictionary({{"episodesToShow", 1}})),
                                          settings(1, pf::Value::dictionary({{"episodesToShow", 2}, {"mediaType", 3}}))});
    // The second entry's count of 2 applies. The first entry would give one episode, and using
    // both would repeat 1-1.
    EXPECT_EQ(fixture.run(custom(entries, pf::Value::dictionary(), 1)), (std::vector<std::string>{"1-1", "1-2a"}));
    // The page is asked for once, not once per entry.
    EXPECT_EQ(fixture.pageRequests, 1);
}

// An episode without a date goes after the dated ones and never stands between two of them: the
// count then keeps the newest, and a podcast without dates comes after the dated podcasts.
TEST(KRXPodcastStations, UndatedEpisodesGoLastAndTheCountKeepsTheNewest) {
    // The newest dates are 05-05 for podcast 1 and 05-09 for podcast 3, so order 1 starts with 3
    // and order 3 with 1, while undated podcast 2 ends both. Code 2 gives five ids, since podcast
    // 2 has a single episode. Grouped, 1-undated closes its own podcast and may stand before
    // 3-new; ungrouped, the undated episodes gather at the very end.
    const struct {
        const char* what;
        int64_t order;
        bool ungrouped;
        int64_t code;
        std::vector<std::string> expected;
    } cases[] = {
        {"the newest of each", 1, false, 1, {"3-new", "1-new", "2-undated"}},
        {"the two newest of each", 1, false, 2, {"3-new", "3-old", "1-new", "1-mid", "2-undated"}},
        {"all, newest podcast first", 1, false, 0,
         {"3-new", "3-old", "1-new", "1-mid", "1-old", "1-undated", "2-undated"}},
        {"all, oldest podcast first", 3, false, 0,
         {"1-new", "1-mid", "1-old", "1-undated", "3-new", "3-old", "2-undated"}},
        {"ungrouped, newest first", 1, true, 0,
         {"3-new", "3-old", "1-new", "1-mid", "1-old", "1-undated", "2-undated"}},
        {"ungrouped, oldest first", 3, true, 0,
         {"1-old", "1-mid", "1-new", "3-old", "3-new", "1-undated", "2-undated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationFixture fixture;
        // The page runs neither newest nor oldest first, with the undated episode between dated
        // ones. Cutting to the count before sorting would give 1-old for code 1 instead of 1-new.
        fixture.addEpisodes(1, {{"1-old", "2013-05-01T07:00:00Z"}, {"1-undated", ""}, {"1-new", "2013-05-05T07:00:00Z"},
                                {"1-mid", "2013-05-03T07:00:00Z"}});
        fixture.addEpisodes(2, {{"2-undated", ""}});
        fixture.addEpisodes(3, {{"3-old", "2013-05-07T07:00:00Z"}, {"3-new", "2013-05-09T07:00:00Z"}});
        pf::Value shown = pf::Value::dictionary({{"episodesToShow", c.code}, {"mediaType", 1}});
        // Listed as 2, 1, 3 and subscribed as 1, 2, 3; neither matches an expected order, so the
        // result has to come from the dates.
        pf::Value entries = pf::Value::array({settings(2, shown), settings(1, shown), settings(3, shown)});
        pf::Value station = custom(entries, shown, c.order);
        if (c.ungrouped) station.setObjectForKey(true, "ungroupedList");
        EXPECT_EQ(fixture.run(station), c.expected);
    }
}

TEST(KRXPodcastStations, APodcastWithoutAPageOrItemsGivesNothingAndTheOthersStill) {
    StationFixture fixture;
    fixture.addPodcast(1, 2);
    fixture.addPodcast(2, 2);
    // The record for podcast 1 stays, so it is still subscribed but its page source gives the
    // default value.
    fixture.pages.erase(1);
    // This page exists, but its one item is a text, in which no item-id or episodes can be found.
    fixture.pages[2] = pf::Value::dictionary({{"items", pf::Value::array({pf::Value("not a podcast")})}});
    // Added last, so 3-1 in the result shows that the two podcasts before it did not end the walk.
    fixture.addPodcast(3, 1);
    EXPECT_EQ(fixture.run(pf::Value::dictionary({{"uuid", KRXPodcastStations::kMostRecent}})), (std::vector<std::string>{"3-1"}));
    EXPECT_EQ(KRXPodcastStations::episodeCountForCode(4), 5);
    // For 9, which none of the stations above use, the answer is both kinds, with video first.
    EXPECT_EQ(KRXPodcastStations::offerKindsForMediaType(9), (std::vector<std::string>{"standard-video", "standard-audio"}));
}

}  // namespace
