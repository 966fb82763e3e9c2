/*
 * Drives a photo slideshow player through its public calls and checks what it reports back:
 * options, states, current photo, play order, music ownership and the prune count it leaves on the
 * shared image cache. A test loads a track list first and then sets the playing state, because
 * options are resolved and the order is built for playback. State changes are observed through the
 * process-wide notification center, and the cache is shared as well, so a test that alters it has
 * to put it back.
 */
#include "photos/HNOstrelPhotoPlayer.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/media/doubles/TestMediaObjects.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Every call makes new asset objects, so two lists of the same length share no pointers. A test
// that compares photos by identity must keep the list it passed in. A count of zero gives an empty
// list.
GXMediaPlayer::AssetList photos(size_t count) {
    GXMediaPlayer::AssetList list;
    for (size_t i = 0; i < count; ++i) {
        auto photo = pf::make<TestAsset>();
        photo->type = GXMediaType::photo();
        list.push_back(pf::IRef<GXMediaAsset>(photo));
    }
    return list;
}

// Records the states a player announces, in order.
class StateRecorder {
public:
    // The player is passed as the notification object, so changes announced by other players are
    // left out. The state is read from the player when the block runs, not from the notification.
    // Tests read `states` straight after a call without waiting, so they count on delivery having
    // happened by then.
    explicit StateRecorder(const GXMediaPlayer* player) {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXMPStateChanged, player, nullptr, [this](pf::Notification* notification) {
                states.push_back(static_cast<GXMediaPlayer*>(notification->object())->playerState());
            });
    }
    // The block holds a raw `this`, so the observer has to go before the recorder does; otherwise
    // a later state change would write into a destroyed vector.
    ~StateRecorder() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    std::vector<int32_t> states;

private:
    pf::Ref<pf::Object> _token;
};

class HNOstrelPhotoPlayerTest : public testing::Test {
protected:
    // A player of `count` photos, playing.
    pf::Ref<HNOstrelPhotoPlayer> playing(size_t count) {
        // These checks use EXPECT because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns a player. Index -1 loads the list without
        // choosing a starting photo.
        auto player = pf::make<HNOstrelPhotoPlayer>();
        EXPECT_TRUE(player->setMediaAtIndexInTrackList(-1, photos(count), nullptr));
        EXPECT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
        return player;
    }

    // Being a fixture member, it outlives the locals of a test body, so the test's own handles to
    // players are released before it is destroyed.
    vtest::TestRoot root;
};

}  // namespace

TEST_F(HNOstrelPhotoPlayerTest, OptionsTakeTheThemesTransitionAndTime) {
    struct Row {
        const char* name;
        pf::Value options;
        std::string theme;
        // An empty optional means the key must be absent from the resulting options, not merely
        // hold an empty or zero value.
        std::optional<std::string> transition;
        std::optional<double> seconds;
        std::optional<double> timeScale;
    };
    pf::Value floating = pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Floating"},
                                                {kGXPhotoPlayerSlideTransitionStyleKey, "Cube"},
                                                {kGXPhotoPlayerSecondsPerSlideKey, 5.0}});
    // What a moving theme leaves behind (its time scale) stays when the theme changes back.
    pf::Value classicAfterFloating = pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"},
                                                            {kGXPhotoPlayerSlideTimeScaleKey, 1.5}});
    // The rows run in order on one player. The "zero seconds" row expects no time scale although
    // the row before it ended with 1.5, so each call must replace the earlier options and not
    // merge into them. In that same row 0 seconds is treated like a missing value and becomes 3.0,
    // while the KenBurns row keeps the 5.0 and "Cube" it was given.
    const Row rows[] = {
        {"floating drops transition and time", floating, "Floating", std::nullopt, std::nullopt, 1.5},
        {"classic fills from the settings", classicAfterFloating, "Classic", "Dissolve", 3.0, 1.5},
        {"nothing given", pf::Value::dictionary(), "Reflections", std::nullopt, std::nullopt, 1.5},
        {"zero seconds", pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"}, {kGXPhotoPlayerSecondsPerSlideKey, 0}}),
         "Classic", "Dissolve", 3.0, std::nullopt},
        {"kenburns keeps its own", pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "KenBurns"},
                                                          {kGXPhotoPlayerSlideTransitionStyleKey, "Cube"},
                                                          {kGXPhotoPlayerSecondsPerSlideKey, 5.0}}),
         "KenBurns", "Cube", 5.0, std::nullopt},
    };
    // The player must already be playing, since options given before the first play are held back
    // unresolved, as the next test shows.
    auto player = playing(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        player->setPlayerSpecificOptions(row.options);
        pf::Value options = player->playerSpecificOptions();
        EXPECT_EQ(options[GXPhotoPlayerSlideshowStyle].stringValue(), row.theme);
        // Comparing presence with has_value() checks both directions: a missing key fails, and so
        // does one that should have been dropped. The value is read only when the row expects one.
        EXPECT_EQ(options.containsKey(kGXPhotoPlayerSlideTransitionStyleKey), row.transition.has_value());
        if (row.transition) {
            EXPECT_EQ(options[kGXPhotoPlayerSlideTransitionStyleKey].stringValue(), *row.transition);
        }
        EXPECT_EQ(options.containsKey(kGXPhotoPlayerSecondsPerSlideKey), row.seconds.has_value());
        if (row.seconds) {
            EXPECT_DOUBLE_EQ(options[kGXPhotoPlayerSecondsPerSlideKey].doubleValue(), *row.seconds);
        }
        EXPECT_EQ(options.containsKey(kGXPhotoPlayerSlideTimeScaleKey), row.timeScale.has_value());
        if (row.timeScale) {
            EXPECT_DOUBLE_EQ(options[kGXPhotoPlayerSlideTimeScaleKey].doubleValue(), *row.timeScale);
        }
    }
}

TEST_F(HNOstrelPhotoPlayerTest, OptionsWaitForTheFirstPlayAndRandomIsDrawnOnce) {
    auto player = pf::make<HNOstrelPhotoPlayer>();
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(-1, photos(2), nullptr));
    player->setPlayerSpecificOptions(pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Random"}}));
    // Before the first play the options read back exactly as given, so "Random" is still there.
    EXPECT_EQ(player->playerSpecificOptions()[GXPhotoPlayerSlideshowStyle].stringValue(), "Random");

    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    // Starting playback replaces "Random" with a concrete theme, and that theme is what the
    // options report from now on.
    std::string drawn = player->playerSpecificOptions()[GXPhotoPlayerSlideshowStyle].stringValue();
    EXPECT_FALSE(drawn.empty());
    EXPECT_NE(drawn, "Random");
    EXPECT_NE(drawn, "CoverCascade");

    std::set<std::string> draws;
    // The player is playing now, so each call draws at once. The check rests on chance: if eight
    // themes were equally likely, a given one would be missed in all 50 draws about 0.13% of the
    // time.
    for (int i = 0; i < 50; ++i) {
        player->setPlayerSpecificOptions(pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Random"}}));
        draws.insert(player->playerSpecificOptions()[GXPhotoPlayerSlideshowStyle].stringValue());
    }
    EXPECT_FALSE(draws.count("Random"));
    EXPECT_FALSE(draws.count("CoverCascade"));
    EXPECT_FALSE(draws.count(""));
}

TEST_F(HNOstrelPhotoPlayerTest, StatesGoPausedPlayingStoppedAndRefuseOthers) {
    auto player = pf::make<HNOstrelPhotoPlayer>();
    // Attached before the list is loaded, so that the state announced by the load itself is
    // recorded too.
    StateRecorder recorder(player.get());
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(-1, photos(1), nullptr));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    // The current state again changes nothing.
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));

    // Three named states that this player does not support, and one number outside the named ones,
    // take the same refusal path. The error is declared inside the loop so that one left from an
    // earlier pass cannot satisfy the check.
    for (int32_t state : {kGXMediaPlayerStateLoading, kGXMediaPlayerStateFastForwardLevel1, kGXMediaPlayerStateRewindLevel2, 99}) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(player->setStateWithError(state, &error)) << state;
        ASSERT_TRUE(error) << state;
        EXPECT_EQ(error->domain(), GexloErrorDomain);
        EXPECT_EQ(error->code(), 312);
        EXPECT_EQ(player->playerState(), kGXMediaPlayerStatePlaying);
    }
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));
    // Loading announces 1 (paused), the first play 3 and the stop 0. The repeated play and the
    // four refused states leave no entry.
    EXPECT_EQ(recorder.states, (std::vector<int32_t>{1, 3, 0}));

    // A stopped player without a collection ignores play; pausing works from any state.
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    // The call returned true although nothing started, so a caller that needs to know whether
    // playback began must look at the state, not at the result.
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped);
}

TEST_F(HNOstrelPhotoPlayerTest, IndexesOutsideTheListFailAndChangeNothing) {
    auto player = pf::make<HNOstrelPhotoPlayer>();
    auto list = photos(5);
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(2, list, nullptr));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    // Created after the load and the play, so it starts empty and an entry can only come from the
    // calls below.
    StateRecorder recorder(player.get());
    // With five photos the valid indexes are 0 to 4, plus -1. So 5 is the first one too high, -2
    // the first one too low, and 100 is far outside.
    for (int64_t index : {int64_t(5), int64_t(-2), int64_t(100)}) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(player->setMediaAtIndexInTrackList(index, photos(5), &error)) << index;
        ASSERT_TRUE(error) << index;
        EXPECT_EQ(error->code(), kGXErrorNoContent);
        EXPECT_EQ(player->playerState(), kGXMediaPlayerStatePlaying);
        // The refused call carried a different list of five, so still finding the old list's third
        // photo shows that neither the list nor the position was taken over.
        EXPECT_EQ(player->media().get(), list[2].get());
    }
    EXPECT_TRUE(recorder.states.empty());

    // −1 and the last index are accepted; an empty list leaves the player stopped.
    EXPECT_TRUE(player->setMediaAtIndexInTrackList(4, list, nullptr));
    // A load with a chosen index sets the current photo at once, before any play.
    EXPECT_EQ(player->media().get(), list[4].get());
    EXPECT_TRUE(player->setMediaAtIndexInTrackList(-1, {}, nullptr));
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped);
    // Loading over a playing player stops it first (0) and then leaves it paused (1); the empty
    // list then stops it (0).
    EXPECT_EQ(recorder.states, (std::vector<int32_t>{0, 1, 0}));
}

TEST_F(HNOstrelPhotoPlayerTest, StopKeepsThePhotoShownUntilTheNextLoad) {
    auto player = pf::make<HNOstrelPhotoPlayer>();
    auto list = photos(3);
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(1, list, nullptr));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));
    EXPECT_EQ(player->media().get(), list[1].get());
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(-1, photos(2), nullptr));
    // Index -1 chooses no photo, so the load clears the one kept since the stop and none is
    // current until playback starts.
    EXPECT_FALSE(player->media());
}

TEST_F(HNOstrelPhotoPlayerTest, PlayingOrderStartsAtTheChosenPhotoOrIsShuffled) {
    auto list = photos(4);
    auto player = pf::make<HNOstrelPhotoPlayer>();
    // Shuffling is set explicitly for both players, so the result does not depend on the default.
    player->setShufflePlayback(false);
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(2, list, nullptr));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    std::vector<GXMediaAsset*> order;
    for (const auto& photo : player->orderedPhotoAssets()) order.push_back(photo.get());
    // The order is rotated, not cut off: starting at index 2 of 4 gives 2, 3, 0, 1, so the photos
    // before the chosen one still get their turn.
    EXPECT_EQ(order, (std::vector<GXMediaAsset*>{list[2].get(), list[3].get(), list[0].get(), list[1].get()}));

    auto shuffled = pf::make<HNOstrelPhotoPlayer>();
    shuffled->setShufflePlayback(true);
    // With forty photos, a uniform shuffle returns the original order once in 40! times, so the
    // check for a changed order practically cannot fail by luck.
    auto many = photos(40);
    ASSERT_TRUE(shuffled->setMediaAtIndexInTrackList(-1, many, nullptr));
    ASSERT_TRUE(shuffled->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    std::set<GXMediaAsset*> all, inOrder;
    bool sameOrder = true;
    for (size_t i = 0; i < many.size(); ++i) {
        all.insert(many[i].get());
        inOrder.insert(shuffled->orderedPhotoAssets()[i].get());
        sameOrder = sameOrder && shuffled->orderedPhotoAssets()[i].get() == many[i].get();
    }
    // Forty distinct assets filling forty positions with equal sets means that none was lost or
    // repeated.
    EXPECT_EQ(all, inOrder);
    EXPECT_FALSE(sameOrder);
}

TEST_F(HNOstrelPhotoPlayerTest, AnotherPhotoPlayerStartingStopsThisOne) {
    auto first = playing(2);
    auto second = playing(2);
    // Both handles are still in scope, so the first player stopped because the second started, not
    // because it was released.
    EXPECT_EQ(first->playerState(), kGXMediaPlayerStateStopped);
    EXPECT_EQ(second->playerState(), kGXMediaPlayerStatePlaying);
}

TEST_F(HNOstrelPhotoPlayerTest, MusicOwnershipOnceGivenUpNeverReturns) {
    auto player = playing(2);
    player->setPlayerSpecificOptions(pf::Value::dictionary({{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, true}}));
    EXPECT_TRUE(player->weOwnMusicPlayback());
    player->setPlayerSpecificOptions(pf::Value::dictionary({{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, false}}));
    EXPECT_FALSE(player->weOwnMusicPlayback());
    // The same options that granted ownership in the first call no longer do: the false in between
    // is remembered for the life of this player.
    player->setPlayerSpecificOptions(pf::Value::dictionary({{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, true}}));
    EXPECT_FALSE(player->weOwnMusicPlayback());

    // A screen saver never owns music, and a missing key counts as NO.
    auto saver = playing(2);
    saver->setPlayerSpecificOptions(pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true},
                                                           {kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, true}}));
    EXPECT_FALSE(saver->weOwnMusicPlayback());
    // A new player is needed, because one that has already given up ownership would answer false
    // whatever the options said.
    auto silent = playing(2);
    silent->setPlayerSpecificOptions(pf::Value::dictionary());
    EXPECT_FALSE(silent->weOwnMusicPlayback());
}

// While a slideshow plays, a cache that evicts more than ten images a pass evicts ten; one that
// evicts fewer (the personal stream's cache evicts one) keeps its own count throughout.
TEST_F(HNOstrelPhotoPlayerTest, ImageCacheKeepsFewerEntriesWhilePlaying) {
    auto cache = GXImageManager::generalPurposeManager();
    // The manager is shared beyond this test, so its own count is saved here and put back at the
    // end.
    const int32_t before = cache->pruneCount();
    auto center = pf::NotificationCenter::defaultCenter();
    // The values sit around the limit of ten: 100 and 11 are lowered to 10, while 10, 1 and 0 stay
    // as they are. Raising 1 to 10 would make a small cache evict more than it asked for.
    for (int32_t own : {100, 11, 10, 1, 0}) {
        SCOPED_TRACE(own);
        const int32_t whilePlaying = std::min(own, 10);
        // Set before the player starts, since that is the count the player must remember and
        // restore.
        cache->setPruneCount(own);
        {
            auto player = playing(3);
            EXPECT_EQ(cache->pruneCount(), whilePlaying);
            // The cache gets its own count back while the screen saver is up, and the lowered one
            // again after it is dismissed.
            center->postNotificationNameObject(kGXScreenSaverWillActivate, nullptr);
            EXPECT_EQ(cache->pruneCount(), own);
            center->postNotificationNameObject(kGXScreenSaverDismissed, nullptr);
            EXPECT_EQ(cache->pruneCount(), whilePlaying);
            center->postNotificationNameObject(kGXScreenSaverDismissed, nullptr);
            EXPECT_EQ(cache->pruneCount(), whilePlaying) << "lowered again: the count to restore is still the cache's own";
            ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));
            // With a count of 100, a player that saved the current value again at the second
            // dismissal would have stored 10 and would now restore 10 instead of 100.
            EXPECT_EQ(cache->pruneCount(), own);
            // A stopped player must not react to the dismissal, or the count would stay lowered
            // with no slideshow running.
            center->postNotificationNameObject(kGXScreenSaverDismissed, nullptr);
            EXPECT_EQ(cache->pruneCount(), own);
        }
        // Checked after the player's scope has ended, so its release must not touch the count
        // again.
        EXPECT_EQ(cache->pruneCount(), own);
    }
    cache->setPruneCount(before);
}

TEST_F(HNOstrelPhotoPlayerTest, PlaysEveryPhotoTypeAndLeavesOtherAudioAlone) {
    auto types = HNOstrelPhotoPlayer::contentTypesOfClass();
    ASSERT_FALSE(types.empty());
    // The plain photo type comes last, after the internet photo types, which is also why the size
    // is theirs plus one.
    EXPECT_EQ(types.back().get(), GXMediaType::photo().get());
    EXPECT_EQ(types.size(), GXMediaType::internetPhotoMediaTypes().size() + 1);
    auto player = pf::make<HNOstrelPhotoPlayer>();
    // These answers come from a player that has never been loaded or started, so they do not
    // depend on its state.
    EXPECT_FALSE(player->stopsActiveAudioPlayer());
    EXPECT_TRUE(player->supportsRepeatModes());
    EXPECT_TRUE(player->playingVisualContent());
}
