/*
 * Follows the provider of the now-playing row while a scripted audio player changes songs and
 * states. A change goes from the player's notice to the provider, which takes it up after a short
 * delay and then posts one of two notices: data set changed when the row comes or goes, items
 * modified when its content changes. The tests move time on with ui().advance and count those
 * notices. Metadata notices are the exception and take effect at once.
 */
#include "media/player/GXNowPlayingControlFactory.h"
#include "media/player/GXNowPlayingProvider.h"

#include "platform/foundation/Notification.h"
#include "ui/core/controls/GXProvider.h"

#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/media/doubles/PostsOf.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

// The player takes songs and radio stations while the providers below ask for songs alone, so a
// station is something that plays but gives no row.
struct AudioTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song(), GXMediaType::radioStation()}; }
    static constexpr bool multiple = false, video = false;
};
using AudioPlayer = TaggedPlayer<AudioTag>;

class GXNowPlayingProviderTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // Registered before audioPlayer() is asked for, so that the manager has this class to make
        // its player from. The cast then gives access to the item and list that play() writes.
        scope.manager->registerPlayerClass<AudioPlayer>();
        player = pf::dynamicCast<ScriptedPlayer>(scope.manager->audioPlayer());
        ASSERT_TRUE(player);
    }

    // Plays `item` as the audio player does: a new item, then its state.
    void play(const pf::Ref<PlayableAsset>& item, int32_t state = kGXMediaPlayerStatePlaying) {
        // Item and list are set before the notice, so an observer that looks at the player at once
        // finds the new song.
        player->item = item;
        player->list = {item};
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
        player->setStateWithError(state, nullptr);
    }


    // Declared before the manager's scope, so the settings are made first and destroyed last.
    MusicSettings settings;
    ManagerScope scope;
    pf::Ref<ScriptedPlayer> player;
};

}  // namespace

TEST_F(GXNowPlayingProviderTest, RowFollowsTheSongsThatPlay) {
    play(pf::make<PlayableAsset>(GXMediaType::radioStation(), "station"));
    auto provider = GXNowPlayingProvider::providerForTypes({GXMediaType::song()});
    EXPECT_EQ(provider->dataCount(), 0);
    // Only this provider's notices count: providers of earlier tests may still follow the player.
    PostsOf dataSets(GXProviderDataSetChangedNotification, provider.get());
    PostsOf items(GXProviderItemsModifiedNotification, provider.get());

    auto first = pf::make<PlayableAsset>(GXMediaType::song(), "first");
    play(first);
    // Nothing shows after 0.4 s and the row is there at 0.5 s, so the provider's delay lies
    // between the two.
    ui().advance(0.4);
    EXPECT_EQ(provider->dataCount(), 0);
    ui().advance(0.1);
    EXPECT_EQ(provider->dataCount(), 1);
    EXPECT_EQ(dataSets.count(), 1u);
    // Index 5 is past the single row and still gives the playing song.
    EXPECT_EQ(provider->dataAtIndex(5).objectValue().get(), first.get());
    EXPECT_EQ(provider->hashForDataAtIndex(0), "GXNowPlayingItem");

    // The next song refreshes the row in place.
    dataSets.reset();
    items.reset();
    play(pf::make<PlayableAsset>(GXMediaType::song(), "second"));
    ui().advance(0.5);
    EXPECT_EQ(dataSets.count(), 0u);
    // play() sends both an asset notice and a state, yet the row is refreshed once.
    EXPECT_EQ(items.count(), 1u);
    EXPECT_EQ(provider->playerMediaAssetID(), "second");

    dataSets.reset();
    items.reset();
    // Pausing keeps the row and is not worth a notice of either kind.
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    ui().advance(0.5);
    EXPECT_EQ(provider->dataCount(), 1);
    EXPECT_EQ(dataSets.count() + items.count(), 0u);

    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().advance(0.5);
    EXPECT_EQ(provider->dataCount(), 0);
    // Losing the row changes the number of rows, so it is announced as a new data set.
    EXPECT_EQ(dataSets.count(), 1u);
}

TEST_F(GXNowPlayingProviderTest, RowShownFromTheStartAndItemsModifiedCarryTheRange) {
    play(pf::make<PlayableAsset>(GXMediaType::song(), "first"));
    auto provider = GXNowPlayingProvider::providerForTypes({GXMediaType::song()});
    // No time has to pass: a provider made while a song plays has its row from the start.
    EXPECT_EQ(provider->dataCount(), 1);

    pf::Value ranges;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXProviderItemsModifiedNotification, provider.get(), nullptr,
        [&](pf::Notification* n) { ranges = n->userInfo()[GXProviderNotificationItemRangesKey]; });
    play(pf::make<PlayableAsset>(GXMediaType::song(), "second"));
    ui().advance(0.5);
    // The checks below index into the ranges, so a missing one must end the test here.
    ASSERT_EQ(ranges.count(), 1u);
    EXPECT_EQ(ranges[0]["location"].intValue(), 0);
    EXPECT_EQ(ranges[0]["length"].intValue(), 1);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(GXNowPlayingProviderTest, MetadataAndWirelessTrackChanges) {
    play(pf::make<PlayableAsset>(GXMediaType::song(), "first"));
    auto provider = GXNowPlayingProvider::providerForTypes({GXMediaType::song()});
    auto center = pf::NotificationCenter::defaultCenter();
    PostsOf refreshes(GXProviderItemsModifiedNotification, provider.get());

    struct Case {
        pf::Value userInfo;
        size_t refreshes;
    };
    // Only an explicit false holds the refresh back; a notice without user info counts as true.
    for (const Case& c : {Case{pf::Value::dictionary({{GXMediaPlayerShouldUpdateMetadataDisplayKey, false}}), 0},
                          Case{pf::Value::dictionary({{GXMediaPlayerShouldUpdateMetadataDisplayKey, true}}), 1},
                          Case{pf::Value(), 1}}) {
        refreshes.reset();
        center->postNotificationNameObjectUserInfo(GXMediaPlayerPeriodicMetadataChanged, player.get(), c.userInfo);
        EXPECT_EQ(refreshes.count(), c.refreshes) << c.userInfo.description();
    }

    // A wireless sender's track change moves the row's identity and announces nothing.
    auto sent = pf::make<PlayableAsset>(GXMediaType::song(), "sent");
    sent->olvent = true;
    // Only this provider's notices count: providers of earlier tests may still follow the player.
    PostsOf items(GXProviderItemsModifiedNotification, provider.get());
    PostsOf dataSets(GXProviderDataSetChangedNotification, provider.get());
    play(sent);
    ui().advance(0.5);
    EXPECT_EQ(provider->playerMediaAssetID(), "sent");
    // An ordinary song change gives one items notice, as the first test shows; here the ID changes
    // in silence.
    EXPECT_EQ(items.count() + dataSets.count(), 0u);
}

TEST_F(GXNowPlayingProviderTest, ItsControlFactorySelectionPresentsThePlayingPlayerWithTheSelectionSound) {
    auto provider = GXNowPlayingProvider::providerForTypes({GXMediaType::song()});
    ASSERT_TRUE(dynamic_cast<GXNowPlayingControlFactory*>(provider->controlFactory().get()));
    play(pf::make<PlayableAsset>(GXMediaType::song(), "song"));
    // Clears what was recorded so far, so the one sound found below comes from the selection.
    ui().clearRecords();
    GXNowPlayingControlFactory::nowPlayingSelected();
    ui().advance(0.2);
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{1});
    EXPECT_EQ(scope.manager->presentedPlayer(), player);
}
