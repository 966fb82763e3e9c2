/*
 * Plays a short HLS stream from a local server and checks that the figures in the player item's
 * access log come through unchanged as samples. The fixture writes the playlists and media that
 * both streaming tests serve. One test plays to the end, builds the info from the log, releases
 * player and item, and then compares the samples with what the server sent. Others build a log or
 * an event by hand, or edit the media playlist so that the stream counts as live.
 */
#include "media/reporting/KRXQualityOfServiceInfo.h"
#include "media/reporting/KRXQualityOfServiceSample.h"

#include "media/player/HNAVPlayer.h"
#include "platform/foundation/FileSystem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"

#include "tests/media/doubles/ScriptedHNAVPlayer.h"
#include "tests/media/doubles/SystemPlayerSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StreamTest : public testing::Test {
protected:
    void SetUp() override {
        folder = root.path() + "/hls";
        ASSERT_TRUE(pf::createDirectory(folder, true));
        ASSERT_FALSE(vtest::TestMedia::hls(folder, 3).empty());
        // The bandwidth declared here is the 800000 that the samples later report as indicated
        // bitrate. The media playlist is named relatively, so it resolves against whatever port
        // the server takes.
        ASSERT_TRUE(pf::writeFileAtomically(folder + "/master.m3u8",
                                            std::string("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nmedia.m3u8\n")));
    }
    vtest::TestRoot root;
    std::string folder;
};

pf::Ref<PFPlayerItem> streamItem(const std::string& url) {
    return PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(url)));
}

}  // namespace

TEST_F(StreamTest, KRXQualityOfServiceInfoCopiesEachAccessLogEventOfAPlayedStream) {
    vtest::MediaFileServer server(folder);
    std::string master = server.url("/master.m3u8");
    auto item = streamItem(master);
    // Listening starts before play(), so the end of the stream cannot be missed.
    vtest::NotificationRecorder ended(PFPlayerItemDidPlayToEndTimeNotification);
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    player->play();
    // A failed item also ends the wait, so a broken stream shows at the status check below instead
    // of using up the 90 seconds.
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] { return !ended.received.empty() || item->status() == PFPlayerItemStatusFailed; }, 90));
    ASSERT_EQ(item->status(), PFPlayerItemStatusReadyToPlay);
    // The predicate is constantly false, so this simply runs the main loop for half a second.
    // Without it the byte total compared at the end could fall short.
    vtest::runMainLoopUntil([] { return false; }, 0.5);  // the last transfers are noted

    pf::Ref<KRXQualityOfServiceInfo> info;
    size_t events = 0;
    {
        auto log = item->accessLog();
        ASSERT_TRUE(log);
        events = log->events().size();
        info = KRXQualityOfServiceInfo::infoWithAccessLog(log.get());
    }
    uint64_t sent = server.bytesSent();
    player = nullptr;
    item = nullptr;  // the records outlive the item and its log

    ASSERT_EQ(info->samples().size(), events);
    ASSERT_GE(events, 1u);
    int64_t bytes = 0;
    for (const auto& sample : info->samples()) {
        EXPECT_EQ(sample->URI(), master);
        EXPECT_EQ(sample->serverAddress(), "127.0.0.1");
        EXPECT_EQ(sample->indicatedBitrate(), 800000);
        bytes += sample->numberOfBytesTransferred();
    }
    EXPECT_GE(info->samples().back()->numberOfSegmentsDownloaded(), 2);
    // The tolerance accepts 2.8 to 3.2 seconds of downloaded media.
    EXPECT_NEAR(info->samples().back()->segmentsDownloadedDuration(), 3.0, 0.2);
    EXPECT_GT(info->samples().back()->observedBitrate(), 0);
    EXPECT_EQ(uint64_t(bytes), sent);
}

TEST(KRXQualityOfServiceInfo, ALogWithoutEventsGivesAnEmptyList) {
    // A null log is accepted like a log without events: both give an info object whose list is
    // empty.
    EXPECT_TRUE(KRXQualityOfServiceInfo::infoWithAccessLog(nullptr)->samples().empty());
    auto log = pf::make<PFPlayerItemAccessLog>(std::vector<pf::Ref<PFPlayerItemAccessLogEvent>>{});
    EXPECT_TRUE(KRXQualityOfServiceInfo::infoWithAccessLog(log.get())->samples().empty());
}

TEST(KRXQualityOfServiceInfo, ASampleCopiesAllElevenFigures) {
    auto event = pf::make<PFPlayerItemAccessLogEvent>();
    // The numeric figures all differ, so two swapped fields would show. The byte count, 2^40, does
    // not fit in 32 bits, and the halves are exact in binary, so plain equality works for the
    // doubles.
    event->numberOfSegmentsDownloaded = 1;
    event->serverAddress = "10.0.0.1";
    event->numberOfServerAddressChanges = 2;
    event->URI = "http://h/p.m3u8";
    event->numberOfStalls = 3;
    event->numberOfDroppedVideoFrames = 4;
    event->segmentsDownloadedDuration = 5.5;
    event->durationWatched = 6.5;
    event->numberOfBytesTransferred = int64_t(1) << 40;
    event->observedBitrate = 7.5;
    event->indicatedBitrate = 8.5;
    auto sample = KRXQualityOfServiceSample::sampleWithAccessLogEvent(*event);
    event = nullptr;
    EXPECT_EQ(sample->numberOfSegmentsDownloaded(), 1);
    EXPECT_EQ(sample->serverAddress(), "10.0.0.1");
    EXPECT_EQ(sample->numberOfServerAddressChanges(), 2);
    EXPECT_EQ(sample->URI(), "http://h/p.m3u8");
    EXPECT_EQ(sample->numberOfStalls(), 3);
    EXPECT_EQ(sample->numberOfDroppedVideoFrames(), 4);
    EXPECT_EQ(sample->segmentsDownloadedDuration(), 5.5);
    EXPECT_EQ(sample->durationWatched(), 6.5);
    EXPECT_EQ(sample->numberOfBytesTransferred(), int64_t(1) << 40);
    EXPECT_EQ(sample->observedBitrate(), 7.5);
    EXPECT_EQ(sample->indicatedBitrate(), 8.5);
}

// An event playlist is still growing: the player answers its duration as not a number.
TEST_F(StreamTest, HNAVPlayerTakesAnEventPlaylistForLive) {
    vtest::MediaFileServer server(folder);
    auto text = pf::readTextFile(folder + "/media.m3u8");
    ASSERT_TRUE(text);
    std::string event = *text;
    // Erases from the end tag to the end of the text; erase() would throw if the tag were absent.
    // The type tag then goes in after the first newline, as the second line.
    event.erase(event.find("#EXT-X-ENDLIST"));
    event.insert(event.find('\n') + 1, "#EXT-X-PLAYLIST-TYPE:EVENT\n");
    server.setBody("/media.m3u8", event);
    auto item = streamItem(server.url("/master.m3u8"));
    auto queue = vtest::openItem(item);
    ASSERT_EQ(item->status(), PFPlayerItemStatusReadyToPlay);
    auto player = HNAVPlayer::make<ScriptedHNAVPlayer>();
    player->handOver(queue, item);
    EXPECT_TRUE(std::isnan(player->duration()));
    // The dictionary holds 0 where duration() gives NaN. The fallback of -1 tells a stored 0 from
    // a missing or non-numeric entry.
    EXPECT_EQ(player->playbackInfo().objectForKey("duration").doubleValue(-1), 0);
}
