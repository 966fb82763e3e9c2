#include "media/player/HNAVPlaylist.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "music/KRXPlayQueue.h"
#include "music/KRXPlayQueuePlayersInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using List = HNAVPlaylist::MediaList;

// Songs play; anything of the movie type is not valid for this player.
struct Library {
    FakePlayerManager manager;
    // The manager accepts songs only, which is what makes a movie-typed asset unplayable. Tests
    // hold an instance even though the factories below are static, because the accepted types live
    // in its manager.
    Library() { manager.player->types = {GXMediaType::song()}; }

    static pf::Ref<TestAsset> song(const std::string& id, bool valid = true) {
        auto asset = pf::make<TestAsset>();
        asset->identifier = id;
        asset->type = valid ? GXMediaType::song() : GXMediaType::movie();
        return asset;
    }
    // Each letter of the first string becomes one asset, and letters also found in the second
    // become unplayable: "abcd" with "bc" gives four items of which only a and d may play.
    static List songs(const std::string& ids, const std::string& invalid = "") {
        List list;
        for (char id : ids) list.push_back(song(std::string(1, id), invalid.find(id) == std::string::npos));
        return list;
    }
};

// A missing asset reads "-" and an asset without an identifier "?", so the two cases stay distinct
// in a failed comparison.
std::string idOf(const HNAVPlaylist::Asset& asset) { return asset ? asset->assetID().value_or("?") : "-"; }
std::string ids(const List& list) {
    std::string out;
    for (const auto& a : list) out += idOf(a);
    return out;
}

// A scripted random source: a fixed sequence of draws, each taken modulo its bound.
struct ScriptedRandom {
    std::vector<uint64_t> draws;
    size_t next = 0;
    int used = 0;
    // The returned function points back at this object, which therefore has to outlive every
    // shuffle of the list using it; the tests declare it before the list.
    HNAVPlaylist::RandomSource source() {
        return [this](uint64_t bound) {
            ++used;
            // The script repeats when it runs out and needs at least one draw. A draw of 5 with
            // bound 3 yields 2.
            return draws[next++ % draws.size()] % bound;
        };
    }
};

}  // namespace

TEST(HNAVPlaylist, PositionsOfMovesUnderEachRepeatMode) {
    Library library;
    // An empty media list gives no playlist at all, rather than one without a current item.
    EXPECT_FALSE(HNAVPlaylist::initWithIndexInMediaList(0, {}));

    // Repeat 0 is off, 1 is all and 2 is one; direction 0 goes forward and 1 goes back. The
    // expected position may be -1 or the item count, both of which mean that the move leaves the
    // list.
    struct Case {
        const char* items;
        const char* invalid;
        int64_t start;
        int32_t repeat;
        bool dynamic;
        int direction;
        int64_t expected;
        bool moreItems;
    };
    // For "abc" with a and c unplayable, going forward from 1 under repeat all passes over 2,
    // wraps, passes over 0 and comes back to 1. In the dynamic case at the last item the wrapped
    // position is still 0, yet no more items are reported.
    const Case cases[] = {
        {"abc", "", 1, 2, false, 0, 1, true},    // repeat one: the current item again
        {"abc", "", 1, 2, false, 1, 1, true},
        {"abc", "", 2, 0, false, 0, 3, false},   // past the last: count, no current item
        {"abc", "", 0, 0, false, 1, -1, false},  // before the first
        {"abcd", "bc", 0, 0, false, 0, 3, true}, // invalid items are passed over
        {"abcd", "bc", 3, 0, false, 1, 0, true},
        {"abc", "", 2, 1, false, 0, 0, true},    // repeat all wraps both ways
        {"abc", "", 0, 1, false, 1, 2, true},
        {"abc", "ac", 1, 1, false, 0, 1, true},  // only the current item may play
        {"abc", "", 2, 1, true, 0, 0, false},    // a dynamic list answers by position only
        {"abc", "", 1, 1, true, 0, 2, true},
    };
    for (const auto& c : cases) {
        auto list = HNAVPlaylist::initWithIndexInMediaList(c.start, Library::songs(c.items, c.invalid));
        list->setRepeatMode(c.repeat);
        list->setIsPlaylistDynamic(c.dynamic);
        SCOPED_TRACE(testing::Message() << c.items << " at " << c.start << " repeat " << c.repeat << " dir " << c.direction);
        EXPECT_EQ(list->moreItemsAvailable(c.direction), c.moreItems);
        // Asking for the next position must not move the list: the change of media further down
        // starts from the same place and has to land on this very index.
        EXPECT_EQ(list->_nextSequentialIndexInDirection(c.direction), c.expected);
        if (c.repeat == 2) {
            EXPECT_EQ(list->nextMedia().get(), list->currentMedia().get());
        }
        if (c.repeat != 1) {
            list->changeMedia(c.direction);
            EXPECT_EQ(list->mediaIndex(), c.expected);
            // Positions -1 and count are legal resting places after a move, but there is no
            // current item at either of them.
            bool inRange = c.expected >= 0 && c.expected < list->count();
            EXPECT_EQ(bool(list->currentMedia()), inRange);
        }
    }
}

TEST(HNAVPlaylist, RepeatAllWithShuffleReshufflesEachRoundAndKeepsTwoRounds) {
    Library library;
    ScriptedRandom random{{5, 2, 7, 1, 4, 9, 3, 8}};
    auto list = HNAVPlaylist::initWithIndexInMediaList(0, Library::songs("abc"));
    list->setRandomSource(random.source());
    list->setRepeatMode(1);
    list->setShuffleEnabled(true);
    ASSERT_EQ(list->mediaIndex(), 0);
    std::string first = idOf(list->currentMedia());
    EXPECT_EQ(first, "a");  // kept first

    for (int move = 1; move <= 7; ++move) {
        // Comparing the draw count before and after the move reveals whether this move caused a
        // reshuffle.
        int drawsBefore = random.used;
        list->changeMedia(0);
        int64_t position = list->mediaIndex();
        SCOPED_TRACE(testing::Message() << "move " << move << " order " << ids(list->mediaList()));
        // Six entries are two rounds of three songs, so when another round is added an old one has
        // to go.
        EXPECT_LE(list->count(), 6);
        // Each round of three is the three songs in some order.
        for (int64_t round = 0; round + 3 <= list->count(); round += 3) {
            std::string r = ids(List(list->mediaList().begin() + round, list->mediaList().begin() + round + 3));
            std::sort(r.begin(), r.end());
            EXPECT_EQ(r, "abc");
        }
        // The next round is drawn on arrival at the last song of the current one, so that the
        // following item is known early. Starting from 0, that happens on moves 2 and 5.
        bool onRoundsLast = position % 3 == 2;
        EXPECT_EQ(random.used > drawsBefore, onRoundsLast);
        ASSERT_TRUE(list->nextMedia());
        if (onRoundsLast) {
            // Reading the entry after the position requires the new round to be in the list
            // already. With at most six entries, a round's last song that has a successor can only
            // sit at position 2.
            EXPECT_EQ(list->nextMedia().get(), list->mediaList()[size_t(position + 1)].get());
        }
    }
}

TEST(HNAVPlaylist, ShuffleKeepsOrDropsTheCurrentItem) {
    Library library;
    // Keeping the current item first, also when the reordering already put it there.
    for (uint64_t draw : {0u, 1u, 2u}) {
        // Every draw returns the same value, and 0, 1 and 2 are all the results a bound of three
        // allows.
        ScriptedRandom random{{draw}};
        auto list = HNAVPlaylist::initWithIndexInMediaList(1, Library::songs("abc"));
        list->setRandomSource(random.source());
        // The current song b starts at index 1 and has to end up first whatever was drawn, with no
        // song lost or doubled.
        list->setShuffleEnabledPreservingNowPlaying(true, true);
        EXPECT_EQ(list->mediaIndex(), 0);
        EXPECT_EQ(idOf(list->currentMedia()), "b");
        EXPECT_EQ(list->count(), 3);
    }
    // Appended items belong to the source tracks too, so shuffle off keeps them.
    auto list = HNAVPlaylist::initWithIndexInMediaList(0, Library::songs("abc"));
    list->setShuffleEnabled(true);
    auto x = Library::song("x");
    // Added while shuffle is on. The loop below then walks forward until x is current, so that
    // turning shuffle off has to find its place in the source order again, index 3 of "abcx".
    list->appendMediaList({x});
    while (list->currentMedia().get() != x.get()) list->changeMedia(0);
    list->setShuffleEnabled(false);
    EXPECT_EQ(ids(list->mediaList()), "abcx");
    EXPECT_EQ(list->currentMedia().get(), x.get());
    // Without a current item, shuffle off leaves none.
    list->setShuffleEnabled(true);
    // Shuffling put the current song first, so four moves through four items go 1, 2, 3 and 4, the
    // last of which is past the end. Turning shuffle off keeps that position.
    list->changeMedia(0);
    list->changeMedia(0);
    list->changeMedia(0);
    list->changeMedia(0);
    ASSERT_FALSE(list->currentMedia());
    list->setShuffleEnabled(false);
    EXPECT_FALSE(list->currentMedia());
    EXPECT_EQ(list->mediaIndex(), 4);
}

TEST(HNAVPlaylist, EditsKeepTheCurrentItemWhereItBelongs) {
    Library library;
    auto list = HNAVPlaylist::initWithIndexInMediaList(1, Library::songs("abc"));
    auto x = Library::song("x");
    // Inserting at the current index puts the new item ahead of the current one, so b moves from 1
    // to 2 and stays current.
    list->insertMediaAtIndex(x, 1);
    EXPECT_EQ(ids(list->mediaList()), "axbc");
    EXPECT_EQ(list->mediaIndex(), 2);
    EXPECT_EQ(idOf(list->currentMedia()), "b");
    // Index 3 lies behind the current item, so this time the position does not change.
    list->insertMediaAtIndex(Library::song("y"), 3);
    EXPECT_EQ(idOf(list->currentMedia()), "b");
    list->insertMediaAtIndex(Library::song("z"), 9);  // past the end: nothing
    EXPECT_EQ(list->count(), 5);

    // The index stays at 2 while b disappears, which is why y, the item that followed it, moves
    // into the current place.
    list->removeMedia(list->currentMedia());  // the following item becomes current
    EXPECT_EQ(idOf(list->currentMedia()), "y");
    list->removeMedia(x);  // before the current one: the position follows
    EXPECT_EQ(idOf(list->currentMedia()), "y");
    EXPECT_EQ(ids(list->mediaList()), "ayc");
    // This song was never in the list, so removing it changes nothing.
    list->removeMedia(Library::song("q"));
    EXPECT_EQ(list->count(), 3);

    // Drops what lies before the current item: a goes, y stays current and its index falls from 1
    // to 0.
    list->purgeTrackList();
    EXPECT_EQ(ids(list->mediaList()), "yc");
    EXPECT_EQ(list->mediaIndex(), 0);

    auto window = HNAVPlaylist::initWithIndexInMediaList(1, Library::songs("abc"));
    // The window keeps its length of three: adding d pushes out a, and the current b slides from 1
    // to 0.
    window->appendMediaToSlidingWindow(Library::song("d"));
    EXPECT_EQ(ids(window->mediaList()), "bcd");
    EXPECT_EQ(idOf(window->currentMedia()), "b");
}

TEST(HNAVPlaylist, AsynchronousMovesWaitForAppendedItemsAndOnlyTheLastRequestActs) {
    Library library;
    // The list starts on its last item, so a forward move has nowhere to go until something is
    // appended.
    auto list = HNAVPlaylist::initWithIndexInMediaList(1, Library::songs("ab"));
    list->setIsPlaylistDynamic(true);
    std::vector<std::string> completed;
    list->changeMediaWithCompletionHandler(0, [&](HNAVPlaylist::Asset a) { completed.push_back("first " + idOf(a)); });
    // A second request replaces the waiting one. The first handler is dropped without being
    // called, as the single entry checked after the append shows.
    list->changeMediaWithCompletionHandler(0, [&](HNAVPlaylist::Asset a) { completed.push_back("second " + idOf(a)); });
    EXPECT_TRUE(completed.empty());
    // The token exists only while a move is waiting, and it is gone once the append has completed
    // it.
    EXPECT_TRUE(list->changeMediaToken());
    list->appendMediaList(Library::songs("c"));
    EXPECT_EQ(completed, std::vector<std::string>{"second c"});
    EXPECT_FALSE(list->changeMediaToken());

    // With items to move to, the move happens before the call returns.
    list->changeMediaWithCompletionHandler(1, [&](HNAVPlaylist::Asset a) { completed.push_back("back " + idOf(a)); });
    EXPECT_EQ(completed.back(), "back b");
}

TEST(HNAVPlaylist, QueueModeStepsOnePositionAndShortensTheQueue) {
    Library library;
    auto list = HNAVPlaylist::initWithIndexInMediaList(0, Library::songs("abcd", "b"));
    // Setting a queue length switches the list to queue mode, where a step goes to the
    // neighbouring position and takes one off the length, or gives it back when stepping
    // backwards.
    list->setQueueLength(2);
    EXPECT_FALSE(list->supportsShufflePlayback());
    list->changeMedia(0);
    EXPECT_EQ(idOf(list->currentMedia()), "b");  // even an item that may not play
    EXPECT_EQ(list->queueLength(), 1u);
    // In queue mode appending, inserting and shuffling leave the list as it is; the three calls
    // are checked together by the unchanged "abcd".
    list->appendMediaList(Library::songs("x"));
    list->insertMediaAtIndex(Library::song("y"), 0);
    list->setShuffleEnabled(true);
    EXPECT_EQ(ids(list->mediaList()), "abcd");
    list->changeMedia(1);
    EXPECT_EQ(list->queueLength(), 2u);
    EXPECT_EQ(list->mediaIndex(), 0);
}

TEST(HNAVPlaylist, EqualityNeedsShuffleFlagPositionCountAndEveryIdentifierInOrder) {
    Library library;
    auto make = [](int64_t index, const char* items) { return HNAVPlaylist::initWithIndexInMediaList(index, Library::songs(items)); };
    auto base = make(1, "abc");
    EXPECT_TRUE(base->isEqual(*make(1, "abc")));
    EXPECT_FALSE(base->isEqual(*make(0, "abc")));
    EXPECT_FALSE(base->isEqual(*make(1, "abcd")));
    EXPECT_FALSE(base->isEqual(*make(1, "abd")));
    EXPECT_FALSE(base->isEqual(*make(1, "cba")));
    auto shuffled = make(1, "abc");
    // Drawing the highest permitted value each time leaves the order at "abc". One step forward
    // then makes the position equal as well, so the shuffle flag is the only difference left; the
    // two assertions below guard that setup.
    shuffled->setRandomSource([](uint64_t bound) { return bound - 1; });
    shuffled->setShuffleEnabledPreservingNowPlaying(true, false);
    shuffled->changeMedia(0);
    ASSERT_EQ(ids(shuffled->mediaList()), "abc");
    ASSERT_EQ(shuffled->mediaIndex(), 1);
    EXPECT_FALSE(base->isEqual(*shuffled));
    // Comparing with an object that is not a playlist gives false.
    EXPECT_FALSE(base->isEqual(*Library::song("a")));
}

// The user's queue.

namespace {

// The players as the play queue sees them: the list under test is the active one; look-ahead
// refreshes are counted and a skip moves the list forward, as the player's item change does.
struct QueuePlayers final : KRXPlayQueuePlayersInterface {
    // Registers itself as the shared players object for as long as it lives, so only one should
    // exist at a time.
    QueuePlayers() { setShared(this); }
    ~QueuePlayers() override { setShared(nullptr); }
    pf::IRef<KRXPlayQueueTrackList> activeTrackList() override {
        // Passes an owning reference together with the interface pointer to the same list, and
        // null while there is no list.
        return list ? pf::IRef<KRXPlayQueueTrackList>(pf::Ref<pf::Object>(list), list.get()) : nullptr;
    }
    void playAssets(const KRXPlayQueueTrackList::MediaList& assets) override {
        list = HNAVPlaylist::initWithIndexInMediaList(0, assets);
    }
    void refreshLookaheadItem() override { ++refreshes; }
    void nextMedia() override {
        if (list) list->changeMedia(0);
    }
    pf::Ref<HNAVPlaylist> list;
    int refreshes = 0;
};

// Counts the change notifications of one list once the main loop has posted them.
struct Changes {
    explicit Changes(HNAVPlaylist* list)
        : token(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
              GXMPCurrentPlaylistChanged, list, nullptr, [this](pf::Notification*) { ++count; })) {}
    // The observer block points at this object, so it has to be removed before the object goes
    // away.
    ~Changes() { pf::NotificationCenter::defaultCenter()->removeObserver(token.get()); }
    int posted() {
        // Notifications arrive through the main loop, so it is turned a few times before counting.
        // The counter is then reset, and a later call reports only what is new.
        for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
        return std::exchange(count, 0);
    }
    pf::Ref<pf::Object> token;
    int count = 0;
};

}  // namespace

TEST(HNAVPlaylistQueue, EditsMoveItemsAndTheQueueLength) {
    Library library;
    using Edit = std::function<void(HNAVPlaylist&)>;
    // The queued items directly follow the current one. With current 2 and two queued, "abcdefgh"
    // splits into history ab, current c, queue de and the back-to items fgh.
    struct Case {
        const char* what;
        int64_t current;
        uint32_t queued;
        Edit edit;
        std::string after;
        uint32_t queuedAfter;
        int refreshes, posts;
    };
    // Captures by value because the returned edit runs later, from the table, when the arguments
    // are gone.
    auto add = [](const std::string& ids, int32_t action) {
        return [ids, action](HNAVPlaylist& l) { l.enqueueItemsAction(Library::songs(ids), action); };
    };
    // Promote, demote and remove take positions in the whole list, while a move counts from the
    // current item. Moving 1 to 4 with c at 2 takes d from position 3 and puts it at 6, giving
    // "abcefgdh" and a queue of one. Demoting the last queued item changes no order and only
    // shortens the queue. Refreshes and posts are separate: adding two items to an empty queue
    // posts without a refresh.
    const Case cases[] = {
        {"add to an empty queue", 2, 0, add("xy", KRXPlayQueueActionAddToQueue), "abcxydefgh", 2, 0, 1},
        {"add one to an empty queue", 2, 0, add("x", KRXPlayQueueActionAddToQueue), "abcxdefgh", 1, 1, 1},
        {"add after the queued items", 2, 2, add("x", KRXPlayQueueActionAddToQueue), "abcdexfgh", 3, 0, 1},
        {"play next goes first", 2, 2, add("x", KRXPlayQueueActionPlayNext), "abcxdefgh", 3, 1, 1},
        {"add while the last item plays", 7, 0, add("xy", KRXPlayQueueActionAddToQueue), "abcdefghxy", 2, 0, 1},
        {"nothing to add", 2, 1, add("", KRXPlayQueueActionPlayNext), "abcdefgh", 1, 0, 0},
        {"promote right after the current item", 2, 2, [](HNAVPlaylist& l) { l.promoteAssetAtIndex(3); }, "abcdefgh", 2,
         0, 0},
        {"promote the first back-to item", 2, 2, [](HNAVPlaylist& l) { l.promoteAssetAtIndex(5); }, "abcdfegh", 2, 0, 1},
        {"promote to right after the current item", 2, 2, [](HNAVPlaylist& l) { l.promoteAssetAtIndex(4); },
         "abcedfgh", 2, 1, 1},
        {"demote the last queued item", 2, 2, [](HNAVPlaylist& l) { l.demoteAssetAtIndex(4); }, "abcdefgh", 1, 0, 0},
        {"demote the first back-to item", 2, 2, [](HNAVPlaylist& l) { l.demoteAssetAtIndex(5); }, "abcdegfh", 2, 0, 1},
        {"demote the last item", 2, 2, [](HNAVPlaylist& l) { l.demoteAssetAtIndex(7); }, "abcdefgh", 2, 0, 0},
        {"move a queued item below the queue", 2, 2, [](HNAVPlaylist& l) { l.moveObjectAtIndexToIndex(1, 4); },
         "abcefgdh", 1, 1, 1},
        {"move an item into the queue", 2, 2, [](HNAVPlaylist& l) { l.moveObjectAtIndexToIndex(4, 1); }, "abcgdefh", 3,
         1, 1},
        {"move to where it is", 2, 2, [](HNAVPlaylist& l) { l.moveObjectAtIndexToIndex(3, 3); }, "abcdefgh", 2, 0, 0},
        {"move beyond the end", 2, 2, [](HNAVPlaylist& l) { l.moveObjectAtIndexToIndex(1, 6); }, "abcdefgh", 2, 0, 0},
        {"remove a queued item", 2, 2, [](HNAVPlaylist& l) { l.removeAssetAtIndex(3); }, "abcefgh", 1, 1, 1},
        {"remove a back-to item", 2, 2, [](HNAVPlaylist& l) { l.removeAssetAtIndex(6); }, "abcdefh", 2, 0, 1},
        {"remove beyond the end", 2, 2, [](HNAVPlaylist& l) { l.removeAssetAtIndex(8); }, "abcdefgh", 2, 0, 0},
        {"purge", 2, 2, [](HNAVPlaylist& l) { l.purge(); }, "abcfgh", 0, 1, 1},
        {"purge without a queue", 2, 0, [](HNAVPlaylist& l) { l.purge(); }, "abcdefgh", 0, 0, 0},
        {"clear the back-to items", 2, 2, [](HNAVPlaylist& l) { l.clearBackToItems(); }, "abcde", 2, 1, 1},
        {"clear the history", 2, 2, [](HNAVPlaylist& l) { l.clearHistory(); }, "cdefgh", 2, 0, 0},
        {"clear the history without a queue", 2, 0, [](HNAVPlaylist& l) { l.clearHistory(); }, "abcdefgh", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets new players, so the refresh count starts at zero.
        QueuePlayers players;
        players.list = HNAVPlaylist::initWithIndexInMediaList(c.current, Library::songs("abcdefgh"));
        players.list->setQueueLength(c.queued);
        Changes changes(players.list.get());
        c.edit(*players.list);
        EXPECT_EQ(ids(players.list->mediaList()), c.after) << c.what;
        EXPECT_EQ(players.list->queueLength(), c.queuedAfter) << c.what;
        EXPECT_EQ(players.refreshes, c.refreshes) << c.what;
        EXPECT_EQ(changes.posted(), c.posts) << c.what;
    }
}

TEST(HNAVPlaylistQueue, UpNextHistoryAndPlayNow) {
    Library library;
    QueuePlayers players;
    players.list = HNAVPlaylist::initWithIndexInMediaList(7, Library::songs("abcdefgh"));
    players.list->setQueueLength(0);
    // Starts from a value that cannot be the answer, which proves that the call writes the count
    // even when nothing is up next.
    uint32_t queued = 99;
    EXPECT_TRUE(players.list->upNext(&queued).empty()) << "the last item plays";
    EXPECT_EQ(queued, 0u);

    KRXPlayQueue::setUpNextLength(3);
    players.list = HNAVPlaylist::initWithIndexInMediaList(1, Library::songs("abcdefgh"));
    players.list->setQueueLength(2);
    // Six songs follow b, but the limit of 3 cuts the result to c, d and e. The separate count
    // tells that the first two of them are queued.
    EXPECT_EQ(ids(players.list->upNext(&queued)), "cde");
    EXPECT_EQ(queued, 2u);
    EXPECT_EQ(ids(*players.list->queuedItems()), "cd");
    EXPECT_EQ(ids(*players.list->previouslyPlayedItems()), "a") << "one played item is history too";
    // The index refers to the whole list, and positions before the current item give nothing: 0 is
    // a, which has been played, 7 is the last song, and 8 is past the end.
    EXPECT_EQ(idOf(players.list->queueAssetAtIndex(0)), "-");
    EXPECT_EQ(idOf(players.list->queueAssetAtIndex(7)), "h");
    EXPECT_EQ(idOf(players.list->queueAssetAtIndex(8)), "-");
    // The limit is static and outlasts this test, so it must not stay at 3.
    KRXPlayQueue::setUpNextLength(20);

    // Play now: one more queued, then the skip to it brings the queue back and the former
    // current item joins the history.
    players.list->enqueueItemsAction(Library::songs("x"), KRXPlayQueueActionPlayNow);
    // The insertion made the queue three long, and the skip to x took it back to two.
    EXPECT_EQ(ids(players.list->mediaList()), "abxcdefgh");
    EXPECT_EQ(idOf(players.list->currentMedia()), "x");
    EXPECT_EQ(players.list->queueLength(), 2u);
    EXPECT_EQ(ids(*players.list->previouslyPlayedItems()), "ab");

    // Playing an existing item takes it out of its place and plays it now.
    players.list->playExistingAssetAtIndex(5);
    // Position 5 held e, a back-to item. It is taken out and put right behind x, and the skip
    // makes it current.
    EXPECT_EQ(ids(players.list->mediaList()), "abxecdfgh");
    EXPECT_EQ(idOf(players.list->currentMedia()), "e");
    players.list->setQueueLength(0);
    // Without a queue both calls return null rather than an empty list.
    EXPECT_FALSE(players.list->queuedItems());
    EXPECT_FALSE(players.list->previouslyPlayedItems());
}

TEST(HNAVPlaylistQueue, TheHistoryIsBoundedOnlyWhileAQueueIsInEffect) {
    Library library;
    QueuePlayers players;
    KRXPlayQueue::setHistoryLength(3);
    players.list = HNAVPlaylist::initWithIndexInMediaList(0, Library::songs("abcdefghij"));
    players.list->setQueueLength(7);
    for (int i = 0; i < 5; ++i) players.list->changeMedia(0);
    // Five moves would leave abcde behind the current item; the limit of 3 keeps the latest three.
    // The same moves use up five of the seven queued places.
    EXPECT_EQ(ids(*players.list->previouslyPlayedItems()), "cde");
    EXPECT_EQ(idOf(players.list->currentMedia()), "f");
    EXPECT_EQ(players.list->queueLength(), 2u);

    // Without a queue the items before the current one are the source list to come back to.
    players.list = HNAVPlaylist::initWithIndexInMediaList(0, Library::songs("abcdefghij"));
    for (int i = 0; i < 5; ++i) players.list->changeMedia(0);
    EXPECT_EQ(players.list->mediaIndex(), 5);
    EXPECT_EQ(players.list->count(), 10);
    // Even an explicit prune leaves the five earlier items alone here, although the limit is still
    // 3.
    players.list->pruneHistory();
    EXPECT_EQ(players.list->count(), 10);

    // Setting the length trims at once.
    players.list->setQueueLength(1);
    // The setter is static and is given no list; the one that gets trimmed is the list the shared
    // players object reports as active.
    KRXPlayQueue::setHistoryLength(2);
    EXPECT_EQ(ids(*players.list->previouslyPlayedItems()), "de");
    // Raised again because the limit is static and would otherwise stay at 2 for whatever runs
    // next.
    KRXPlayQueue::setHistoryLength(300);
}
