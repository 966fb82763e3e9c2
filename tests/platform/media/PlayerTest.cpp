/*
 * Drives assets, items and players from loading to the end of playback and checks the order in
 * which observers hear of it. The MediaPlayerTest cases work on files under a TestRoot and turn
 * the main loop in real time until a result comes. The MediaPlayerFake cases install a ManualClock
 * and a FakeMediaPipeline before they make the item, then script what the pipeline reports. In
 * both, a MediaRecorder gathers property changes and notifications as strings in order of arrival,
 * so one comparison of its list covers order, number and values. Observers are attached before the
 * step they watch, or its first events would be missed.
 */
#include "platform/base/Digest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayer.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "tests/platform/media/MediaRecorder.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/media/TimedMetadataStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

const std::vector<std::string> kPlayerKeys = {
    "tracks", "availableMediaCharacteristicsWithMediaSelectionOptions", "availableChapterLocales", "duration",
    "availableMetadataFormats", "preferredSoundCheckVolumeNormalization", "playable", "metadata"};

pf::Ref<PFPlayerItem> itemFor(const std::string& path) {
    return PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(path)));
}

// gtest builds a new fixture object for each test, so every test starts with a TestRoot of its own
// and clip names may repeat between tests.
class MediaPlayerTest : public testing::Test {
protected:
    vtest::TestRoot root;
};

}  // namespace

TEST_F(MediaPlayerTest, AssetLoadsEveryKeyOfAClipWithItsDigestAndDuration) {
    std::string clip = vtest::TestMedia::mp4(root.path(), "clip.mp4", 2);
    ASSERT_FALSE(clip.empty());
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip));
    std::vector<std::string> keys = kPlayerKeys;
    keys.push_back("SHA1Digest");
    int completions = 0;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler(keys, [&] { ++completions; });
    // The status is read before the main loop turns: the request itself marks the key as loading,
    // and the answer comes later.
    EXPECT_EQ(asset->statusOfValueForKeyError("duration"), PFKeyValueStatusLoading);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return completions > 0; }));
    // One completion stands for all nine keys, so each key's own status has to be asked. The error
    // is declared inside the loop so that one key's failure is not reported for the next.
    for (const std::string& key : keys) {
        pf::Ref<pf::Error> error;
        EXPECT_EQ(asset->statusOfValueForKeyError(key, &error), PFKeyValueStatusLoaded)
            << key << ": " << (error ? error->description() : "");
    }

    std::string out;
    ASSERT_TRUE(vtest::TestMedia::run("openssl dgst -sha1 -r '" + clip + "'", &out));
    // With -r, openssl prints the digest first and the file name after it; a SHA-1 digest is 20
    // bytes, so its hex form is the first 40 characters.
    EXPECT_EQ(pf::hexString(asset->sha1Digest()), out.substr(0, 40));

    ASSERT_TRUE(vtest::TestMedia::run("gst-discoverer-1.0 '" + clip + "'", &out)) << out;
    // The match holds iterators into out, so out must not change until the three groups have been
    // read.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("Duration: (\\d+):(\\d+):([0-9.]+)"))) << out;
    // Hours, minutes and seconds are added up, so "0:00:02.000" gives 0 * 3600 + 0 * 60 + 2.0 =
    // 2.0 seconds. This is a measure of the duration taken independently of the asset.
    double expected = std::stod(m[1]) * 3600 + std::stod(m[2]) * 60 + std::stod(m[3]);
    EXPECT_NEAR(asset->duration().seconds(), expected, 0.05);

    EXPECT_TRUE(asset->isPlayable());
    ASSERT_EQ(asset->tracksWithMediaType(PFMediaTypeVideo).size(), 1u);
    EXPECT_EQ(asset->tracksWithMediaType(PFMediaTypeVideo)[0]->formatSubType(), "avc1");
    ASSERT_EQ(asset->tracksWithMediaType(PFMediaTypeAudio).size(), 1u);
    EXPECT_EQ(asset->tracksWithMediaType(PFMediaTypeAudio)[0]->formatSubType(), "mp4a");

    // Keys already loaded complete again without loading, still through the run loop.
    bool again = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"duration"}, [&] { again = true; });
    // Even with the value at hand the handler does not run inside the call, so a caller may finish
    // its own set-up after asking.
    EXPECT_FALSE(again);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return again; }));
}

TEST_F(MediaPlayerTest, AssetKeysOfAMissingFileOrAnUnknownKeyFailWithAnError) {
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(root.path() + "/missing.mp4"));
    bool done = false;
    // A single request mixes keys that fail with one that loads. The handler still runs, which
    // means that the request is over and not that it succeeded.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"duration", "SHA1Digest", "playable", "bogus"},
                                                            [&] { done = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
    for (const char* key : {"duration", "SHA1Digest", "bogus"}) {
        pf::Ref<pf::Error> error;
        EXPECT_EQ(asset->statusOfValueForKeyError(key, &error), PFKeyValueStatusFailed) << key;
        EXPECT_TRUE(error) << key;
    }
    // That it cannot be played is an answer, not a failure.
    EXPECT_EQ(asset->statusOfValueForKeyError("playable"), PFKeyValueStatusLoaded);
    EXPECT_FALSE(asset->isPlayable());
}

TEST_F(MediaPlayerTest, CancellingMarksLoadingKeysCancelledAndCompletesOnce) {
    std::string clip = vtest::TestMedia::mp4(root.path(), "clip.mp4", 1);
    ASSERT_FALSE(clip.empty());
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip));
    int completions = 0;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"duration"}, [&] { ++completions; });
    // Cancelled before the main loop has turned, so the duration cannot have been delivered yet.
    asset->cancelLoading();
    pf::Ref<pf::Error> error;
    EXPECT_EQ(asset->statusOfValueForKeyError("duration", &error), PFKeyValueStatusCancelled);
    EXPECT_TRUE(error);
    // The worker's late answer must not complete it a second time nor undo the cancel.
    vtest::runMainLoopUntil([] { return false; }, 1.5);
    // The wait above has a condition that is never met, so it turns the loop for its full 1.5
    // seconds. A count of exactly 1 says two things: the cancel does run the handler, and the late
    // answer does not run it again.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(asset->statusOfValueForKeyError("duration"), PFKeyValueStatusCancelled);
}

TEST_F(MediaPlayerTest, AClipPlaysToItsEndHeadlessAndPausesThere) {
    std::string clip = vtest::TestMedia::mp4(root.path(), "clip.mp4", 2);
    ASSERT_FALSE(clip.empty());
    auto item = itemFor(clip);
    auto recorder = pf::make<MediaRecorder>();
    recorder->observe(item.get(), "status");
    recorder->observe(item.get(), "playbackLikelyToKeepUp");
    recorder->listen(PFPlayerItemDidPlayToEndTimeNotification, item.get());
    // The item has no player yet, and its status stays unknown until one opens it.
    EXPECT_EQ(item->status(), PFPlayerItemStatusUnknown);

    auto player = PFPlayer::playerWithPlayerItem(item);
    player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    recorder->observe(player.get(), "rate");
    int ticks = 0;
    // The token is what removeTimeObserver takes at the end of the test, while ticks, which the
    // block holds by reference, is still in scope.
    auto token = player->addPeriodicTimeObserverForIntervalQueueUsingBlock(pf::MediaTime::makeWithSeconds(0.2), nullptr,
                                                                           [&](pf::MediaTime) { ++ticks; });
    player->play();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder->count(PFPlayerItemDidPlayToEndTimeNotification) > 0; }));
    vtest::runMainLoopUntil([] { return false; }, 0.3);  // a second end notice would come now

    EXPECT_EQ(item->status(), PFPlayerItemStatusReadyToPlay);
    EXPECT_EQ(recorder->count(PFPlayerItemDidPlayToEndTimeNotification), 1u);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_NEAR(item->duration().seconds(), 2.0, 0.1);
    EXPECT_NEAR(player->currentTime().seconds(), item->duration().seconds(), 0.1);
    EXPECT_TRUE(item->hasEnabledVideo());
    // At 0.2 seconds over a 2 second clip about ten ticks are due; the low bound leaves room for a
    // slow machine.
    EXPECT_GT(ticks, 2);
    // The rate changes as soon as play is called, before the item is ready. At the end the notice
    // comes first and the pause after it, and the single playbackLikelyToKeepUp means that
    // playback did not stall on the way.
    std::vector<std::string> expected = {"rate=1", "status=1", "playbackLikelyToKeepUp=1",
                                         PFPlayerItemDidPlayToEndTimeNotification, "rate=0"};
    EXPECT_EQ(recorder->events(), expected);
    player->removeTimeObserver(token);
    recorder->stop();
}

TEST_F(MediaPlayerTest, PlayingStopsAtTheForwardEndTime) {
    std::string clip = vtest::TestMedia::mp4(root.path(), "clip.mp4", 2);
    ASSERT_FALSE(clip.empty());
    auto item = itemFor(clip);
    item->setForwardPlaybackEndTime(pf::MediaTime::makeWithSeconds(0.8));
    auto recorder = pf::make<MediaRecorder>();
    recorder->listen(PFPlayerItemDidPlayToEndTimeNotification, item.get());
    auto player = PFPlayer::playerWithPlayerItem(item);
    player->play();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder->count(PFPlayerItemDidPlayToEndTimeNotification) > 0; }));
    // The end time cuts playback short and gives the usual end notice, but the item's duration
    // remains that of the whole clip.
    EXPECT_NEAR(item->currentTime().seconds(), 0.8, 0.1);
    EXPECT_NEAR(item->duration().seconds(), 2.0, 0.1);
    recorder->stop();
}

TEST_F(MediaPlayerTest, AMissingFileFailsItsItemWithAnError) {
    auto item = itemFor(root.path() + "/missing.mp4");
    auto player = PFPlayer::playerWithPlayerItem(item);
    player->play();
    // Waits for any status other than unknown, so a wrong outcome fails at the next check instead
    // of running into the time limit.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return item->status() != PFPlayerItemStatusUnknown; }));
    EXPECT_EQ(item->status(), PFPlayerItemStatusFailed);
    ASSERT_TRUE(item->error());
    EXPECT_EQ(item->error()->domain(), PFMediaErrorDomain);
}

TEST_F(MediaPlayerTest, SeekingAPausedClipLandsOnTheTargetAndCompletesOnce) {
    std::string clip = vtest::TestMedia::mp4(root.path(), "clip.mp4", 2);
    ASSERT_FALSE(clip.empty());
    auto item = itemFor(clip);
    auto player = PFPlayer::playerWithPlayerItem(item);
    // Asked before the item is ready: it seeks when it is.
    std::vector<bool> results;
    // Zero tolerance on both sides asks for the exact time and not for a nearby frame that is
    // cheaper to reach.
    item->seekToTimeToleranceBeforeToleranceAfterCompletionHandler(pf::MediaTime::makeWithSeconds(0.5), pf::MediaTime::zero(),
                                                                   pf::MediaTime::zero(), [&](bool f) { results.push_back(f); });
    // Takes the place of the seek to 0.5, which is still waiting for the item. The earlier handler
    // is then called with false and this one with true, so both callers get an answer.
    item->seekToTimeToleranceBeforeToleranceAfterCompletionHandler(pf::MediaTime::makeWithSeconds(1.2), pf::MediaTime::zero(),
                                                                   pf::MediaTime::zero(), [&](bool f) { results.push_back(f); });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_NEAR(item->currentTime().seconds(), 1.2, 0.05);
    // Seeking must not start a paused player.
    EXPECT_EQ(player->rate(), 0);
}

TEST_F(MediaPlayerTest, QueuedClipsAdvanceOrStayByTheActionAtItemEnd) {
    std::string first = vtest::TestMedia::mp4(root.path(), "a.mp4", 1);
    std::string second = vtest::TestMedia::mp4(root.path(), "b.mp4", 1);
    ASSERT_FALSE(first.empty() || second.empty());

    for (int action : {PFPlayerActionAtItemEndAdvance, PFPlayerActionAtItemEndNone}) {
        SCOPED_TRACE(action);
        // New items for each action, so that the second round does not begin with items that were
        // already opened or played; the clip files are shared.
        auto a = itemFor(first);
        auto b = itemFor(second);
        auto player = PFQueuePlayer::queuePlayerWithItems({a, b});
        player->setActionAtItemEnd(action);
        auto recorder = pf::make<MediaRecorder>();
        // With the Prior option a change is reported twice, before it happens as
        // "currentItem:prior" and afterwards as "currentItem".
        recorder->observe(player.get(), "currentItem", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionPrior);
        recorder->listen(PFPlayerItemDidPlayToEndTimeNotification, a.get());
        // The next item is opened while the first is still waiting to play.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return b->status() == PFPlayerItemStatusReadyToPlay; }));
        // Opening b ahead of time must not make it the current item.
        EXPECT_EQ(player->currentItem(), a.get());
        player->play();
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder->count(PFPlayerItemDidPlayToEndTimeNotification) > 0; }));
        if (action == PFPlayerActionAtItemEndAdvance) {
            // The end notice comes before the queue moves on, so a listener that runs in between
            // still belongs to the old item.
            std::vector<std::string> expected = {PFPlayerItemDidPlayToEndTimeNotification, "currentItem:prior", "currentItem"};
            EXPECT_EQ(recorder->events(), expected);
            EXPECT_EQ(player->currentItem(), b.get());
            // The finished item leaves the queue, which goes from two items to one, and the rate
            // stays at 1 so that b plays without another call to play.
            EXPECT_EQ(player->items().size(), 1u);
            EXPECT_EQ(player->rate(), 1);
            ASSERT_TRUE(vtest::runMainLoopUntil([&] { return b->status() == PFPlayerItemStatusReadyToPlay; }));
        } else {
            // Gives a late advance 0.3 seconds to show itself; with the None action both items
            // stay in the queue.
            vtest::runMainLoopUntil([] { return false; }, 0.3);
            EXPECT_EQ(recorder->events(), std::vector<std::string>{PFPlayerItemDidPlayToEndTimeNotification});
            EXPECT_EQ(player->currentItem(), a.get());
            EXPECT_EQ(player->items().size(), 2u);
        }
        recorder->stop();
        player->removeAllItems();
    }
}

TEST(MediaPlayerFake, ScriptedEventsReachObserversInOrderOnTheManualClock) {
    auto clock = pf::ManualClock::install();
    vtest::FakeMediaPipeline::Install fakes;
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m3u8"));
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    auto recorder = pf::make<MediaRecorder>();
    recorder->observe(item.get(), "status");
    recorder->observe(item.get(), "playbackLikelyToKeepUp");
    recorder->listen(PFPlayerItemPlaybackStalledNotification, item.get());
    recorder->listen(PFPlayerItemDidPlayToEndTimeNotification, item.get());
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    player->play();
    // One item must have led to exactly one pipeline; the assertion also guards the index below.
    ASSERT_EQ(fakes.made().size(), 1u);
    auto fake = fakes.made()[0];
    EXPECT_TRUE(fake->isPrepared());

    // The script in clock time: ready at 0.5, the buffer falls to 20 at 3.0 and playback stalls,
    // it is full again at 4.0, and the end comes at 10.5. The calls may stand here together
    // because they run when the clock gets there.
    fake->after(0.5, [](auto& f) { f.becomeReady(pf::MediaTime::makeWithSeconds(10)); });
    fake->after(3.0, [](auto& f) { f.buffer(20); });
    fake->after(4.0, [](auto& f) { f.buffer(100); });
    fake->after(10.5, [](auto& f) { f.reachEnd(); });
    // 120 steps of 0.1 make 12 seconds, past the last event at 10.5. The loop is run after each
    // step, without waiting, so that whatever has fallen due is delivered before time moves on.
    for (int i = 0; i < 120; ++i) {
        clock->advance(0.1);
        pf::RunLoop::main()->runOnce(0);
    }
    std::vector<std::string> expected = {"status=1", "playbackLikelyToKeepUp=1", "playbackLikelyToKeepUp=0",
                                         PFPlayerItemPlaybackStalledNotification, "playbackLikelyToKeepUp=1",
                                         PFPlayerItemDidPlayToEndTimeNotification};
    EXPECT_EQ(recorder->events(), expected);
    // No action was set, so the queue advances at the end; with nothing left to play it lets go of
    // the pipeline and has no current item.
    EXPECT_TRUE(fake->isDetached());
    EXPECT_EQ(player->currentItem(), nullptr);
    recorder->stop();
    // The current clock is set through a static call and would otherwise outlast this test.
    pf::Clock::setCurrent(nullptr);
}

TEST(MediaPlayerFake, ScriptedTimedMetadataArrivesWhenThePositionReachesItAndAnOlderTagChangesNothing) {
    auto clock = pf::ManualClock::install();
    vtest::FakeMediaPipeline::Install fakes;
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m3u8")));
    std::vector<std::pair<std::string, double>> changes;  // title, position
    auto recorder = pf::make<MediaRecorder>();
    recorder->observe(item.get(), "timedMetadata");
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    player->play();
    ASSERT_EQ(fakes.made().size(), 1u);
    auto fake = fakes.made()[0];
    // An ID3 text frame begins with a byte for its encoding, 0 being Latin-1. It is built with a
    // count because the literal "\0" would convert to an empty string.
    auto title = [](const std::string& text) { return vtest::id3Tag(vtest::id3Frame("TIT2", std::string(1, '\0') + text)); };
    fake->becomeReady(pf::MediaTime::makeWithSeconds(10));
    // Both arrive well ahead of their times, as segments do.
    fake->carryTimedMetadata(1.0, title("A"));
    fake->carryTimedMetadata(2.5, title("B"));
    // Arrives at 3.0 but is meant for 0.5, while B from 2.5 is showing. It must not replace B,
    // which the count of two changes below confirms.
    fake->after(3.0, [&](auto& f) { f.carryTimedMetadata(0.5, title("Old")); });
    size_t seen = 0;
    // 40 steps of 0.1 bring the position to about 4 seconds, beyond both tags and the late one but
    // well before the end at 10.
    for (int i = 0; i < 40; ++i) {
        clock->advance(0.1);
        pf::RunLoop::main()->runOnce(0);
        // The recorder serves as a change counter here: when it has grown, the item's present
        // title and position are noted together.
        if (recorder->events().size() != seen) {
            seen = recorder->events().size();
            auto items = PFMetadataItem::itemsOfValue(item->timedMetadata());
            changes.emplace_back(items.empty() ? "" : items[0]->stringValue(), item->currentTime().seconds());
        }
    }
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, "A");
    // A tag may show 0.05 seconds early and 0.25 late, so A has to appear between 0.95 and 1.25;
    // the slack covers the clock's steps of 0.1.
    EXPECT_GE(changes[0].second, 1.0 - 0.05);
    EXPECT_LE(changes[0].second, 1.0 + 0.25);
    EXPECT_EQ(changes[1].first, "B");
    EXPECT_GE(changes[1].second, 2.5 - 0.05);
    EXPECT_LE(changes[1].second, 2.5 + 0.25);

    // After a seek back the stream's tags count again.
    item->seekToTime(pf::MediaTime::makeWithSeconds(0.2));
    // The fake ends a seek when told to, so this has to come before the next tag is sent.
    fake->finishSeek();
    fake->carryTimedMetadata(0.5, title("Again"));
    // Ten steps take the position from 0.2 to about 1.2, past the new tag at 0.5. That time is
    // older than B's, yet it counts because the position has gone back.
    for (int i = 0; i < 10; ++i) {
        clock->advance(0.1);
        pf::RunLoop::main()->runOnce(0);
    }
    auto items = PFMetadataItem::itemsOfValue(item->timedMetadata());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->stringValue(), "Again");
    recorder->stop();
    player->removeAllItems();
    pf::Clock::setCurrent(nullptr);
}

TEST(MediaPlayerFake, EachVariantsAccessLogEventCountsTheStallsWhileItPlayed) {
    auto clock = pf::ManualClock::install();
    vtest::FakeMediaPipeline::Install fakes;
    pf::URL master = pf::URL::URLWithString("http://127.0.0.1:9/master.m3u8");
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(master));
    auto recorder = pf::make<MediaRecorder>();
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    player->play();
    auto fake = fakes.made().at(0);
    fake->becomeReady(pf::MediaTime::makeWithSeconds(10));
    // Observed only after the item has become ready, so that a change of tracks at that point is
    // not counted below.
    recorder->observe(item.get(), "tracks");
    auto loads = fake->loadContext();
    auto load = [&](const std::string& path, bool playlist) {
        pf::MediaLoadContext::Transfer transfer;
        transfer.url = master.resolve(path);
        transfer.bytes = 1000;
        transfer.seconds = 0.01;
        transfer.isPlaylist = playlist;
        transfer.serverAddress = "127.0.0.1";
        transfer.statusCode = 200;
        // The transfer is noted first and announced second, so whoever reacts to the announcement
        // finds it in the context.
        loads->noteTransfer(transfer);
        fake->loadsChanged();
    };
    (void)loads->readPlaylist(master, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nlow.m3u8\n"
                                      "#EXT-X-STREAM-INF:BANDWIDTH=900000\nhigh.m3u8\n");
    // The context has just read both variants and their bandwidths from the master playlist. Three
    // playlists are loaded but two log events result, since the master is not a variant itself.
    load("master.m3u8", true);
    load("low.m3u8", true);
    load("low0.ts", false);
    // One fall and recovery of the buffer while the low variant is in use: a single stall, charged
    // to the first event.
    fake->buffer(20);
    fake->buffer(100);
    load("high.m3u8", true);
    load("high1.ts", false);
    load("high2.ts", false);
    // Two more stalls after the move to the high variant. They belong to the second event and must
    // leave the first one's count at 1.
    for (int i = 0; i < 2; ++i) {
        fake->buffer(20);
        fake->buffer(100);
    }
    // The clock has not been advanced nor the loop run in this test, so the log has to be kept up
    // to date within the calls above.
    auto log = item->accessLog();
    ASSERT_TRUE(log);
    ASSERT_EQ(log->events().size(), 2u);
    EXPECT_EQ(log->events()[0]->indicatedBitrate, 100000);
    EXPECT_EQ(log->events()[0]->numberOfStalls, 1);
    // Playlists are not counted as segments: of low.m3u8 and low0.ts only the latter adds to the
    // number.
    EXPECT_EQ(log->events()[0]->numberOfSegmentsDownloaded, 1);
    EXPECT_EQ(log->events()[1]->indicatedBitrate, 900000);
    EXPECT_EQ(log->events()[1]->numberOfStalls, 2);
    EXPECT_EQ(log->events()[1]->numberOfSegmentsDownloaded, 2);
    EXPECT_EQ(recorder->count("tracks"), 1u);  // the move
    recorder->stop();
    player->removeAllItems();
    pf::Clock::setCurrent(nullptr);
}
