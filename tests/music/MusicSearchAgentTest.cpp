/*
 * Checks the music search agent from the typed term to the rows on the search screen. A client
 * that records and can delay queries stands between the agent and an in-memory library, so the
 * tests can count what is asked and choose when the songs arrive. The agent's notifications are
 * turned into postings, which the fixture collects and searches by term. The remaining tests cover
 * the order of the groups, the type-dependent folder rule, playing a result and the name filter by
 * itself. Call listen() before the first search of a test that reads postings, or the answers are
 * missed.
 */
#include "music/MusicSearchAgent.h"

#include "music/MusicControlFactory.h"
#include "music/MusicController.h"
#include "music/PlayHandler.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "tests/music/support/MusicLibraryFixture.h"
#include "tests/music/support/MusicPlayers.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/lists/GXDividerProvider.h"
#include "ui/lists/GXListControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXMediaObjectProvider.h"
#include "ui/widgets/KRXSearchController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using musictest::names;
using musictest::track;

namespace {

// A library client that counts the queries it is asked and, when told, holds the songs queries
// until the test lets them go.
class CountingClient final : public KRXLibraryDataClient {
public:
    using KRXLibraryDataClient::KRXLibraryDataClient;

    int queries() const {
        std::lock_guard hold(lock);
        return int(asked.size());
    }
    // Returns a copy made under the lock, so the caller can loop over it while further queries are
    // being recorded.
    std::vector<pf::Ref<KRXDataQuery>> askedQueries() const {
        std::lock_guard hold(lock);
        return asked;
    }
    // Call this before the search starts: a songs query that has already passed through is not
    // caught afterwards.
    void holdSongs() { holding = true; }
    size_t heldCount() const {
        std::lock_guard hold(lock);
        return held.size();
    }
    // Takes the held queries out and ends the holding in one locked step, so no songs query can
    // slip into the list after it was emptied and stay there.
    void releaseSongs() {
        std::vector<Held> released;
        {
            std::lock_guard hold(lock);
            released.swap(held);
            holding = false;
        }
        // Runs after the lock is released, because a completion that led to a new query would
        // otherwise lock the same mutex twice. Naming the base class skips the override, so a
        // released query is not counted a second time.
        for (Held& query : released) KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query.query, query.queue, query.handler);
    }

protected:
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        {
            std::lock_guard hold(lock);
            // Recorded before the decision to hold, so the query count includes those still
            // waiting.
            asked.push_back(query);
            if (holding && query->queryType() == kKRXDataQueryTypeItems) {
                held.push_back({query, queue, handler});
                // The handler is not called here. To the agent this looks like a query that is
                // still running, until releaseSongs() passes it on.
                return;
            }
        }
        KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
    }

private:
    // Private, so a client cannot be put on the stack or deleted directly by a test; it is made
    // with pf::make and kept by reference.
    ~CountingClient() override = default;
    // Everything needed to make the same call again later: the query, the queue to answer on and
    // the handler to call.
    struct Held {
        pf::Ref<KRXDataQuery> query;
        pf::Ref<pf::DispatchQueue> queue;
        CompletionHandler handler;
    };
    // Guards asked and held. It is mutable so that the const getters can lock it.
    mutable std::mutex lock;
    std::vector<pf::Ref<KRXDataQuery>> asked;
    std::vector<Held> held;
    std::atomic<bool> holding{false};
};

// One posting of results: the term, each group's name and object names, and the complete flag.
struct Posting {
    std::string term;
    // Keeps the groups in the order they were posted, which the map below cannot do because it
    // sorts by name.
    std::vector<std::string> groups;
    std::map<std::string, std::vector<std::string>> objects;
    bool complete = false;
};

class MusicSearchAgentTest : public vtest::UIHarnessTest {
protected:
    MusicSearchAgentTest() { ui(); }
    // Tests that never call listen() have no observer, hence the check.
    ~MusicSearchAgentTest() override {
        if (observer) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    }

    // A library of songs, their artists and albums, and playlists, on a client of the given type.
    pf::Ref<CountingClient> library(uint32_t type) {
        auto made = pf::make<KRXDataLibrary>();
        auto song = [&](const char* name, const char* artist, int64_t artistID, const char* album) {
            pf::Value properties = track(name, kKRXDataTypeSong, artist, artistID);
            properties.setObjectForKey(pf::Value(album), kKRXDataPropertyCollectionName);
            // The album ID is derived from the artist ID and the length of the album's name, so
            // songs of one album agree on it. Beach Days has 10 characters and gives 1 * 10 + 10 =
            // 20, and Lost Tapes gives 2 * 10 + 10 = 30.
            properties.setObjectForKey(pf::Value(int64_t(artistID * 10 + std::string(album).size())),
                                       kKRXDataPropertyAlbumIDForItem);
            return made->addItem(properties);
        };
        // The IDs of these two songs are kept because the playlists below need them; the other
        // songs are found only through search.
        int64_t bear = song("Bear Hug", "Bea Lane", 1, "Beach Days");
        int64_t bell = song("Bells", "Bea Lane", 1, "Beach Days");
        song("Better Now", "Otto", 2, "Lost Tapes");
        song("Lost Highway", "Otto", 2, "Lost Tapes");
        song("The Lost Art", "Otto", 2, "Lost Tapes");
        song("Hello", "Otto", 2, "Lost Tapes");
        song("Zed", "Otto", 2, "Lost Tapes");
        auto playlist = [&](const char* name, bool folder, std::vector<int64_t> items) {
            made->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                     {kKRXDataPropertyIsFolderPlaylist, int64_t(folder)}}),
                              items);
        };
        playlist("Best Of", false, {bear, bell});
        // The folder's name starts with "b" on purpose: it would match the searches below if
        // folders were not left out.
        playlist("Beach Folder", true, {bear});
        auto client = pf::make<CountingClient>("Library", type, made);
        // Room for the four groups' queries at the same time, so a held songs query does not have
        // to keep the other three waiting.
        client->setMaxConcurrentQueryCount(4);
        client->connect();
        return client;
    }
    void listen(const pf::Ref<MusicSearchAgent>& agent) {
        // A lambda cannot capture a member by name, so the shared pointer is copied first. The
        // block then owns a share of the list and does not need the fixture.
        auto postings = this->postings;
        // Only notifications from this agent are taken, so another agent's results cannot end up
        // in the list.
        observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXSearchAgentSearchCompleteNotification, agent.get(), nullptr, [postings](pf::Notification* notification) {
                const pf::Value& info = notification->userInfo();
                Posting posting{info[KRXSearchAgentSearchTermKey].stringValue(), {}, {},
                                info[KRXSearchAgentResultSearchCompleteFlag].boolValue(true)};
                for (const pf::Value& entry : info[KRXSearchAgentSearchResultSetKey].arrayValue()) {
                    auto divider = entry.objectValueAs<GXDividerProvider>();
                    auto* inner = divider ? dynamic_cast<GXMediaObjectProvider*>(divider->provider().get()) : nullptr;
                    // An entry that is not a divider around a media provider is skipped and leaves
                    // no trace in the posting.
                    if (!inner) continue;
                    posting.groups.push_back(inner->name().value_or("?"));
                    posting.objects[inner->name().value_or("?")] = names(inner->mediaObjects());
                }
                postings->push_back(std::move(posting));
            });
    }
    // Searches and waits for the complete answer for the term.
    Posting search(MusicSearchAgent& agent, const std::string& term) {
        // Noted before the search starts, because an answer from the cache is posted while
        // agent.search() is still running. Counting afterwards would miss it and wait in vain.
        size_t before = postings->size();
        agent.search(term);
        EXPECT_TRUE(vtest::runMainLoopUntil([&] {
            for (size_t i = before; i < postings->size(); ++i)
                if ((*postings)[i].term == term && (*postings)[i].complete) return true;
            return false;
        })) << term;
        // Goes backwards to return the latest complete answer. Comparing i with before and reading
        // i - 1 keeps the unsigned index from wrapping when before is 0.
        for (size_t i = postings->size(); i > before; --i)
            if ((*postings)[i - 1].term == term && (*postings)[i - 1].complete) return (*postings)[i - 1];
        // Reached only after the wait has failed and been reported. The empty posting makes the
        // caller's comparisons fail instead of crashing.
        return {};
    }

    musictest::Players players;
    std::shared_ptr<std::vector<Posting>> postings = std::make_shared<std::vector<Posting>>();
    pf::Ref<pf::Object> observer;
};

// The agent's own order of groups, which applies when a screen sets no priorities.
const std::vector<std::string> kAllGroups{"ArtistsProviderName", "AlbumsProviderName", "PlaylistsProviderName",
                                          "SongsProviderName"};

}  // namespace

TEST_F(MusicSearchAgentTest, TheLibraryIsAskedOncePerFirstCharacterAndLongerTermsAreNarrowedInMemory) {
    auto client = library(2);
    auto agent = MusicSearchAgent::searchAgent(client, 2);
    listen(agent);
    EXPECT_EQ(agent->cacheSize(), 255);
    EXPECT_FALSE(agent->showRecentSearches());

    Posting b = search(*agent, "b");
    EXPECT_EQ(client->queries(), 4) << "one query per group";
    EXPECT_EQ(b.groups, kAllGroups);
    EXPECT_EQ(b.objects["SongsProviderName"], (std::vector<std::string>{"Bear Hug", "Bells", "Better Now"}));
    EXPECT_EQ(b.objects["PlaylistsProviderName"], (std::vector<std::string>{"Best Of"}))
        << "a shared library's folders never show";

    Posting be = search(*agent, "be");
    Posting bea = search(*agent, "bea");
    EXPECT_EQ(client->queries(), 4) << "refining asks nothing";
    EXPECT_EQ(be.objects["SongsProviderName"], (std::vector<std::string>{"Bear Hug", "Bells", "Better Now"}));
    // Bea Lane, Beach Days and Bear Hug still match "bea", but Best Of, the only playlist shown
    // for "b", does not, so the playlists group disappears.
    EXPECT_EQ(bea.groups, (std::vector<std::string>{"ArtistsProviderName", "AlbumsProviderName", "SongsProviderName"}))
        << "a group left empty is absent";
    EXPECT_EQ(bea.objects["SongsProviderName"], (std::vector<std::string>{"Bear Hug"}));
    EXPECT_EQ(bea.objects["AlbumsProviderName"], (std::vector<std::string>{"Beach Days"}));

    size_t before = postings->size();
    // Calls the agent directly and does not run the main loop before the check, so the test passes
    // only if the posting happens inside this call.
    agent->search("b");
    ASSERT_EQ(postings->size(), before + 1) << "back to b: answered from the cache at once";
    EXPECT_EQ(postings->back().groups, kAllGroups);
    EXPECT_EQ(client->queries(), 4);

    // The queries ask for "l" alone, as checked at the end, and "lo" is then applied in memory.
    // Hello contains "lo" but no word of it starts that way, so it drops out.
    Posting lo = search(*agent, "lo");
    EXPECT_EQ(client->queries(), 8) << "a new first character: a new pass";
    EXPECT_EQ(lo.objects["SongsProviderName"], (std::vector<std::string>{"Lost Highway", "The Lost Art"}))
        << "a name or a word starting with lo, not Hello";
    EXPECT_EQ(lo.objects["AlbumsProviderName"], (std::vector<std::string>{"Lost Tapes"}));

    // Each group's query asks for names containing the first character, with the prefetch hint.
    for (const auto& query : client->askedQueries()) {
        EXPECT_TRUE(query->objectForKey(kKRXCloudMediaQueryHintPrefetchName).boolValue());
        std::string text = musictest::describe(query);
        EXPECT_TRUE(text.find("Name~'b'") != std::string::npos || text.find("Name~'l'") != std::string::npos) << text;
    }
}

TEST_F(MusicSearchAgentTest, GroupsShowInTheScreensOrderAndTheLastOneMarksTheAnswerComplete) {
    auto client = library(2);
    auto agent = MusicSearchAgent::searchAgent(client, 2);
    // The named group moves to the front, the unknown name is ignored, and the groups not
    // mentioned follow in their usual order.
    agent->setProviderPriorityOrder({"SongsProviderName", "NoSuchProvider"});
    listen(agent);
    // Has to come before the search, so that the first group in order is the last one to answer.
    client->holdSongs();
    agent->search("b");
    EXPECT_EQ(agent->fullProviderPriorityOrder(),
              (std::vector<std::string>{"SongsProviderName", "ArtistsProviderName", "AlbumsProviderName",
                                        "PlaylistsProviderName"}));
    EXPECT_TRUE(agent->dataClientSearchInProgress());
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return agent->inFlightQueryResultsByProviderName().size() == 3; }))
        << "the other three groups finish first";
    EXPECT_EQ(client->heldCount(), 1u);
    EXPECT_TRUE(postings->empty()) << "nothing shows before the songs";
    client->releaseSongs();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !postings->empty(); }));
    // The three finished groups were waiting behind the songs, so the release produces one posting
    // with all four instead of one for each group.
    ASSERT_EQ(postings->size(), 1u);
    EXPECT_EQ(postings->front().groups, (std::vector<std::string>{"SongsProviderName", "ArtistsProviderName",
                                                                 "AlbumsProviderName", "PlaylistsProviderName"}));
    EXPECT_TRUE(postings->front().complete);
    EXPECT_FALSE(agent->dataClientSearchInProgress());

    Posting z = search(*agent, "z");
    EXPECT_EQ(z.groups, (std::vector<std::string>{"SongsProviderName"})) << "only the songs group matched";
}

TEST_F(MusicSearchAgentTest, TheCloudLibraryLeavesOutFoldersInItsQueryAndTheScreenUsesItsHistory) {
    auto client = library(32);
    auto agent = MusicSearchAgent::searchAgent(client, 32);
    listen(agent);
    search(*agent, "b");
    int folders = 0;
    // Adds one for each playlist query that carries the folder condition. A total of 1 means that
    // the condition was sent, and sent once.
    for (const auto& query : client->askedQueries())
        if (query->queryType() == kKRXDataQueryTypePlaylists)
            folders += musictest::describe(query).find("IsFolderPlaylist=0") != std::string::npos;
    EXPECT_EQ(folders, 1);

    // The search screen's agent searches the library it was made for, whatever history is asked.
    auto list = pf::make<MusicController>(client, 32);
    auto screen = pf::dynamicCast<KRXSearchController>(
        list->searchControllerForClient(client, 32, std::string(MusicController::kLanshareTextEntryClient)));
    ASSERT_TRUE(screen);
    auto* screenAgent = dynamic_cast<MusicSearchAgent*>(screen->searchAgent());
    ASSERT_TRUE(screenAgent);
    EXPECT_EQ(screenAgent->dataClient(), client.get());
    EXPECT_EQ(screenAgent->clientType(), 32u);
}

TEST_F(MusicSearchAgentTest, PlayingAResultReplacesThePendingPlay) {
    auto client = library(2);
    auto agent = MusicSearchAgent::searchAgent(client, 2);
    listen(agent);
    Posting b = search(*agent, "b");
    // The songs are fetched straight from the client, which gives plain library items to play
    // without picking them out of a posting.
    pf::Value songs = musictest::run(*client, pf::make<KRXDataQuery>(kKRXDataQueryTypeItems))->results();
    // A song is presented within the call itself, so the count can be checked without running the
    // main loop.
    EXPECT_TRUE(agent->handlePlayForObject(songs[size_t(0)]));
    EXPECT_EQ(players.presentedItems.size(), 1u);
    PlayHandler* first = agent->playHandler();
    EXPECT_TRUE(agent->handlePlayForObject(songs[size_t(1)]));
    EXPECT_NE(agent->playHandler(), first);
    EXPECT_EQ(players.presentedItems.size(), 2u);
    EXPECT_FALSE(agent->handlePlayForObject(pf::Value("not a result")));
}

// Needs neither the fixture nor a client, since the filter is a static function that works on the
// array it is given.
TEST(MusicSearchFilterTest, NamesThatStartOrHaveAWordThatStartsWithTheTermComeInThatOrder) {
    pf::Value::Array objects;
    for (const char* name : {"Hello", "The Lost Art", "lost highway", "Lo", "Slow", "Below Lost"})
        objects.emplace_back(musictest::collection(pf::Value::dictionary({{kKRXDataPropertyName, name}})));
    // A collection without a name must be dropped quietly and not be matched.
    objects.emplace_back(musictest::collection(pf::Value::dictionary()));
    // The upper-case term shows that case is ignored. Names that begin with it come first, in
    // their given order, followed by those with a later word that does. Below Lost qualifies
    // through "Lost", while Hello and Slow have "lo" only inside a word.
    EXPECT_EQ(names(MusicSearchAgent::filterDataForSearchTerm(pf::Value(objects), "LO")),
              (std::vector<std::string>{"lost highway", "Lo", "The Lost Art", "Below Lost"}));
}

TEST_F(MusicSearchAgentTest, TheSearchScreenShowsTheGroupsAndASongRowPlaysIt) {
    auto client = library(2);
    auto list = pf::make<MusicController>(client, 2);
    auto screen = pf::dynamicCast<KRXSearchController>(list->searchControllerForClient(client, 2, std::nullopt));
    ASSERT_TRUE(screen);
    ui().pushController(pf::make<GXController>());
    ui().pushController(screen);
    ui().settle();
    screen->searchWithString("be");
    auto groups = [&] {
        std::vector<std::string> found;
        // Providers that are null or have no identifier are passed over, so other parts of the
        // list do not disturb the count.
        for (const auto& provider : screen->list()->providers())
            if (provider && provider->identifier()) found.push_back(*provider->identifier());
        return found;
    };
    // All four groups have a match for "be": Bea Lane, Beach Days, Best Of and three songs. A term
    // with fewer matching groups would never reach four.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return groups().size() == 4; }));
    EXPECT_EQ(groups(), kAllGroups);
    ui().settle();

    // The songs group's rows are the music factory's: Select on one plays it.
    pf::IRef<GXProvider> songs = screen->list()->providers().back();
    pf::IRef<GXControlFactory> factory = songs->controlFactory();
    ASSERT_TRUE(factory);
    // Three songs match, so the last index is 2, which is Better Now. Choosing the last row also
    // shows that the row's own song is played and not simply the first.
    int32_t last = songs->dataCount() - 1;
    pf::Ref<GXControl> row = factory->controlForData(songs->dataAtIndex(last), nullptr, nullptr);
    ASSERT_TRUE(row && row->selectionHandler());
    EXPECT_TRUE(row->selectionHandler()->handleSelectionForControl(*row));
    ASSERT_EQ(players.presentedItems.size(), 1u);
    EXPECT_EQ(players.presentedItems[0]->valueForProperty(kKRXDataPropertyName).stringValue(), "Better Now");
}
