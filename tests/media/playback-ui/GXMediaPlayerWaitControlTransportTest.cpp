#include "media/engine/KRXVideoCacheManager.h"
#include "media/playback-ui/GXMediaPlayerWaitControl.h"
#include "media/playback-ui/GXTransportControl.h"
#include "media/playback-ui/GXTransportLayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"

#include "media/player/GXMediaPlayerManager.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/SystemAudioController.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <gtest/gtest.h>

namespace {

// A cache loading the store item the test names.
class LoadingCache final : public KRXVideoCacheManager {
public:
    pf::Ref<KRXDataItem> currentlyCachingItem() const override { return item; }
    // The item is replaced before the notice goes out, because observers learn what is loading by
    // asking currentlyCachingItem(). Notices are posted under notificationSender(), the object
    // they are expected to come from.
    void load(const char* storeID) {
        item = pf::make<KRXDataItem>(client);
        item->setValueWithoutTransactionForProperty(pf::Value(storeID), kKRXDataPropertyStoreItemID);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXVideoCacheManagerCachedItemsStatedChanged,
                                                                            notificationSender());
    }
    // Declared before the item that is built on it, so it is destroyed after that item.
    pf::Ref<KRXDataClient> client = pf::make<KRXDataClient>("store", 2);
    pf::Ref<KRXDataItem> item;
};

class GXMediaPlayerWaitControlTransport : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The shared slot gets the address of a fixture member, so TearDown has to clear it before
        // the fixture is destroyed.
        KRXVideoCacheManager::setShared(&cache);
    }
    void TearDown() override {
        KRXVideoCacheManager::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // The ID sits one level down, under the parent reference; it is what gets compared with the
    // cache's store item ID.
    static pf::Ref<GXMediaPlayerWaitControl> waitFor(const char* itemID) {
        return pf::make<GXMediaPlayerWaitControl>(pf::Value::dictionary(
            {{"title", "Night Train"}, {"KRXMusicStoreParentRef", pf::Value::dictionary({{"item-id", itemID}})}}));
    }
    static bool showsCache(const GXMediaPlayerWaitControl& wait, const KRXVideoCacheManager& cache) {
        // Compares addresses as the provider type, since the cache's provider part may lie at
        // another address than the cache itself.
        return wait.transport()->dataProvider().get() == static_cast<const GXTransportDataProvider*>(&cache);
    }
    LoadingCache cache;
};

}  // namespace

TEST_F(GXMediaPlayerWaitControlTransport, TheDownloadBarFollowsTheCacheOnlyForItsOwnItem) {
    // Loaded before either wait exists, so the first wait can only connect by asking the cache
    // when it is made, not through a notice.
    cache.load("777");
    auto own = waitFor("777");
    auto other = waitFor("778");
    EXPECT_TRUE(showsCache(*own, cache)) << "the cache already loads this wait's item";
    EXPECT_FALSE(other->transport()->dataProvider());

    // The cache moves on to the other item: that wait connects; later changes leave it connected.
    cache.load("778");
    EXPECT_TRUE(showsCache(*other, cache));
    cache.load("779");
    // The connection is made once and kept: the cache now loads 779, yet the bar for 778 still
    // shows it.
    EXPECT_TRUE(showsCache(*other, cache));

    // A wait that never sees its item keeps an empty bar.
    auto never = waitFor("1000");
    cache.load("1001");
    EXPECT_FALSE(never->transport()->dataProvider());
    EXPECT_TRUE(never->transport()->isTransportHidden());
}

TEST_F(GXMediaPlayerWaitControlTransport, TheDownloadBarSitsWhereThePlaybackScreenPutsItsBar) {
    auto wait = waitFor("777");
    // The control is in no window, so it gets its frame by hand and layout is run directly. The
    // result equals the playback screen's bar at the same size.
    wait->setFrame({0, 0, 1280, 720});
    wait->layoutSubcontrols();
    EXPECT_EQ(wait->transport()->frame(), pf::Rect(115, 40, 1050, 70));
    EXPECT_EQ(wait->transport()->transportLayer()->spinner(), nullptr) << "made without a spinner";
}

TEST_F(GXMediaPlayerWaitControlTransport, APreviewsHintShowsTheActivePlayer) {
    // A song playing through the player manager, as the shell plays it.
    MainStackScope mainStack;
    MusicSettings settings;
    auto manager = GXMediaPlayerManager::sharedInstance();
    manager->_resetForTesting();
    pf::NowPlayingInfoCenter::setDefaultCenter(pf::make<pf::NowPlayingInfoCenter>("unix:path=" + root().path() + "/no-bus"));
    pf::SystemAudioController::setShared(pf::make<pf::SystemAudioController>());
    manager->registerPlayerClass<AudioPlayer>();
    manager->startNowPlaying();
    // The factory yields no screen, so the player becomes active without a playback screen coming
    // up over the test.
    GXMediaPlayerController::setFactory([](const pf::Ref<GXMediaPlayer>&) { return nullptr; });
    auto song = pf::make<SongItem>(GXMediaType::song(), "song-1");
    auto player = pf::dynamicCast<AudioPlayer>(manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(song), nullptr));
    ASSERT_TRUE(player);
    player->item = pf::IRef<GXMediaAsset>(song);
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    manager->presentPlayer(player);
    ui().settle();
    ASSERT_EQ(manager->activePlayer(), pf::Ref<GXMediaPlayer>(player));

    auto wait = waitFor("777");
    // The cache has loaded nothing in this test, so the provider found next can only have come
    // from the hint.
    wait->setBandwidthHintForPreview(true);
    EXPECT_EQ(wait->transport()->dataProvider().get(), static_cast<GXTransportDataProvider*>(player.get()));

    // This fixture's TearDown knows nothing of the manager, so the test cleans up here: first the
    // queue is drained, then the shared objects it may use are removed.
    manager->_waitForNowPlayingQueueForTesting();
    GXMediaPlayerController::setFactory(nullptr);
    manager->_resetForTesting();
    pf::NowPlayingInfoCenter::setDefaultCenter(nullptr);
    pf::SystemAudioController::setShared(nullptr);
}
