// The look-ahead machine: the next song is prepared and queued behind the current one, a late
// media address is waited for, and work that fails, is still loading or was cancelled leaves
// the queue alone.
#include "media/player/HNAVPlayer.h"

#include "media/engine/KRXPlayerMediaTime.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMerchantInterface.h"
#include "media/model/GXMediaType.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/media/doubles/KeyLoadingAsset.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The busy states are written out as text because lookaheadState() hands back the machine's state
// as a string. The idle state comes from the player's own constant, kHNAVPlayerLookaheadIdleState.
constexpr const char* kLoading = "Loading PFAsset keys state";
constexpr const char* kWaiting = "Waiting for media resolution state";

// A song whose address is known only once the test lets its resolution finish.
class ResolvingSong final : public GXBaseMediaAsset, public GXMediaAssetDerivesMediaURL {
public:
    explicit ResolvingSong(std::string u) : GXBaseMediaAsset(nullptr), url(std::move(u)) {}
    std::optional<std::string> assetID() const override { return url; }
    std::optional<std::string> mediaURL() const override { return url; }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::song(); }
    // Keeps the completion instead of calling it, so the machine stays in its waiting state until
    // a test calls `pending` itself. A second resolution of the same song would replace the
    // completion kept from the first.
    void resolveMediaURL(Completion completion) override { pending = std::move(completion); }

    std::string url;
    // Empty until the player asks for the address, so testing it tells whether the resolution has
    // begun.
    Completion pending;
};

// The private destructor keeps a merchant off the stack: it is made with pf::make and lives as
// long as the references to it.
class NamedMerchant final : public pf::Object, public GXMerchantInterface {
public:
    explicit NamedMerchant(std::optional<std::string> n) : name(std::move(n)) {}
    std::optional<std::string> identifier() const override { return name; }
    GXAccountType* accountType() const override { return nullptr; }
    std::optional<std::string> name;

private:
    ~NamedMerchant() override = default;
};

// A song with a fixed identity and address whose merchant may be null. Its test puts it in the
// track list but does not cue it.
class MerchantSong final : public GXBaseMediaAsset {
public:
    explicit MerchantSong(pf::IRef<GXMerchantInterface> m) : GXBaseMediaAsset(nullptr), channel(std::move(m)) {}
    std::optional<std::string> assetID() const override { return std::string("s"); }
    std::optional<std::string> mediaURL() const override { return std::string("http://127.0.0.1:9/s.m4a"); }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::song(); }
    pf::IRef<GXMerchantInterface> merchant() const override { return channel; }
    pf::IRef<GXMerchantInterface> channel;
};

class HNAVPlayerLookaheadTest : public testing::Test {
protected:
    // A machine without a state reads as empty text, which matches none of the state names, so a
    // comparison fails instead of reading an absent value.
    std::string lookaheadState() const { return player->lookaheadStateMachine()->currentState().value_or(""); }
    void post(const char* event) { player->lookaheadStateMachine()->postEvent(event); }
    // A list of `media` at its first entry, with the first one's item alone in the queue.
    void hold(std::vector<pf::IRef<GXMediaAsset>> media) {
        // Sets the list and the queue directly, without cueing, so the playback machine plays no
        // part. The queued item is over a test asset unrelated to `media[0]`, and it is kept in
        // `current` so that a test can tell by identity whether the queue still begins with it.
        // Each call makes a new queue player, so the cases of a loop start from one item again.
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, media));
        current = PFPlayerItem::playerItemWithAsset(pf::make<KeyLoadingAsset>());
        player->_playerRef = PFQueuePlayer::queuePlayerWithItems({current});
    }
    // Nothing answers on the discard port, so a load there fails soon.
    static std::string unreachable(const char* name) { return std::string("http://127.0.0.1:9/") + name; }
    // Empty text stands both for no item in preparation and for an item whose asset is not a
    // PFURLAsset, so a comparison with a real address fails in either case.
    std::string loadingURL() const {
        if (!player->_lookaheadPlayerItemBeingLoaded) return "";
        auto* asset = dynamic_cast<PFURLAsset*>(player->_lookaheadPlayerItemBeingLoaded->asset().get());
        return asset ? asset->URL().absoluteString() : "";
    }

    vtest::TestRoot root;
    // Members go in reverse order of declaration, so the registration declared after the player
    // ends while the player is still alive.
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
    // The play list asks the registered player whether an item may play.
    RegisteredPlayerScope registered{player};
    pf::Ref<PFPlayerItem> current;
};

}  // namespace

TEST_F(HNAVPlayerLookaheadTest, TheNextSongIsQueuedOnceTheFirstHasLoadedAndPlaysFromThere) {
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "a.m4a", 1, "A"), "");
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "b.m4a", 1, "B"), "");
    vtest::MediaFileServer server(root.path());
    auto a = song(server.url("/a.m4a"));
    auto b = song(server.url("/b.m4a"));

    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {a, b}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    // Two items in the queue mean that the look-ahead has run its course: the playing one and the
    // prepared one. The queue player is tested first because it may not exist yet while the first
    // song loads. If the wait runs out, the states of both machines are printed.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return player->_playerRef && player->_playerRef->items().size() == 2; }, 20))
        << player->stateMachine()->currentState().value_or("") << " look-ahead " << lookaheadState();
    // Kept for comparison by identity: the wait below ends only when this very item reaches the
    // front, not another item made for the same address.
    pf::Ref<PFPlayerItem> prepared = player->_playerRef->items()[1];
    auto* preparedAsset = dynamic_cast<PFURLAsset*>(prepared->asset().get());
    ASSERT_TRUE(preparedAsset);
    EXPECT_EQ(preparedAsset->URL().absoluteString(), *b->url);
    EXPECT_EQ(lookaheadState(), kHNAVPlayerLookaheadIdleState);
    EXPECT_FALSE(player->_lookaheadPlayerItemBeingLoaded);
    // At the first song's end the queue player moves on to the prepared item itself.
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] { return player->_playerRef && !player->_playerRef->items().empty() && player->_playerRef->items()[0] == prepared; },
        20));
    // The queue's move and the player's own idea of its current media are waited for separately,
    // since the second may follow the first with a delay.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return player->media().object().get() == static_cast<pf::Object*>(b.get()); }, 20));
    // The server is a local and goes before the fixture's player does, so the player is torn down
    // here while its addresses still answer.
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(7, false);
}

TEST_F(HNAVPlayerLookaheadTest, AFailedLoadOrACancelLeavesTheQueueAlone) {
    struct Case {
        const char* name;
        bool cancel;
    };
    for (const Case& c : {Case{"the load fails", false}, Case{"cancelled while loading", true}}) {
        SCOPED_TRACE(c.name);
        // Neither address answers, so the preparation of b.m4a can end only in failure or in the
        // cancel, and a second item in the queue could come only from a mistake in the machine.
        hold({song(unreachable("a.m4a")), song(unreachable("b.m4a"))});
        post("Add lookahead item event");
        ASSERT_EQ(lookaheadState(), kLoading);
        EXPECT_EQ(loadingURL(), unreachable("b.m4a"));
        // Taken before the cancel, which empties the player's slot; afterwards the end of the load
        // could no longer be watched through the player.
        pf::Ref<PFAsset> loading = player->_lookaheadPlayerItemBeingLoaded->asset();
        if (c.cancel) {
            post("Cancel event");
            EXPECT_EQ(lookaheadState(), kHNAVPlayerLookaheadIdleState);
            EXPECT_FALSE(player->_lookaheadPlayerItemBeingLoaded);
            // The load goes on; its late end finds the machine idle.
            ASSERT_TRUE(vtest::runMainLoopUntil(
                [&] { return loading->statusOfValueForKeyError("duration") >= PFKeyValueStatusLoaded; }, 20));
            // The key's status may reach its end before the player's own callback has run.
            // Draining the main queue delivers that callback, so the checks below see whatever it
            // does.
            drain();
        } else {
            // No event is posted here: the failed load has to bring the machine back to idle by
            // itself.
            ASSERT_TRUE(vtest::runMainLoopUntil([&] { return lookaheadState() == kHNAVPlayerLookaheadIdleState; }, 20));
        }
        EXPECT_EQ(lookaheadState(), kHNAVPlayerLookaheadIdleState);
        EXPECT_FALSE(player->_lookaheadPlayerItemBeingLoaded);
        ASSERT_EQ(player->_playerRef->items().size(), 1u);
        EXPECT_EQ(player->_playerRef->items()[0], current);
    }
}

TEST_F(HNAVPlayerLookaheadTest, AnItemIsQueuedOnlyOnceEveryKeyHasLoadedAndOnlyBehindALoneItem) {
    struct Case {
        const char* name;
        bool secondQueued;
        // Two in both cases, so the count alone does not tell them apart; the last check looks at
        // which item stands second.
        size_t expectedQueue;
    };
    for (const Case& c : {Case{"behind the current item", false, 2}, Case{"another item queued meanwhile", true, 2}}) {
        SCOPED_TRACE(c.name);
        hold({song(unreachable("a.m4a")), song(unreachable("b.m4a"))});
        post("Add lookahead item event");
        ASSERT_EQ(lookaheadState(), kLoading);
        // The test's own asset stands in for the one loading, so the test says when it has loaded.
        auto asset = pf::make<KeyLoadingAsset>();
        asset->addAudioTrack();
        auto prepared = PFPlayerItem::playerItemWithAsset(asset);
        // Only the slot is exchanged. The machine stays in its loading state, and the load it
        // began for b.m4a goes on in the background.
        player->_lookaheadPlayerItemBeingLoaded = prepared;
        // The completion does nothing, so the test posts the loaded event by hand: once too early,
        // while the keys are still loading, and once after finishLoadingKeys().
        asset->loadValuesAsynchronouslyForKeysCompletionHandler(KRXPlayerAssetKeysToLoad(), [] {});
        post("PFAsset keys loaded event");
        EXPECT_EQ(lookaheadState(), kLoading) << "keys still loading keep the machine waiting";
        EXPECT_EQ(player->_playerRef->items().size(), 1u);

        auto other = PFPlayerItem::playerItemWithAsset(pf::make<KeyLoadingAsset>());
        // With null as the item to follow, `other` goes behind the current item, at position 1.
        if (c.secondQueued) player->_playerRef->insertItemAfterItem(other, nullptr);
        asset->finishLoadingKeys();
        // The real asset's load may end meanwhile and find every key of the stand-in loaded:
        // either event queues it (or drops it), and the other then finds the machine idle.
        drain();
        post("PFAsset keys loaded event");
        EXPECT_EQ(lookaheadState(), kHNAVPlayerLookaheadIdleState);
        EXPECT_FALSE(player->_lookaheadPlayerItemBeingLoaded);
        ASSERT_EQ(player->_playerRef->items().size(), c.expectedQueue);
        // When `other` got in first, the queue is the current item and `other`, and the prepared
        // item has been dropped; had it been queued as well, the count would be three.
        EXPECT_EQ(player->_playerRef->items()[1], c.secondQueued ? other : prepared);
    }
}

TEST_F(HNAVPlayerLookaheadTest, ALateAddressIsAwaitedAndTheItemNextAtItsArrivalIsPrepared) {
    auto late = pf::make<ResolvingSong>(unreachable("late.m4a"));
    auto first = song(unreachable("a.m4a"));
    hold({first, late});
    post("Add lookahead item event");
    ASSERT_EQ(lookaheadState(), kWaiting);
    // The kept completion shows that the machine has asked the song for its address, and it must
    // be there for the call further down.
    ASSERT_TRUE(late->pending);
    post("Add lookahead item event");
    EXPECT_EQ(lookaheadState(), kWaiting) << "a second request while one is under way is ignored";

    // The list changes while the address resolves.
    auto replacement = song(unreachable("c.m4a"));
    // The pending completion belongs to a song that is no longer in the list. Expecting c.m4a
    // below shows that the next item is looked up again when the address arrives, not remembered
    // from the request.
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {first, replacement}));
    late->pending(nullptr);
    EXPECT_EQ(lookaheadState(), kWaiting) << "the completion hands over to the main queue";
    drain();
    EXPECT_EQ(lookaheadState(), kLoading);
    EXPECT_EQ(loadingURL(), unreachable("c.m4a"));

    // Nothing next at the arrival: idle.
    auto again = pf::make<ResolvingSong>(unreachable("late.m4a"));
    // The load of c.m4a is still under way, and a request made meanwhile would be ignored. The
    // cancel brings the machine back to idle so that the next request counts.
    post("Cancel event");
    hold({first, again});
    post("Add lookahead item event");
    ASSERT_EQ(lookaheadState(), kWaiting);
    // A list of one has nothing behind index 0, so the arriving address finds no item to prepare.
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {first}));
    again->pending(nullptr);
    drain();
    EXPECT_EQ(lookaheadState(), kHNAVPlayerLookaheadIdleState);
    EXPECT_FALSE(player->_lookaheadPlayerItemBeingLoaded);
}

TEST_F(HNAVPlayerLookaheadTest, NoNextItemStaysIdle) {
    // The only entry is the current one, so the request must end in idle at once, without passing
    // through a load that would have to be waited for.
    hold({song(unreachable("a.m4a"))});
    post("Add lookahead item event");
    EXPECT_EQ(lookaheadState(), kHNAVPlayerLookaheadIdleState);
    EXPECT_FALSE(player->_lookaheadPlayerItemBeingLoaded);
}

TEST_F(HNAVPlayerLookaheadTest, OnlyTheDuzurazMerchantsMediaIsADuzurazAsset) {
    struct Case {
        std::optional<std::string> merchant;  // nullopt: no merchant at all
        bool duzuraz;
    };
    for (const Case& c : {Case{"duzuraz", true}, Case{"lmrs", false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(c.merchant.value_or("none"));
        pf::IRef<GXMerchantInterface> merchant;
        // Without a name the reference stays null, so merchant() returns null. That is a different
        // case from a merchant with another identifier, and the check must survive both.
        if (c.merchant) merchant = pf::IRef<GXMerchantInterface>(pf::make<NamedMerchant>(c.merchant));
        pf::Ref<pf::Error> error;
        ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {pf::make<MerchantSong>(merchant)}, &error));
        EXPECT_EQ(player->_currentMediaAssetIsDuzurazAsset(), c.duzuraz);
    }
    player->_setPlaylist(nullptr);
    EXPECT_FALSE(player->_currentMediaAssetIsDuzurazAsset()) << "no media";
}
