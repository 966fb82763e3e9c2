/*
 * Checks what happens when music rows are built, selected and played, using an in-memory library
 * instead of a real one. The fixture fills the library, connects a client to it and offers lookups
 * by name. The tests pass the found objects to the control factory, the selection handler or a
 * play handler. Results are read from the recording players, the harness's sound log and the
 * controller stack. Library queries answer later, so a test runs the main loop until the expected
 * state appears before it checks anything that depends on an answer.
 */
#include "music/MusicControlFactory.h"
#include "music/MusicSelectionHandler.h"
#include "music/PlayHandler.h"

#include "media/model/GXStreamingMediaAsset.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicAlbumsController.h"
#include "music/MusicController.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "tests/music/support/MusicLibraryFixture.h"
#include "tests/music/support/MusicPlayers.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using musictest::names;
using musictest::track;

namespace {

// A shared library (type 2) of two artists, one with two albums, and two playlists, one empty.
class MusicPlayHandlingTest : public vtest::UIHarnessTest {
protected:
    // The library is filled completely before the client connects at the end, so every query sees
    // the same contents. The members declared below are already built when this body runs.
    MusicPlayHandlingTest() {
        ui();
        library->addItem(track("Lost Highway", kKRXDataTypeSong, "Ada", 1));
        library->addItem(track("Blue", kKRXDataTypeSong, "Ada", 1));
        // Night shares its artist with the two songs above but gets album ID 11 of its own. That
        // gives Ada a second album, which the artist case with two albums depends on.
        pf::Value other = track("Night", kKRXDataTypeSong, "Ada", 1);
        other.setObjectForKey(pf::Value(int64_t(11)), kKRXDataPropertyAlbumIDForItem);
        library->addItem(other);
        int64_t hello = library->addItem(track("Hello", kKRXDataTypeSong, "Bo", 2));
        pf::Value gone = track("Gone", kKRXDataTypeSong, "Bo", 2);
        // Gone stays in the library and in the Road playlist but is marked as not available, so it
        // can be listed and yet refused when selected.
        gone.setObjectForKey(pf::Value(false), kKRXDataPropertyIsMediaAvailable);
        int64_t goneID = library->addItem(gone);
        library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Road"}}), {hello, goneID});
        library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Nothing"}}), {});
        client->connect();
    }
    // The queueing test stores a playlist in players.list. It is dropped here, while the library
    // and client members still exist, because this body runs before any member is destroyed.
    ~MusicPlayHandlingTest() override { players.list = nullptr; }

    // Runs a query of the given type and returns the first result with that name. Names need not
    // be unique: Ada's two albums are both called "Ada album", so the one listed first wins.
    pf::Ref<KRXDataCollection> first(int32_t type, const std::string& name) {
        auto query = pf::make<KRXDataQuery>(type);
        for (const pf::Value& result : musictest::run(*client, query)->results().arrayValue()) {
            auto found = result.objectValueAs<KRXDataCollection>();
            if (found->valueForProperty(kKRXDataPropertyName).stringValue() == name) return found;
        }
        // ADD_FAILURE records the failure and carries on, which is needed because the fatal ASSERT
        // macros cannot be used in a function that returns a value. The caller then gets null.
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }
    pf::Ref<KRXDataItem> song(const std::string& name) {
        for (const pf::Value& result :
             musictest::run(*client, pf::make<KRXDataQuery>(kKRXDataQueryTypeItems))->results().arrayValue()) {
            auto found = result.objectValueAs<KRXDataItem>();
            if (found->valueForProperty(kKRXDataPropertyName).stringValue() == name) return found;
        }
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }
    // Looks through the whole list of sounds reported by the harness, so it tells whether a sound
    // was played, not when or how often.
    bool heard(int32_t sound) {
        std::vector<int32_t> sounds = ui().soundsPlayed();
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }
    // The song titles of the screen on top of the stack, once it has its data.
    std::vector<std::string> topScreenSongs() {
        std::vector<pf::Ref<GXController>> screens = ui().stack().controllers();
        // An empty stack or a screen of another class yields a marker text instead of a crash, so
        // the caller's comparison fails with a readable message.
        auto screen = screens.empty() ? nullptr : pf::dynamicCast<MusicController>(screens.back());
        if (!screen) return {"(not a music list)"};
        // Waits for a non-empty list as well as a finished query. A screen that is rightly empty
        // would therefore time out here, so use this only where songs or albums are expected.
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !screen->isProcessingQuery() && screen->data().count() > 0; }));
        return names(screen->data());
    }

    musictest::Players players;
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    pf::Ref<KRXLibraryDataClient> client = pf::make<KRXLibraryDataClient>("Den", 2, library);
};

}  // namespace

TEST_F(MusicPlayHandlingTest, TheFactoryMakesEachKindsRowWithItsHeightAndTheSharedHandler) {
    auto factory = pf::make<MusicControlFactory>(client, 2);
    // This collection has a name but nothing that marks it as an album, artist or playlist, so the
    // factory has no row for it.
    auto genre = musictest::collection(pf::Value::dictionary({{kKRXDataPropertyName, "Rock"}}));
    struct Case {
        const char* what;
        pf::Value datum;
        float height;
        std::string text;
    } cases[] = {
        {"song", pf::Value(song("Blue")), 75, "Blue"},
        {"album", pf::Value(first(kKRXDataQueryTypeCollections, "Ada album")), 75, "Ada album"},
        {"playlist", pf::Value(first(kKRXDataQueryTypePlaylists, "Road")), 75, "Road"},
        {"artist", pf::Value(first(kKRXDataQueryTypeArtists, "Bo")), 52, "Bo"},
        {"a collection of no kind", pf::Value(genre), 0, ""},
        {"no object at all", pf::Value("Blue"), 0, ""},
    };
    // Height 0 doubles as the mark for "no row": such a case must measure 0 and make no control,
    // and the loop skips the remaining checks.
    for (const Case& c : cases) {
        EXPECT_EQ(factory->heightForControlForData(c.datum, nullptr), GXScaleHeightToScreen(c.height)) << c.what;
        auto row = pf::dynamicCast<GXMenuItem>(factory->controlForData(c.datum, nullptr, nullptr));
        if (c.height == 0) {
            EXPECT_FALSE(row) << c.what;
            continue;
        }
        ASSERT_TRUE(row) << c.what;
        EXPECT_EQ(row->text(), c.text);
        // Compares addresses, not contents: the row must carry the very object it was made for.
        EXPECT_EQ(row->object().objectValue().get(), c.datum.objectValue().get()) << c.what;
        EXPECT_EQ(row->selectionHandler().get(), static_cast<GXSelectionHandler*>(factory->selectionHandler()))
            << c.what << ": one handler for every row";
    }
    EXPECT_EQ(factory->selectionHandler()->dataClient(), client.get());
    EXPECT_EQ(factory->selectionHandler()->clientType(), 2u);
}

TEST_F(MusicPlayHandlingTest, SelectPlaysOrRefusesASongAndOpensACollectionsSongs) {
    auto handler = pf::make<MusicSelectionHandler>(client, 2);
    // Builds a fresh row around an object, since the handler reads what to play or open from the
    // row it is given.
    auto rowFor = [](pf::Value object) {
        auto row = GXMenuItem::control();
        row->setObject(std::move(object));
        return row;
    };
    EXPECT_FALSE(handler->handleSelectionForControl(*rowFor(pf::Value()))) << "a row without an object";

    // The return value says that the selection was handled, not that anything played. A refused
    // song therefore still gives true, and only the sound and the empty player list show the
    // refusal.
    EXPECT_TRUE(handler->handleSelectionForControl(*rowFor(pf::Value(song("Gone")))));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return heard(18); })) << "media not available: the limit sound";
    EXPECT_TRUE(players.presentedItems.empty());
    EXPECT_TRUE(handler->handleSelectionForControl(*rowFor(pf::Value(song("Blue")))));
    ASSERT_EQ(players.presentedItems.size(), 1u);
    EXPECT_EQ(players.presentedItems[0]->valueForProperty(kKRXDataPropertyName).stringValue(), "Blue");

    // Puts a plain screen at the bottom, so that each case below has something to return to after
    // its own screen is popped.
    ui().pushController(pf::make<GXController>());
    ui().settle();
    struct Case {
        const char* what;
        pf::Ref<KRXDataCollection> collection;
        std::vector<std::string> songs;
    } cases[] = {
        {"an artist of one album", first(kKRXDataQueryTypeArtists, "Bo"), {"Hello", "Gone"}},
        // Its albums list: both of the artist's albums, which the fixture names alike.
        {"an artist of two albums", first(kKRXDataQueryTypeArtists, "Ada"), {"Ada album", "Ada album"}},
        {"an album", first(kKRXDataQueryTypeCollections, "Ada album"), {"Lost Highway", "Blue"}},
        {"a playlist", first(kKRXDataQueryTypePlaylists, "Road"), {"Hello", "Gone"}},
    };
    for (const Case& c : cases) {
        size_t depth = ui().controllerStack().size();
        EXPECT_TRUE(handler->handleSelectionForControl(*rowFor(pf::Value(c.collection)))) << c.what;
        ui().settle();
        // Must be fatal: if nothing was pushed, the pop at the end of the loop would remove the
        // plain screen underneath and upset the following cases.
        ASSERT_EQ(ui().controllerStack().size(), depth + 1) << c.what;
        EXPECT_EQ(topScreenSongs(), c.songs) << c.what;
        const bool albums = bool(pf::dynamicCast<MusicAlbumsController>(ui().stack().controllers().back()));
        // The expected screen class is picked by the case's label, so changing that text in the
        // table means changing it here too.
        EXPECT_EQ(albums, std::string(c.what) == "an artist of two albums") << c.what;
        ui().stack().popController();
        ui().settle();
    }
    EXPECT_TRUE(heard(1)) << "the selection sound before a push";
    size_t depth = ui().controllerStack().size();
    auto genre = musictest::collection(pf::Value::dictionary({{kKRXDataPropertyName, "Rock"}}));
    EXPECT_TRUE(handler->handleSelectionForControl(*rowFor(pf::Value(genre)))) << "handled, though nothing opens";
    ui().settle();
    EXPECT_EQ(ui().controllerStack().size(), depth);
}

TEST_F(MusicPlayHandlingTest, SelectOnASongJoinsUpNextWhileTheLibrarysQueueIsActive) {
    // Blue plays, Hello waits in Up Next: the user is queueing from this library.
    KRXPlayQueueTrackList::MediaList assets{pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(song("Blue"))),
                                            pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(song("Hello")))};
    // Index 0 makes Blue the current item, and the queue length of 1 then covers just the one
    // after it, Hello.
    players.list = HNAVPlaylist::initWithIndexInMediaList(0, assets);
    players.list->setQueueLength(1);
    // Guards the premise of the test: without an active queue, selecting a song would play it at
    // once, as in the test above.
    ASSERT_TRUE(KRXPlayQueue::isQueueingEnabled());
    auto row = GXMenuItem::control();
    row->setObject(pf::Value(song("Night")));
    EXPECT_TRUE(pf::make<MusicSelectionHandler>(client, 2)->handleSelectionForControl(*row));
    EXPECT_TRUE(players.presentedItems.empty()) << "queued, not played";
    std::optional<KRXPlayQueueTrackList::MediaList> queued = KRXPlayQueue::queuedItems();
    ASSERT_TRUE(queued);
    // Hello was waiting and Night joins it, which makes two. Blue is the current item and is not
    // counted.
    ASSERT_EQ(queued->size(), 2u);
    auto* last = dynamic_cast<const GXStreamingMediaAsset*>(queued->back().get());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->mediaItemRef()->valueForProperty(kKRXDataPropertyName).stringValue(), "Night")
        << "at the end of Up Next";
}

TEST_F(MusicPlayHandlingTest, PlayStartsOnceUntilCancelledAndAnEmptyCollectionPlaysNothing) {
    EXPECT_FALSE(PlayHandler::initWithObject(pf::Value()));
    EXPECT_FALSE(PlayHandler::initWithObject(pf::Value("Blue")));

    auto songHandler = PlayHandler::initWithObject(pf::Value(song("Blue")));
    // The second call also returns true, because playback has already started, but it must not
    // present the song again.
    EXPECT_TRUE(songHandler->play());
    EXPECT_TRUE(songHandler->play());
    EXPECT_EQ(players.presentedItems.size(), 1u) << "a song plays once";

    auto album = PlayHandler::initWithObject(pf::Value(first(kKRXDataQueryTypeCollections, "Ada album")));
    EXPECT_TRUE(album->play());
    // Keeps a reference to the first query, so that the comparison after the second play() is made
    // against an object that is still alive.
    pf::Ref<KRXDataQuery> asked(album->query());
    ASSERT_TRUE(asked);
    EXPECT_TRUE(album->play()) << "already started";
    EXPECT_EQ(album->query(), asked.get()) << "no second query";
    // Collections are counted in presented and single songs in presentedItems, so the song played
    // above does not count and the album is the first entry.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return players.presented.size() == 1; }));
    EXPECT_EQ(names(pf::Value([&] {
                  pf::Value::Array items;
                  for (const auto& item : players.played) items.emplace_back(item);
                  return items;
              }())),
              (std::vector<std::string>{"Lost Highway", "Blue"}));
    EXPECT_EQ(players.startIndex, -1) << "no particular first song";

    // Cancelled before the library answered: nothing plays, and Play may start again.
    auto playlist = PlayHandler::initWithObject(pf::Value(first(kKRXDataQueryTypePlaylists, "Road")));
    EXPECT_TRUE(playlist->play());
    // The reference has to be taken before the cancel, since the handler lets go of its query
    // there. It then shows that the dropped query was marked completed rather than left pending.
    pf::Ref<KRXDataQuery> cancelled(playlist->query());
    playlist->cancelPlayIfNotStarted();
    EXPECT_FALSE(playlist->playbackStarted());
    EXPECT_FALSE(playlist->query());
    EXPECT_TRUE(cancelled->isCompleted());
    EXPECT_TRUE(playlist->play());
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return players.presented.size() == 2; }));
    // The album left two songs in played, and the count is still two after the playlist rather
    // than four, so the list holds the latest presentation only.
    EXPECT_EQ(players.played.size(), 2u) << "the playlist's songs, once";

    auto empty = PlayHandler::initWithObject(pf::Value(first(kKRXDataQueryTypePlaylists, "Nothing")));
    EXPECT_TRUE(empty->play());
    // Taken right after play(), before the main loop runs, because the handler clears its query
    // once the answer has been dealt with. That clearing is also the only signal to wait for when
    // nothing gets presented.
    pf::Ref<KRXDataQuery> nothing(empty->query());
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !empty->query(); }));
    EXPECT_EQ(nothing->results().count(), 0u);
    EXPECT_EQ(players.presented.size(), 2u) << "an empty playlist plays nothing";

    // A collection outside any library has no one to ask.
    auto loose = musictest::collection(pf::Value::dictionary(
        {{kKRXDataPropertyCollectionType, kKRXDataPropertyCollectionTypeAlbum}, {kKRXDataPropertyID, 10}}));
    EXPECT_FALSE(PlayHandler::initWithObject(pf::Value(loose))->play());
}
