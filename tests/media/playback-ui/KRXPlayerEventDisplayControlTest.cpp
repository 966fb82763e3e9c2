/*
 * Drives a player item through a fake media pipeline with chosen transfers, then checks the text a
 * pop-up makes of the figures. The fixture builds the history in order: the player and its
 * pipeline, readiness, playlists, transfers, then a stall and dropped frames. Tests show the
 * pop-up through static methods and look for it in the shared panel, or make the control directly
 * and lay it out to get its text. The pop-up's position is static and outlives a single control,
 * so the setup resets it.
 */
#include "media/playback-ui/KRXPlayerEventDisplayControl.h"

#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controls/GXTextControl.h"

#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

class KRXPlayerEventDisplayTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        KRXPlayerEventDisplayControl::resetPositionForTesting();
    }
    void TearDown() override {
        // The pop-up is taken down and the player let go before the base class tears the harness
        // down.
        KRXPlayerEventDisplayControl::hidePlaybackEventPopup();
        player = nullptr;
        UIHarnessTest::TearDown();
    }

    // An item of the fake backend that played one variant of 998 bit/s from two hosts:
    // 1,000,000 bytes in 3.2 s of transfers over 8 s of segments, the last segment at 999 bit/s,
    // with 3 dropped frames and one stall.
    pf::Ref<PFPlayerItem> playedItem(bool withSegments = true) {
        pf::URL master = pf::URL::URLWithString("http://127.0.0.1:9/master.m3u8");
        auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(master));
        player = PFQueuePlayer::queuePlayerWithItems({item});
        player->play();
        // Fetched after play(), when the last pipeline made is the one for this item.
        auto fake = fakes.made().back();
        pf::MediaTrackInfo video;
        video.mediaType = "vide";
        video.formatSubType = "avc1";
        video.width = 320;
        video.height = 240;
        fake->becomeReady(pf::MediaTime::makeWithSeconds(8), {video});
        auto loads = fake->loadContext();
        (void)loads->readPlaylist(master, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=998\nmedia.m3u8\n");
        (void)loads->readPlaylist(master.resolve("media.m3u8"),
                                  "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nseg0.ts\n#EXTINF:4,\nseg1.ts\n#EXT-X-ENDLIST\n");
        // Notes the transfer first and signals the change second, so a reader woken by the signal
        // finds the new transfer included.
        auto load = [&](const char* path, uint64_t bytes, double seconds, const char* host, bool playlist) {
            pf::MediaLoadContext::Transfer transfer;
            transfer.url = master.resolve(path);
            transfer.bytes = bytes;
            transfer.seconds = seconds;
            transfer.isPlaylist = playlist;
            transfer.serverAddress = host;
            transfer.statusCode = 200;
            loads->noteTransfer(transfer);
            fake->loadsChanged();
        };
        // The host changes between the two playlists, stays for the first segment and changes back
        // for the last. That makes two switches with segments and one without.
        load("master.m3u8", 100, 0.1, "10.0.0.1", true);
        load("media.m3u8", 100, 0.1, "10.0.0.2", true);
        if (withSegments) {
            // The odd durations cancel out: both segments take 3.0 s together, 3.2 s with the
            // playlists. The last one moves 8 bits in 8/999 s, which is 999 bit/s.
            load("seg0.ts", 999799, 3.0 - 8.0 / 999, "10.0.0.2", false);
            load("seg1.ts", 1, 8.0 / 999, "10.0.0.1", false);
        }
        // The fall from 100 to 20 and the return to 100 make the one stall.
        fake->buffer(100);
        fake->buffer(20);
        fake->buffer(100);
        fake->setDroppedVideoFrames(3);
        return item;
    }

    GXControl* shownPopUp() const {
        // Gives null both when there is no panel and when none of its controls carries the
        // identifier. The result is a plain pointer to a control the panel holds, so don't use it
        // after hiding the pop-up.
        GXPopPanelControl* panel = GXPopUpManager::sharedInstance()->panel();
        if (!panel) return nullptr;
        for (const auto& control : panel->subviews())
            if (control->valueForKey(kGXPopUpIdentifierKey).stringValue() == "streamSwitch") return control.get();
        return nullptr;
    }

    vtest::FakeMediaPipeline::Install fakes;
    pf::Ref<PFQueuePlayer> player;
};

}  // namespace

TEST(KRXPlayerEventDisplayControl, BitRatesReadInTheirUnit) {
    struct Case {
        double bitsPerSecond;
        double value;
        const char* units;
    } cases[] = {{998, 998, "bps"}, {999, 0.999, "kbps"}, {998999, 998.999, "kbps"}, {999999, 0.999999, "Mbps"}, {0, 0, "bps"}};
    // The step to the next unit comes just short of the thousand: 998 stays in bps, but 999
    // already reads 0.999 kbps and 999999 reads 0.999999 Mbps.
    for (const auto& c : cases) {
        // Starting at -1 keeps the zero case from passing unless the method really writes a value.
        double value = -1;
        std::string units;
        KRXPlayerEventDisplayControl::_readableBitRateAndUnitsStringForBitsPerSecond(&value, &units, c.bitsPerSecond);
        EXPECT_DOUBLE_EQ(value, c.value) << c.bitsPerSecond;
        EXPECT_EQ(units, c.units) << c.bitsPerSecond;
    }
    double value = 0;
    std::string units;
    // Bytes become bits first: 250000 x 8 / 2 s = 1,000,000 bit/s.
    KRXPlayerEventDisplayControl::_readableBitRateAndUnitsStringForBytesAndDuration(&value, &units, 250000, 2);
    EXPECT_DOUBLE_EQ(value, 1);
    EXPECT_EQ(units, "Mbps");
}

TEST_F(KRXPlayerEventDisplayTest, ShowsTheLatestEventsFiguresInTheTopCornerAtOnce) {
    auto item = playedItem();
    KRXPlayerEventDisplayControl::showPlaybackEventPopup(item.get());
    GXControl* shown = shownPopUp();
    ASSERT_TRUE(shown) << "posted to show at once";
    EXPECT_EQ(shown->valueForKey(kGXPopUpLayoutPreferredPositionKey).intValue(), 9);
    const pf::Value& size = shown->valueForKey(kGXProportionalSizeKey);
    EXPECT_DOUBLE_EQ(size.objectForKey("width").doubleValue(), 0.4);
    EXPECT_DOUBLE_EQ(size.objectForKey("height").doubleValue(), 0.1);
    EXPECT_DOUBLE_EQ(shown->valueForKey(kGXPopUpDisplayDurationKey).doubleValue(), 120);

    auto* popUp = dynamic_cast<KRXPlayerEventDisplayControl*>(shown);
    ASSERT_TRUE(popUp);
    popUp->layoutSubcontrols();
    // The bandwidth is all bits over the transfer time, 8,000,000 / 3.2 = 2.5 Mbps. The average
    // bitrate divides the same bits by the 8 s of media, giving 1 Mbps. The last segment's 999
    // bit/s becomes 0.999 kbps and is rounded to 1.00.
    EXPECT_EQ(popUp->displayText()->text(),
              "b/w: 2.50Mbps\n(adv: 998.00bps)\navg. bitrate:1.00Mbps\ncurrentObservedBitrate: 1.00kbps\n"
              "switches: 2\ndrops: 3\n stalls: 1\n320 x 240");
    pf::Rect frame = popUp->displayText()->frame();
    EXPECT_NEAR(frame.origin.x, -57.6, 0.01);
    EXPECT_NEAR(frame.origin.y, -166.67, 0.01);
    EXPECT_NEAR(frame.size.width, 288, 0.01);
    EXPECT_NEAR(frame.size.height, 250, 0.01);

    KRXPlayerEventDisplayControl::hidePlaybackEventPopup();
    ui().settle();
    EXPECT_FALSE(shownPopUp());
}

TEST_F(KRXPlayerEventDisplayTest, WithoutSegmentsOrWithoutItsItemTheFiguresReadAsZeros) {
    auto item = playedItem(false);
    auto control = pf::make<KRXPlayerEventDisplayControl>(item.get());
    control->layoutSubcontrols();
    // The two playlists alone give 200 bytes in 0.2 s, or 8 kbps. Without segments there is no
    // media time to divide by, so the average's line holds just a tab.
    EXPECT_EQ(control->displayText()->text(),
              "b/w: 8.00kbps\n(adv: 998.00bps)\n\t\ncurrentObservedBitrate: 0.00bps\nswitches: 1\ndrops: 3\n stalls: 1\n320 x 240");
    // Both the player and the local reference must go before the item can. The control doesn't
    // keep it alive, so the next layout finds no item and prints zeros, without the picture size
    // at the end.
    player = nullptr;
    item = nullptr;
    control->layoutSubcontrols();
    EXPECT_EQ(control->displayText()->text(),
              "b/w: 0.00bps\n(adv: 0.00bps)\n\t\ncurrentObservedBitrate: 0.00bps\nswitches: 0\ndrops: 0\n stalls: 0\n");
}

TEST_F(KRXPlayerEventDisplayTest, EverySeventhPopUpMovesToTheNextCorner) {
    auto item = playedItem();
    std::vector<uint32_t> positions;
    for (int i = 1; i <= 28; ++i) {
        KRXPlayerEventDisplayControl::showPlaybackEventPopup(item.get());
        positions.push_back(KRXPlayerEventDisplayControl::positionCode());
    }
    // The list counts from 0, so show i is at i - 1. The position moves on shows 7, 14, 21 and 28,
    // and the last move is back to 9: four corners of seven shows make a full round.
    for (int i : {1, 6}) EXPECT_EQ(positions[i - 1], 9u) << i;
    EXPECT_EQ(positions[6], 5u);
    EXPECT_EQ(positions[13], 6u);
    EXPECT_EQ(positions[20], 10u);
    EXPECT_EQ(positions[27], 9u);
    // The eighth show stays in the corner the seventh moved to.
    EXPECT_EQ(positions[7], 5u);
}
