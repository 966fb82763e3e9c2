/*
 * Checks a monitor that counts playback stalls for the current asset, pushes the count to the
 * aggregate dictionary when a store rental stops, and pushes the number of shared libraries when
 * the data servers change. The tests drive it through the notification center: the helpers first
 * change the fake player, then post, because the notification carries only the player. Results are
 * read back as distributions, which are shared by the whole process and therefore cleared before
 * each test.
 */
#include "system/diagnostics/HNUsageReporterMonitor.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

namespace {

// The shared libraries the monitor is told of, and the masks it asked with.
class LanshareList final : public KRXLNSManagerInterface {
public:
    // The list is the shared manager exactly as long as it lives, so a test can cover the case
    // without a manager by posting before it declares one.
    LanshareList() { setShared(this); }
    ~LanshareList() override { setShared(nullptr); }
    std::optional<std::string> lnsGroupID() override { return std::nullopt; }
    void cleanUpOrEnableLanshareState() override {}
    bool connectToServer(KRXDataServer*) override { return true; }
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t typeMask) override {
        // The mask is only recorded, not applied: the whole list is returned whatever types are
        // asked for.
        masks.push_back(typeMask);
        return servers;
    }
    std::vector<pf::Ref<KRXDataServer>> servers;
    std::vector<uint32_t> masks;
};

class UsageReporterMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        stats().clearDistributionKey(HNUsageReporterMonitor::kRebufferingCountKey);
        stats().clearDistributionKey(HNUsageReporterMonitor::kLanshareCountKey);
        player = pf::make<FakePlayer>();
        monitor = pf::make<HNUsageReporterMonitor>();
    }
    static pf::AggregateDictionary& stats() { return pf::AggregateDictionary::shared(); }
    // One entry for each push, in order, so a pushed 0 can be told from no push at all.
    std::vector<double> pushed() { return stats().distributionForKey(HNUsageReporterMonitor::kRebufferingCountKey); }

    // Makes a new asset on each call. A test that means the same asset playing on passes
    // `player->item` back in.
    pf::IRef<GXMediaAsset> asset(pf::Ref<GXMediaType> type) {
        auto made = pf::make<TestAsset>();
        made->type = std::move(type);
        return pf::IRef<GXMediaAsset>(made);
    }
    // State 3 is playing, 1 is paused and 0, set by stop(), is stopped. Item and state must both
    // be set before the post, as the tests read the result right after it.
    void play(pf::IRef<GXMediaAsset> item, int32_t state = 3) {
        player->item = std::move(item);
        player->state = state;
        post(GXMPStateChanged, player.get());
    }
    // The item stays on the player; only the state changes.
    void stop() {
        player->state = 0;
        post(GXMPStateChanged, player.get());
    }
    void stalls(int count) {
        // A stall names no asset, so it counts towards whatever is current.
        for (int i = 0; i < count; ++i) post(GXMediaAssetStalledDuringPlaybackNotification, nullptr);
    }
    static void post(const char* name, const pf::Object* object) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, object);
    }

    pf::Ref<FakePlayer> player;
    pf::Ref<HNUsageReporterMonitor> monitor;
};

TEST_F(UsageReporterMonitorTest, ARentalsStallsArePushedWhenItStops) {
    // Two stalls in state 2 and one in state 3 add up to 3. The changes between states 2, 3, 1 and
    // 3 keep the count because the asset stays the same.
    play(asset(GXMediaType::storeRentalMovie()), 2);
    stalls(2);
    play(player->item, 3);
    stalls(1);
    // A pause and the same rental playing again keep the count.
    play(player->item, 1);
    play(player->item, 3);
    EXPECT_EQ(monitor->playbackStalledCount(), 3u);
    stop();
    EXPECT_EQ(pushed(), (std::vector<double>{3}));
    EXPECT_EQ(monitor->playbackStalledCount(), 0u);

    // A rental that never stalled still pushes its 0.
    play(asset(GXMediaType::storeRentalTVShow()));
    stop();
    EXPECT_EQ(pushed(), (std::vector<double>{3, 0}));
}

TEST_F(UsageReporterMonitorTest, StallsOfOtherMediaAreCountedButNeverPushed) {
    // A movie that is not a store rental is treated like a song: the stop clears the count of 4
    // and pushes nothing.
    for (auto type : {GXMediaType::song(), GXMediaType::movie()}) {
        play(asset(type));
        stalls(4);
        EXPECT_EQ(monitor->playbackStalledCount(), 4u);
        stop();
        EXPECT_EQ(monitor->playbackStalledCount(), 0u);
    }
    EXPECT_TRUE(pushed().empty());
}

TEST_F(UsageReporterMonitorTest, ARentalLeftForAnotherAssetRestartsTheCountWithoutPushing) {
    play(asset(GXMediaType::storeRentalMovie()));
    stalls(2);
    // The change of asset drops the 2 stalls of the first rental. The song's single stall is
    // dropped in the same way by the next rental, whose own 1 is the only value pushed.
    play(asset(GXMediaType::song()));
    EXPECT_TRUE(pushed().empty());
    EXPECT_EQ(monitor->playbackStalledCount(), 0u) << "the new asset starts from nothing";
    stalls(1);
    play(asset(GXMediaType::storeRentalMovie()));
    stalls(1);
    stop();
    EXPECT_EQ(pushed(), (std::vector<double>{1})) << "only the rental that stopped is reported";
}

TEST_F(UsageReporterMonitorTest, StallsBeforeAnyAssetJoinTheNextRentalUnlessReset) {
    stalls(2);
    player->item = asset(GXMediaType::storeRentalMovie());
    // A player without media resets nothing.
    pf::IRef<GXMediaAsset> rental = player->item;
    play(nullptr);
    EXPECT_EQ(monitor->playbackStalledCount(), 2u);
    // Going from no asset to the rental is a change of asset, so the two stalls counted before it
    // are dropped.
    play(rental);
    EXPECT_EQ(monitor->playbackStalledCount(), 0u);
    // A post without a player is not a player's change.
    stalls(1);
    post(GXMPStateChanged, nullptr);
    EXPECT_EQ(monitor->playbackStalledCount(), 1u);
}

TEST_F(UsageReporterMonitorTest, ADataServerChangePushesTheCountOfSharedLibraries) {
    // Without a Lanshare manager, and with one that sees none or two.
    post(kKRXDataServersChangedNotification, nullptr);
    // Installed only now, after the first post, which therefore pushed 0 without asking for a
    // list. That is why there are three values below but only two masks.
    LanshareList lanshares;
    post(kKRXDataServersChangedNotification, nullptr);
    lanshares.servers = {pf::make<KRXDataServer>("Den", pf::Value("1"), 2u),
                         pf::make<KRXDataServer>("Office", pf::Value("2"), 8u)};
    post(kKRXDataServersChangedNotification, nullptr);
    EXPECT_EQ(stats().distributionForKey(HNUsageReporterMonitor::kLanshareCountKey), (std::vector<double>{0, 0, 2}));
    // The mask 10 is 2 + 8, the two values given to the servers above.
    EXPECT_EQ(lanshares.masks, (std::vector<uint32_t>{10, 10}));
}

TEST_F(UsageReporterMonitorTest, AMonitorThatIsGoneObservesNothing) {
    // Drops the fixture's reference, and with it the monitor's observing.
    monitor = nullptr;
    play(asset(GXMediaType::storeRentalMovie()));
    stalls(1);
    stop();
    EXPECT_TRUE(pushed().empty());
    // singleton() only looks and may return null, while sharedInstance() creates the monitor on
    // first use and returns the same one afterwards.
    ASSERT_EQ(HNUsageReporterMonitor::singleton(), nullptr);
    pf::Ref<HNUsageReporterMonitor> shared = HNUsageReporterMonitor::sharedInstance();
    EXPECT_EQ(HNUsageReporterMonitor::sharedInstance().get(), shared.get());
    EXPECT_EQ(HNUsageReporterMonitor::singleton(), shared.get());
    // Cleared so that this monitor does not live on and push into the distributions of later
    // tests.
    HNUsageReporterMonitor::setSingleton(nullptr);
}

}  // namespace
