/*
 * Drives the static functions of KRXPlayQueue against a fake player and compares the resulting
 * track list, written as one letter per song. The fake registers itself as the shared player
 * interface, so the play queue reads and replaces the same list that the tests set up and inspect.
 * Questions to the user go to a presenter that records the prompt and returns a preset answer.
 * Most tests finish within the call, while the last one enqueues collections through a library
 * client and has to run the main loop until the answers arrive.
 */
#include "music/KRXPlayQueue.h"

#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/HNAVPlaylist.h"
#include "music/KRXPlayQueuePlayersInterface.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

// The system player as the play queue sees it: playing a list makes a new track list.
struct Players final : KRXPlayQueuePlayersInterface {
    // The play queue finds its player through this shared pointer, so it is set for the fake's
    // whole life and cleared before the object goes away.
    Players() { setShared(this); }
    ~Players() override { setShared(nullptr); }
    // Gives null while no list exists, which is how the tests present a player with nothing
    // playing. Otherwise the result is built from a reference to the list object and the list's
    // own interface pointer.
    pf::IRef<KRXPlayQueueTrackList> activeTrackList() override {
        return list ? pf::IRef<KRXPlayQueueTrackList>(pf::Ref<pf::Object>(list), list.get()) : nullptr;
    }
    // Replaces the list outright and starts at the first song. No queue length is set here, so the
    // lengths the tests find afterwards come from the play queue.
    void playAssets(const KRXPlayQueueTrackList::MediaList& assets) override {
        ++plays;
        list = HNAVPlaylist::initWithIndexInMediaList(0, assets);
    }
    void refreshLookaheadItem() override {}
    void nextMedia() override {
        if (list) list->changeMedia(0);
    }
    pf::Ref<HNAVPlaylist> list;
    int plays = 0;
};

class KRXPlayQueueTest : public testing::Test {
protected:
    KRXPlayQueueTest() {
        // The shipped English texts.
        const std::string bundle = root.pathFor("bundle");
        // copy_file does not create missing parent directories, so the language folder has to
        // exist first.
        std::filesystem::create_directories(bundle + "/en.lproj");
        std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj/Localizable.strings",
                                   bundle + "/en.lproj/Localizable.strings");
        pf::Bundle::setMainBundlePath(bundle);
        // The string manager is told about the bundle after the table is in place, because the
        // prompt texts checked below are looked up in it.
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
        // Answers at once with whatever the test put into answer: 0 picks the first option, 1 the
        // second, and -1 means the prompt was dismissed.
        KRXPlayQueue::setPresenter([this](const KRXPlayQueue::Prompt& prompt) {
            prompts.push_back(prompt);
            return answer;
        });
    }
    ~KRXPlayQueueTest() override {
        // The presenter is static and its lambda holds this fixture's address, so it has to be
        // removed before the fixture is gone.
        KRXPlayQueue::setPresenter(nullptr);
        pf::Bundle::setMainBundlePath("");
    }

    // Songs of one library, named by one letter each.
    pf::Value songs(const std::string& names, const pf::Ref<KRXDataClient>& library) {
        pf::Value items = pf::Value::array();
        for (char name : names) {
            auto item = pf::make<KRXDataItem>(library);
            // The name is the one property set, and it is what names() later reads back as the
            // asset's title. "abcd" therefore gives four items titled a, b, c and d.
            item->setValueWithoutTransactionForProperty(pf::Value(std::string(1, name)), kKRXDataPropertyName);
            items.append(pf::Value(pf::Ref<pf::Object>(item)));
        }
        return items;
    }
    // Joins the titles in list order. A missing list gives "none" and an empty one an empty
    // string, so the two cannot be confused; an asset without a title shows as "?".
    static std::string names(const std::optional<KRXPlayQueueTrackList::MediaList>& list) {
        if (!list) return "none";
        std::string out;
        for (const auto& asset : *list) out += asset->title().value_or("?");
        return out;
    }

    // Members are built before the constructor body runs, so the temporary folder and the shared
    // player already exist when the bundle is set up.
    vtest::TestRoot root;
    Players players;
    pf::Ref<KRXDataClient> library = pf::make<KRXDataClient>("Music", 32);
    std::vector<KRXPlayQueue::Prompt> prompts;
    int64_t answer = -1;
};

}  // namespace

// Begins with no list at all, where the queries must cope with nothing being there, and then lets
// an enqueue create the list.
TEST_F(KRXPlayQueueTest, WithoutATrackListPlayingAnAlbumQueuesAllButItsFirstSong) {
    EXPECT_EQ(KRXPlayQueue::description(), "KRXPlayQueue:  No active queue");
    uint32_t queued = 7;
    EXPECT_FALSE(KRXPlayQueue::upNext(&queued));
    EXPECT_EQ(queued, 7u) << "left as the caller gave it";
    EXPECT_FALSE(KRXPlayQueue::isQueueingEnabled());
    // With no list there are no songs of another library to clash with, so the client is accepted.
    // A later test shows the refusal.
    EXPECT_TRUE(KRXPlayQueue::isQueueValidForDataClient(library.get()));
    KRXPlayQueue::removeQueuedAssetAtIndex(0);  // nothing to act on

    // The three actions must agree when nothing plays. The list is dropped at the start of each
    // pass, since the pass before left one behind that would count as an active queue.
    for (int32_t action : {KRXPlayQueueActionPlayNow, KRXPlayQueueActionPlayNext, KRXPlayQueueActionAddToQueue}) {
        players.list = nullptr;
        KRXPlayQueue::enqueueItemsActionAskUser(songs("abcd", library), action, true);
        ASSERT_TRUE(players.list) << action;
        EXPECT_EQ(names(players.list->mediaList()), "abcd");
        EXPECT_EQ(players.list->queueLength(), 3u) << "every song after the first is queued, action " << action;
    }
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(KRXPlayQueue::description(), "KRXPlayQueue:  Playlist length = [4] Queue length = [3] Playhead = [0]");
    // The same out parameter that stayed at 7 without a list is now written: a plays, and b, c and
    // d are the 3 queued songs.
    EXPECT_EQ(names(KRXPlayQueue::upNext(&queued)), "bcd");
    EXPECT_EQ(queued, 3u);
}

// A question is due when several songs are added while something is queued. A single song, or an
// empty queue, goes straight in.
TEST_F(KRXPlayQueueTest, AddingSeveralSongsToAQueueAsksFirst) {
    struct Case {
        const char* what;
        uint32_t queued;
        const char* adding;
        int64_t answer;
        const char* list;  // afterwards
        size_t prompts;
    };
    // All cases start from abcd with a playing. Replacing discards the whole list, a included, and
    // leaves xy. Adding puts the new songs right after a, giving axybcd, and dismissing leaves
    // abcd alone.
    const Case cases[] = {
        {"replace", 1, "xy", 0, "xy", 1},
        {"add and play", 1, "xy", 1, "axybcd", 1},
        {"dismissed", 1, "xy", -1, "abcd", 1},
        {"one song never asks", 1, "x", -1, "axbcd", 0},
        {"nothing queued: no question", 0, "xy", -1, "axybcd", 0},
    };
    for (const Case& c : cases) {
        prompts.clear();
        answer = c.answer;
        players.list = HNAVPlaylist::initWithIndexInMediaList(0, KRXPlayQueue::_mediaAssetsFromArray(songs("abcd", library)));
        // The queue length says how many songs after the current one count as Up Next. With 1 that
        // is b; with 0 the list still plays on but nothing in it was queued by the user.
        players.list->setQueueLength(c.queued);
        KRXPlayQueue::enqueueItemsActionAskUser(songs(c.adding, library), KRXPlayQueueActionPlayNext, true);
        EXPECT_EQ(names(players.list->mediaList()), c.list) << c.what;
        EXPECT_EQ(prompts.size(), c.prompts) << c.what;
    }
    // The question's texts, from the English table.
    prompts.clear();
    players.list = HNAVPlaylist::initWithIndexInMediaList(0, KRXPlayQueue::_mediaAssetsFromArray(songs("abcd", library)));
    players.list->setQueueLength(1);
    // One queued song against three new ones takes the singular wording, with the number of new
    // songs filled in.
    KRXPlayQueue::enqueueItemsActionAskUser(songs("xyz", library), KRXPlayQueueActionAddToQueue, true);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].primaryText, "You have a song in Up Next. Replace it with these 3 songs, or add them and play?");
    EXPECT_EQ(prompts[0].options, (std::vector<std::string>{"Replace Up Next", "Add and Play"}));
    // The last case left answer at -1, so the question above was dismissed and the list is still
    // abcd. Raising the length to 2 selects the plural wording, which names both counts.
    players.list->setQueueLength(2);
    KRXPlayQueue::enqueueItemsActionAskUser(songs("xy", library), KRXPlayQueueActionAddToQueue, true);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].primaryText,
              "You have songs in Up Next. Replace the 2 queued songs with these 2 songs, or add them and play?");
}

TEST_F(KRXPlayQueueTest, SongsOfAnotherLibraryReplaceTheListWithoutAsking) {
    players.list = HNAVPlaylist::initWithIndexInMediaList(0, KRXPlayQueue::_mediaAssetsFromArray(songs("abcd", library)));
    players.list->setQueueLength(2);
    auto other = pf::make<KRXDataClient>("Shared", 2);
    // The listed songs belong to library, so a different client does not match the queue.
    EXPECT_FALSE(KRXPlayQueue::isQueueValidForDataClient(other.get()));
    KRXPlayQueue::enqueueItemsActionAskUser(songs("xy", other), KRXPlayQueueActionAddToQueue, false);
    EXPECT_EQ(names(players.list->mediaList()), "xy");
    EXPECT_TRUE(prompts.empty());

    // The other prompts answer as their one option says.
    answer = 0;
    // With a single option, 0 accepts and -1 declines, so the return value follows the answer
    // directly.
    EXPECT_TRUE(KRXPlayQueue::shouldPlaybackSwitchToAnotherSource());
    EXPECT_TRUE(KRXPlayQueue::shouldMerrowPlaybackReplaceQueue());
    answer = -1;
    EXPECT_FALSE(KRXPlayQueue::shouldPlaybackSwitchToAnotherSource());
    EXPECT_FALSE(KRXPlayQueue::shouldMerrowPlaybackReplaceQueue());
    // Two functions were each called once per answer, which makes four prompts. The enqueue above
    // added none.
    ASSERT_EQ(prompts.size(), 4u);
    EXPECT_EQ(prompts[0].options, (std::vector<std::string>{"Replace Songs"}));
}

TEST_F(KRXPlayQueueTest, UpNextPositionsCountFromTheItemAfterTheCurrentOne) {
    // The playhead is on b and the queue length is 2, so c and d are queued while e and f are the
    // rest of the list behind them.
    players.list = HNAVPlaylist::initWithIndexInMediaList(1, KRXPlayQueue::_mediaAssetsFromArray(songs("abcdef", library)));
    players.list->setQueueLength(2);
    EXPECT_EQ(KRXPlayQueue::queueAssetAtIndex(0)->title(), "c");
    // Behind b stand c, d, e and f at positions 0 to 3, so 4 is the first position without a song.
    EXPECT_FALSE(KRXPlayQueue::queueAssetAtIndex(4)) << "past the end";
    KRXPlayQueue::removeQueuedAssetAtIndex(9);  // outside Up Next: nothing
    EXPECT_EQ(names(players.list->mediaList()), "abcdef");
    // Position 0 is c. Removing it also shortens the queue from 2 to 1, which is why d alone is
    // left in queuedItems.
    KRXPlayQueue::removeQueuedAssetAtIndex(0);
    EXPECT_EQ(names(players.list->mediaList()), "abdef");
    EXPECT_EQ(names(KRXPlayQueue::queuedItems()), "d");
    KRXPlayQueue::promoteAssetAtIndex(1);  // the first back-to item joins the end of the queue
    // Behind b the positions were d, e, f, so position 1 was e. It now stands directly after b,
    // ahead of d.
    EXPECT_EQ(names(players.list->mediaList()), "abedf");
    // Behind b are now e, d, f, so position 2 is f. It is brought forward to play rather than the
    // playhead jumping to the end, which is why e still comes next.
    KRXPlayQueue::playExistingQueueAssetAtIndex(2);
    EXPECT_EQ(KRXPlayQueue::nowPlaying()->title(), "f");
    EXPECT_EQ(KRXPlayQueue::playingNext()->title(), "e");
}

namespace {

// The music screens' query vocabulary as far as the play queue uses it: an album's and a
// playlist's items and an artist's songs, by the library's own filters.
struct Vocabulary final : MusicLibraryQueriesInterface {
    // Being registered is tied to being alive: a test has a vocabulary exactly as long as it holds
    // one of these objects.
    Vocabulary() { setShared(this); }
    ~Vocabulary() override { setShared(nullptr); }
    void addPropertiesForSongsQuery(KRXDataQuery* query) override { query->addProperty(kKRXDataPropertyName); }
    // Lets through songs alone and ignores the audiobook flag. This is what keeps the album extra
    // out of the playlist case below.
    pf::Ref<KRXDataQueryFilter> songsAndMusicVideosFilterWithAudiobook(bool) override {
        return KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, pf::Value(kKRXDataTypeSong));
    }
    void addLumoraLPFilterToQuery(KRXDataQuery*) override {}
    // Builds a query for items whose given property equals the collection's own ID. The three
    // queries below differ just in the property they pass.
    pf::Ref<KRXDataQuery> byProperty(const char* property, const KRXDataCollection* collection) {
        auto query = pf::make<KRXDataQuery>(1);
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
            property, 0, collection->valueForProperty(kKRXDataPropertyID)));
        return query;
    }
    pf::Ref<KRXDataQuery> newSongsQueryWithPropertiesForArtist(const KRXDataCollection* artist) override {
        return byProperty(kKRXDataPropertyArtistIDForMedia, artist);
    }
    pf::Ref<KRXDataQuery> newItemsQueryForAlbum(const KRXDataCollection* album) override {
        return byProperty(kKRXDataPropertyAlbumIDForItem, album);
    }
    pf::Ref<KRXDataQuery> newItemsQueryForPlaylist(const KRXDataCollection* playlist) override {
        return byProperty(kKRXDataPropertyPlaylistID, playlist);
    }
};

// Runs the main loop in short slices until the condition holds, for at most 30 seconds. The
// condition is tested once more at the end, so a timeout returns false and fails the test instead
// of hanging it.
bool pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) pf::RunLoop::main()->runOnce(0.002);
    return done();
}

}  // namespace

// The enqueue call returns before the library has answered, so the results here are awaited on the
// main loop.
TEST_F(KRXPlayQueueTest, ACollectionIsEnqueuedWithTheSongsItsLibraryGives) {
    // Album 1 holds a, b, c by artist 7; the playlist holds c, the album extra d and a.
    auto contents = pf::make<KRXDataLibrary>();
    auto song = [&](const char* name, int64_t album, const pf::Ref<KRXDataType>& type, int64_t artist = 7) {
        return contents->addItem(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                       {kKRXDataPropertyCollectionName, "Album"},
                                                       {kKRXDataPropertyAlbumIDForItem, album},
                                                       {kKRXDataPropertyArtistIDForMedia, artist},
                                                       {kKRXDataPropertyMediaType, pf::Value(type)}}));
    };
    const int64_t a = song("a", 1, kKRXDataTypeSong), b = song("b", 1, kKRXDataTypeSong);
    const int64_t c = song("c", 1, kKRXDataTypeSong);
    (void)b;
    // The extra differs in album, artist and media type. The album and artist queries miss it by
    // ID, and in the playlist the song filter has to drop it.
    const int64_t d = song("d", 2, kKRXDataTypeAlbumExtras, 8);
    // The order c, d, a is not the order in which the songs were added, so the playlist case also
    // shows that the playlist's own order is kept.
    const int64_t playlistID = contents->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Mix"}}), {c, d, a});
    auto music = pf::make<KRXLibraryDataClient>("Music", 32, contents);
    music->connect();
    ASSERT_TRUE(pumpUntil([&] { return music->status() == 2; }));
    // A type and an ID are all the collection carries: the type selects the query to build and the
    // ID is the value it filters by.
    auto collection = [&](const char* type, int64_t id) {
        auto made = pf::make<KRXDataCollection>(music);
        made->setValueWithoutTransactionForProperty(pf::Value(type), kKRXDataPropertyCollectionType);
        made->setValueWithoutTransactionForProperty(pf::Value(id), kKRXDataPropertyID);
        return made;
    };

    struct Case {
        const char* what;
        bool vocabulary;
        const char* type;
        int64_t id;
        const char* playingBefore;  // "" when nothing plays
        int32_t action;
        const char* after;  // the track list, "none" when none
        uint32_t queued;
    };
    // With xy playing and y queued, adding abc to the queue gives xyabc and a length of 4. Playing
    // c and a next puts them before y, giving xcay and a length of 3. The last two cases must
    // start nothing.
    const Case cases[] = {
        {"an album while nothing plays", true, kKRXDataPropertyCollectionTypeAlbum, 1, "", KRXPlayQueueActionAddToQueue,
         "abc", 2},
        {"an artist's songs, queued", true, kKRXDataPropertyCollectionTypeArtist, 7, "xy", KRXPlayQueueActionAddToQueue,
         "xyabc", 4},
        {"a playlist's songs, without its extras", true, kKRXDataPropertyCollectionTypePlaylist, playlistID, "xy",
         KRXPlayQueueActionPlayNext, "xcay", 3},
        {"another kind of collection", true, kKRXDataPropertyCollectionTypePhotoAlbum, 1, "", KRXPlayQueueActionPlayNow,
         "none", 0},
        {"no vocabulary installed", false, kKRXDataPropertyCollectionTypeAlbum, 1, "", KRXPlayQueueActionPlayNow, "none",
         0},
    };
    for (const Case& k : cases) {
        // Destroyed at the end of each pass, which unregisters the vocabulary again. The case
        // without one therefore does not inherit it from the case before.
        std::optional<Vocabulary> vocabulary;
        if (k.vocabulary) vocabulary.emplace();
        players.list = nullptr;
        if (*k.playingBefore) {
            // The playing songs come from the same client as the collection, so these cases do not
            // count as a switch of library.
            players.list = HNAVPlaylist::initWithIndexInMediaList(0, KRXPlayQueue::_mediaAssetsFromArray(songs(k.playingBefore, music)));
            players.list->setQueueLength(1);
        }
        // The answer is still -1 here. Had a question been asked, it would have been dismissed and
        // the expected songs would not appear.
        KRXPlayQueue::enqueueItemsInCollectionAction(collection(k.type, k.id), k.action);
        if (std::string(k.after) == "none") {
            // Nothing was asked of the library: the list stays as it was.
            pf::RunLoop::main()->runOnce(0);
            EXPECT_FALSE(players.list) << k.what;
            continue;
        }
        // Waits for the expected list itself, since there is no other sign that the enqueue is
        // done. On a timeout the message shows what the list held instead.
        ASSERT_TRUE(pumpUntil([&] { return players.list && names(players.list->mediaList()) == k.after; }))
            << k.what << ": " << (players.list ? names(players.list->mediaList()) : "none");
        EXPECT_EQ(players.list->queueLength(), k.queued) << k.what;
    }

    // Songs of another library while this one's are queued: the user is asked before the switch.
    Vocabulary vocabulary;
    auto other = pf::make<KRXDataClient>("Shared", 2);
    // Dismissing keeps xy, and accepting replaces it with the album's abc.
    for (int64_t choice : {-1, 0}) {
        answer = choice;
        prompts.clear();
        players.list = HNAVPlaylist::initWithIndexInMediaList(0, KRXPlayQueue::_mediaAssetsFromArray(songs("xy", other)));
        players.list->setQueueLength(1);
        KRXPlayQueue::enqueueItemsInCollectionAction(collection(kKRXDataPropertyCollectionTypeAlbum, 1),
                                                     KRXPlayQueueActionAddToQueue);
        ASSERT_TRUE(pumpUntil([&] { return !prompts.empty(); }));
        // A dismissed prompt changes nothing that could be waited for, so the loop gets a few more
        // turns in which a wrong change would show.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(prompts[0].primaryText.empty(), false);
        EXPECT_EQ(names(players.list->mediaList()), choice == 0 ? "abc" : "xy") << "answer " << choice;
    }
}
