/*
 * Drives the playback manager with a hand-set clock and hand-set byte counters, and checks what it
 * reports to the core: positions, bandwidth samples, stalls, the chosen variant and the buffering
 * throughput. The fixture installs the fake counters as the shared ones, and openPlaying brings a
 * title to state 2 at a known time with 0 bytes received. A test then moves the time and the
 * counters, calls the facade or the manager, and compares the text lines from core->takeCalls(),
 * which hands over the calls made since it was last asked.
 */
#include "platform/network/InterfaceCounters.h"
#include "tests/Duzuraz/support/PlaybackFixture.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

using duzuraztest::PlaybackOpen;

namespace {

// Received bytes by network type, as a test sets them; a type not set cannot be read.
class FakeInterfaceCounters final : public pf::InterfaceCounters {
public:
    // An unset type gives nullopt rather than 0, so a test can tell an unreadable counter from one
    // that has received nothing.
    std::optional<uint64_t> receivedBytesForType(const std::string& type) override {
        std::lock_guard guard(mLock);
        auto found = mBytes.find(type);
        if (found == mBytes.end()) return std::nullopt;
        return found->second;
    }
    // Passing nullopt removes the entry, which makes the type unreadable again.
    void set(const std::string& type, std::optional<uint64_t> bytes) {
        std::lock_guard guard(mLock);
        if (bytes) mBytes[type] = *bytes;
        else mBytes.erase(type);
    }

private:
    std::mutex mLock;
    std::map<std::string, uint64_t> mBytes;
};

// A title playing over Wi-Fi with a manual clock (monotonic and wall clock alike) that starts at
// 100 s, the counter at 0 bytes.
class PlaybackProgress : public PlaybackOpen {
protected:
    PlaybackProgress() {
        pf::InterfaceCounters::setShared(&counters);
        // Both clocks read `now` when they are called, so assigning it is enough to move time on.
        playback->setClocksForTesting([this] { return now; }, [this] { return now; });
    }
    // The destructor's body runs before the members are destroyed, so the shared pointer is
    // cleared while `counters` still exists.
    ~PlaybackProgress() override { pf::InterfaceCounters::setShared(nullptr); }

    // Leaves a title in state 2 on the "wifi" counter (type 1). A failed ASSERT ends just this
    // helper, not the test that called it. The calls made while opening are taken at the end, so a
    // test compares only what it causes itself.
    void openPlaying(std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> downloader = nullptr) {
        // Set before the opening, because the reading at that point becomes the base of the first
        // bandwidth window.
        counters.set("wifi", 0);
        playback->setNetworkInterfaceType(1);
        playback->setClocksForTesting([this] { return now; }, [this] { return now; });
        installMediaControl();
        openRunning();
        playback->mediaOpenComplete(pf::Value::dictionary({{"url", "dzhls://127.0.0.1/index.m3u8"}}),
                                    std::move(downloader));
        drainMainLoop();
        ASSERT_EQ(playback->state(), 2);
        (void)core->takeCalls();
    }
    // The position report at `at` seconds with the counter at `received`.
    std::vector<std::string> reportAt(double at, std::optional<uint64_t> received, double position = 5.0) {
        // Time and counter have to be in place before updatePts, which takes its bandwidth sample
        // during the call.
        now = at;
        counters.set("wifi", received);
        playback->updatePts(position);
        return core->takeCalls();
    }

    double now = 100.0;
    FakeInterfaceCounters counters;
};

TEST_F(PlaybackProgress, BandwidthIsSampledInWholeWindows) {
    openPlaying();
    ASSERT_EQ(playback->sampleReportWindow(), 10.0);
    EXPECT_EQ(playback->lastBwEntryTime(), 100.0);

    EXPECT_EQ(reportAt(105.0, 500000), std::vector<std::string>{"updatePts 5000"}) << "under a window";
    EXPECT_TRUE(playback->bwSamples().empty());

    // The 25 s since the base hold two whole windows. 2500000 bytes in 25 s make 1000000 bytes per
    // 10 s, hence two equal samples. The base moves on by 20 s and 2000000 bytes, not to the
    // present reading, so the remaining 5 s and 500000 bytes count towards the next window.
    EXPECT_EQ(reportAt(125.0, 2500000), std::vector<std::string>{"updatePts 5000"});
    EXPECT_EQ(playback->bwSamples(), (std::vector<uint32_t>{1000000, 1000000}));
    EXPECT_EQ(playback->lastBwEntryTime(), 120.0);
    EXPECT_EQ(playback->lastBwEntryBytes(), 2000000);

    // The counter unreadable, then going back: no sample, the window starts again from there.
    EXPECT_EQ(reportAt(131.0, std::nullopt), std::vector<std::string>{"updatePts 5000"});
    EXPECT_EQ(playback->bwSamples().size(), 2u);
    // 11 s after the base at 120 s a window was due; without a reading it is dropped and the base
    // moves to the present time.
    EXPECT_EQ(playback->lastBwEntryTime(), 131.0);
    EXPECT_EQ(reportAt(141.0, 100), std::vector<std::string>{"updatePts 5000"});
    EXPECT_EQ(playback->bwSamples().size(), 2u);
    EXPECT_EQ(playback->lastBwEntryBytes(), 100);

    // 30 s after the first sample the record goes to the trace and a new one starts.
    EXPECT_EQ(reportAt(155.0, 100 + 1400000), (std::vector<std::string>{"aggregateTrace 3", "updatePts 5000"}));
    // 14 s and 1400000 bytes since the base at 141 s give one more sample, the third, hence the 3
    // in the trace line.
    EXPECT_TRUE(playback->bwSamples().empty());

    // A long gap gives at most one span of samples.
    reportAt(1000.0, 100000000);
    // More than 80 windows have passed since the last base, yet four samples are kept, as many as
    // the next test sends for its 30 s.
    EXPECT_EQ(playback->bwSamples().size(), 4u);

    // Positions only while playing, never negative.
    EXPECT_EQ(reportAt(1001.0, 100000000, -1.0), std::vector<std::string>{});
    playback->setState(3);
    EXPECT_EQ(reportAt(1002.0, 100000000), std::vector<std::string>{});
}

// The trace's record spans 30 s of playing, whatever the date does; its start and end stay dates.
TEST_F(PlaybackProgress, TheTracesSpanIsPlayingTimeWhenTheDateSteps) {
    openPlaying();
    double wall = now;
    // The second clock now follows `wall` while the first stays on `now`, so the two can move
    // apart.
    playback->setClocksForTesting([this] { return now; }, [&wall] { return wall; });
    const struct {
        double at;
        double dateStep;
        std::vector<std::string> calls;
    } reports[] = {
        {110.0, 0, {"updatePts 5000"}},  // the first sample
        {120.0, 3600, {"updatePts 5000"}},
        {130.0, -7200, {"updatePts 5000"}},
        {140.0, 0, {"aggregateTrace 4", "updatePts 5000"}},
    };
    uint64_t received = 0;
    for (const auto& report : reports) {
        // `now` still holds the previous row's time, as reportAt moves it later, so the date gains
        // the time played plus the step. It reads 110, 3720, -3470 and -3460 in turn, and the
        // trace still goes out at 140 s, 30 s after the first sample.
        wall += (report.at - now) + report.dateStep;
        received += 1000000;
        EXPECT_EQ(reportAt(report.at, received), report.calls) << report.at;
    }
}

TEST_F(PlaybackProgress, AccessLogGivesBytesStallsAndObservedBitrate) {
    openPlaying();
    auto event = [](int32_t segments, double observed, int32_t stalls, int64_t bytes) {
        DuzurazMovieAccessLogEvent made;
        made.numberOfSegmentsDownloaded = segments;
        made.observedBitrate = observed;
        made.numberOfStalls = stalls;
        made.numberOfBytesTransferred = bytes;
        return made;
    };
    now = 101.0;
    // Bytes and stalls are summed over the events: 1000 + 500 bytes, 1 + 0 stalls. The stall total
    // has risen from 0, so this report is marked as stalled.
    facade->mediaUpdatePtsAccessLogEvents(1.0, {event(3, 80, 1, 1000), event(4, 160, 0, 500)});
    EXPECT_FALSE(playback->pollNetworkInterface());
    EXPECT_EQ(playback->observedBitrate(), 130.0);
    EXPECT_EQ(playback->totalBytesTransferred(), 1500);
    EXPECT_EQ(playback->bytes(), 1500) << "from the access log now";
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{"updatePts 1000 stalled"});

    facade->mediaUpdatePtsAccessLogEvents(2.0, {event(3, 80, 1, 1000), event(4, 160, 1, 600)});
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{"updatePts 2000 stalled"}) << "2 after 1";
    // The mark lasts for one report. The plain position at 3 s has none, and the log at 4 s
    // repeats a total of 2 stalls, which is no rise.
    facade->mediaUpdatePts(3.0);
    facade->mediaUpdatePtsAccessLogEvents(4.0, {event(3, 80, 1, 1000), event(4, 160, 1, 600)});
    EXPECT_EQ(core->takeCalls(), (std::vector<std::string>{"updatePts 3000", "updatePts 4000"}));

    // While opening only the byte source changes.
    resetPlayback();
    openRunning();
    (void)core->takeCalls();
    // Five stalls and 1000 bytes arrive before the title plays: the byte total and the stall mark
    // stay as they were, and no position goes to the core.
    facade->mediaUpdatePtsAccessLogEvents(1.0, {event(3, 80, 5, 1000)});
    EXPECT_FALSE(playback->pollNetworkInterface());
    EXPECT_EQ(playback->totalBytesTransferred(), 0);
    EXPECT_FALSE(playback->stalled());
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{});
}

TEST_F(PlaybackProgress, AccessLogReportsOnlyRealChangesOfTheVariant) {
    openPlaying(duzuraztest::titleDownloader());
    auto announcing = [](double indicated) {
        DuzurazMovieAccessLogEvent made;
        made.indicatedBitrate = indicated;
        return made;
    };
    auto host = std::make_shared<DuzurazPlaybackManagerHost>();
    host->selectedPlaylist("/video_3000000_70001046.m3u8");
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{"streamSelected 2 1"});
    EXPECT_EQ(playback->currentStreamBitrate(), 3000u);
    // The order of the rows matters, since each starts from the variant the one before it left. A
    // change is reported ahead of the position; the same bitrate sent again reports no selection.
    const struct {
        double indicated;
        std::vector<std::string> calls;
        uint32_t kbps;
    } reports[] = {
        {100000000, {"updatePts 1000"}, 3000},  // the variant already chosen
        {1000, {"streamSelected 2 0", "updatePts 1000"}, 1750},  // under every peak: the lowest
        {1000, {"updatePts 1000"}, 1750},
    };
    for (const auto& r : reports) {
        playback->updatePtsAccessLogEvents(1.0, {announcing(r.indicated)});
        EXPECT_EQ(core->takeCalls(), r.calls) << r.indicated;
        EXPECT_EQ(playback->currentStreamBitrate(), r.kbps) << r.indicated;
    }
    playback->setState(3);
    EXPECT_EQ(playback->currentStreamBitrate(), 0u) << "only while playing";
}

TEST_F(PlaybackProgress, InitialBufferingMeasuresTheThroughput) {
    now = 10.0;
    openPlaying();  // the completion starts the initial buffering at 10 s, 0 bytes
    // Buffering at position 0 takes a new starting point, 1000000 bytes at 10 s. By 12 s another
    // 2000000 bytes have come: 2000000 * 8 / 2 = 8000000 bits per second, and divided by 1024 that
    // is 7812.5. Counted from the 0 bytes at the opening it would be 11718.75.
    counters.set("wifi", 1000000);
    playback->buffering(0, false);
    now = 12.0;
    counters.set("wifi", 3000000);
    facade->mediaBufferingComplete(0.5);
    EXPECT_EQ(core->takeCalls(), (std::vector<std::string>{"buffering 0", "bufferingComplete 500 7812.500000"}));
    // The completion also moves the bandwidth base here, so the bytes received while buffering
    // stay out of the next window.
    EXPECT_EQ(playback->lastBwEntryTime(), 12.0);
    EXPECT_EQ(playback->lastBwEntryBytes(), 3000000);

    // With the initial buffering complete, a later one is reported as a stall.
    facade->mediaBuffering(20.0);
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{"buffering 20000 stall"});
    playback->mediaDidClose();
    facade->mediaBuffering(21.0);
    facade->mediaBufferingComplete(21.0);
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{}) << "nothing while idle";
}

TEST_F(PlaybackProgress, NetworkTypeChoosesTheCounter) {
    const struct {
        const char* type;
        int32_t value;
        const char* counter;
    } cases[] = {{"wired", 2, "wired"}, {"wifi", 1, "wifi"}, {"mobile", 3, "mobile"}, {"x", 0, nullptr}};
    openPlaying();
    auto host = std::make_shared<DuzurazPlaybackManagerHost>();
    for (const auto& c : cases) {
        host->networkSelection(pf::Value::dictionary({{"nettype", c.type}}));
        EXPECT_EQ(playback->networkInterfaceType(), c.value) << c.type;
        EXPECT_EQ(core->takeCalls(), std::vector<std::string>{std::string("networkSelection {\"nettype\":\"") + c.type + "\"}"});
        // All three counters are made unreadable first, so the 42 left by the previous row cannot
        // hide a wrong choice. Without a reading the result is -1, which stays distinct from 0
        // bytes.
        for (const char* kind : {"wifi", "wired", "mobile"}) counters.set(kind, std::nullopt);
        EXPECT_EQ(playback->bytesForInterface(), -1) << c.type;
        if (c.counter) {
            counters.set(c.counter, 42);
            EXPECT_EQ(playback->bytesForInterface(), 42) << c.type;
        }
    }
    playback->mediaDidClose();
    host->networkSelection(pf::Value::dictionary({{"nettype", "wifi"}}));
    EXPECT_EQ(playback->networkInterfaceType(), 0) << "only while a title opens or plays";
}

}  // namespace
