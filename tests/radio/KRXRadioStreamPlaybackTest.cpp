#include "radio/service/KRXRadioStreamingItem.h"
#include "tests/radio/RadioPlaybackSupport.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/RecordingController.h"
#include "ui/controllers/GXViewController.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace {

using V = pf::Value;

// A streaming station whose stream track carries a gateway slot, so that the advertising engine
// is asked for entry ads; the player is on screen as the shell presents it.
class KRXRadioStreamPlaybackTest : public radiotest::PlaybackTest {
protected:
    KRXRadioStreamPlaybackTest() {
        V streamTrack = V::dictionary({{"kind", "stream"}, {"storeID", 3001}, {"title", "On air"},
                                       {"contentURL", "http://127.0.0.1:9/stream.m3u8"},
                                       {"trackInfo", V::dictionary({{"t", 3001}})},
                                       {"adInfo", V::dictionary({{"slotIdentifier", "g1"}, {"isGatewayAdSlot", true}})}});
        V fields = V::dictionary({{"stationID", 20}, {"stationHash", "h20"}, {"name", "Stream"},
                                  {"streamURL", "http://127.0.0.1:9/stream.m3u8"}});
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) {
            V withTracks = fields;
            withTracks.setObjectForKey(V::array({streamTrack}), "tracks");
            V stations = fixture["stations"];
            stations.append(withTracks);
            fixture.setObjectForKey(stations, "stations");
        });
        streamStation = pf::make<KRXRadioStation>(client, pf::make<RadioStation>(fields));
        stream = pf::make<KRXRadioStreamingItem>(client, streamStation->radioStation(),
                                                 pf::dynamicCast<RadioStreamTrack>(RadioTrack::trackWithDictionary(streamTrack)));
        manager->manageExternallyPresentedPlayerController(pf::make<RecordingPlayerController>(player));
        // The shell's own screen at the root, under whatever the radio puts up.
        mainStack.stack()->pushController(pf::make<RecordingController>("root", std::make_shared<std::vector<std::string>>()));
    }
    ~KRXRadioStreamPlaybackTest() override { manager->manageExternallyPresentedPlayerController(nullptr); }

    void entryAds(int count) {
        V ads = V::array();
        for (int i = 0; i < count; ++i) ads.append(V::dictionary({{"PXAdIdentifier", "e" + std::to_string(i)}, {"PXCreativeType", 5}}));
        pf::AdmoraStandIn::shared().scriptSlotAnswer(ads, ads);
    }
    void startStream() {
        start(streamStation, items({stream}), completion);
        ASSERT_TRUE(spinMainUntil([&] { return !completion.calls.empty(); }));
        EXPECT_EQ(completion.calls[0].first, 1);
    }
    static bool isPlaceholder(GXController* controller) {
        return controller && std::type_index(typeid(*controller)) == std::type_index(typeid(GXViewController));
    }

    MainStackScope mainStack;
    pf::Ref<KRXRadioStation> streamStation;
    pf::Ref<KRXRadioStreamingItem> stream;
    Completion completion;
};

TEST_F(KRXRadioStreamPlaybackTest, EntryAdsPlayOnTheirOwnThenTheStreamTakesOver) {
    entryAds(2);
    startStream();
    EXPECT_EQ(listIDs(), (std::vector<V>{V("ad"), V("ad")}));
    EXPECT_EQ(client->currentPlayingStation(), pf::Ref<KRXDataCollection>(streamStation));

    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerPlaylistAssetPlayedToEndTime, player.get());
    bool placeholderShown = false;
    for (int turn = 0; turn < 20; ++turn) {
        if (isPlaceholder(mainStack.stack()->peekController())) placeholderShown = true;
        pf::RunLoop::main()->runOnce(0);
    }
    EXPECT_TRUE(placeholderShown);
    // The stack's transitions take their time; then the placeholder has removed itself.
    EXPECT_TRUE(spinMainUntil([&] {
        for (const auto& controller : mainStack.stack()->controllers())
            if (isPlaceholder(controller.get())) return false;
        return true;
    }));
    // The second entry ad does not play: the stream replaced the list.
    for (const auto& id : listIDs()) EXPECT_NE(id, V("ad"));
    EXPECT_EQ(player->currentItem(), pf::Ref<KRXDataItem>(stream));
    EXPECT_EQ(client->currentPlayingStation(), pf::Ref<KRXDataCollection>(streamStation));
}

TEST_F(KRXRadioStreamPlaybackTest, AStopDuringTheEntryAdsLeavesTheStationUnstarted) {
    entryAds(1);
    startStream();
    ASSERT_EQ(listIDs(), std::vector<V>{V("ad")});
    player->stop(7);
    drain();
    EXPECT_FALSE(client->currentPlayingStation());
    EXPECT_EQ(player->listsSet, 1);
    // A later end of the same player is no entry ad's any more.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerPlaylistAssetPlayedToEndTime, player.get());
    drain();
    EXPECT_EQ(player->listsSet, 1);
}

TEST_F(KRXRadioStreamPlaybackTest, WithoutEntryAdsTheStreamPlaysDirectly) {
    startStream();
    EXPECT_EQ(player->listsSet, 1);
    for (const auto& id : listIDs()) EXPECT_NE(id, V("ad"));
    EXPECT_EQ(player->currentItem(), pf::Ref<KRXDataItem>(stream));
    // A stream's changes of item schedule nothing. The start's own items query may still be on its
    // way to the service; it counts before the change, not after it.
    ASSERT_TRUE(spinMainUntil([&] { return !client->playbackItemsQuery(); }));
    size_t requests = radiotest::requestsOf("RadioGetTracksRequest").size();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    drain();
    EXPECT_EQ(radiotest::requestsOf("RadioGetTracksRequest").size(), requests);
}

}  // namespace
