/*
 * Checks the media playlists of single streams, from index data written out by hand up to files
 * downloaded from a local nginx. The writers turn an index or subtitle notes into text, while the
 * build methods first wait for a header download and return an empty text when no index comes.
 * Time-outs run on a manual clock that `whileTheClockMoves()` advances while the builder works on
 * another thread, so they can be checked to the millisecond. The builder and the playlist host are
 * shared instances; fixtures that install a host cancel their downloads before they remove it.
 */
#include "Duzuraz/DuzurazPlaylistBridge.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/Streaming/MimeType.h"
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/NginxCdns.h"
#include "tests/vaz/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using duzuraz::PlaylistBuilder;
using duzuraz::mediacontrol::SidxEntry;
using duzuraz::mediacontrol::SsixEntry;

const char kUrl[] = "http://127.0.0.1:8080/v1.mp4";

// The lines of a playlist that match a pattern, in order.
std::vector<std::string> lines(const std::string& text, const std::string& pattern) {
    std::vector<std::string> out;
    const std::regex wanted(pattern);
    size_t start = 0;
    // Takes only lines closed by a newline; text after the last one is not returned. The pattern
    // has to match a whole line, hence the trailing `.*` in the callers.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (std::regex_match(line, wanted)) out.push_back(line);
    }
    return out;
}

// What `work` answers, run on a thread of its own while the box's clock moves on in steps of 250 ms.
// The builder looks at its downloads in waits of 20 ms of that clock, and the clock takes each step
// only once the work's thread is inside such a wait again: a download's own thread (its reconnect
// pauses) waits on the same clock, and the clock must not run on through those pauses while the
// work's thread has not yet armed its deadline, or has not yet woken to see it pass.
template <class Work>
auto whileTheClockMoves(vaztest::ManualTime& time, Work work) {
    constexpr uint64_t kBuilderLookMs = 20;
    auto result = std::async(std::launch::async, work);
    auto stepped = std::chrono::steady_clock::now();
    bool lost = false;
    // A wait of zero just asks whether the work is done, since this thread has to stay free to
    // move the clock.
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // The deadline of the builder's look is recognised by its exact value, 20 ms from now. The
        // steps of 250 ms divide the tested time-outs evenly: 1.5 s takes 6 steps and 20 s takes
        // 80, so the elapsed time comes out exact.
        if (lost ? time.waiters() > 0 : time.waitingUntil(time.monoMs() + kBuilderLookMs)) {
            time.advance(250);
            // Kept in real time, unlike the clock being moved: it measures how long the test
            // itself has made no progress.
            stepped = std::chrono::steady_clock::now();
        } else if (!lost && std::chrono::steady_clock::now() - stepped > std::chrono::seconds(20)) {
            // The limit only stops a broken test: from here on any waiter moves the clock, so it ends.
            ADD_FAILURE() << "the work's thread waits in no look of " << kBuilderLookMs << " ms";
            lost = true;
        } else {
            std::this_thread::yield();
        }
    }
    return result.get();
}

// Media data starts behind the segment index, at 1200 + 300 + 0 = 1500, which is the first offset
// in the expected ranges. `moovEnd` becomes the map's range 900@0, and the two maximum durations
// become the target durations 2 and 3.
PlaylistBuilder::DashIndex fileIndex() {
    PlaylistBuilder::DashIndex index;
    index.url = kUrl;
    index.sidxOffset = 1200;
    index.sidxSize = 300;
    index.firstOffset = 0;
    index.moovEnd = 900;
    index.maxSegmentDuration = 2;
    index.maxIFrameSegmentDuration = 3;
    return index;
}

class MediaPlaylist : public testing::Test {
protected:
    // A fixed date tag makes it possible to compare whole playlist texts.
    MediaPlaylist() { builder.setDateTimeTag("2026-03-01T12:30:05.000Z"); }
    PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
};

TEST_F(MediaPlaylist, SegmentsAreByteRangesOfTheFile) {
    auto index = fileIndex();
    // Offsets add up from 1500: 1500 + 5000 = 6500, then + 7000 = 13500, then + 100 = 13600. The
    // durations are cut to milliseconds with the rest carried on. The second sum falls just short
    // of 1.001 in binary and is written as 1.000; the third has nearly 0.001 carried to it and
    // becomes 1.001.
    index.segments = {{0, 5000, 1.0005}, {0, 7000, 1.0005}, {0, 100, 1.0005}, {0, 1, 1.0005}};
    const std::string text = builder.writeDashPlaylist(index);
    const std::string expected = std::string(
        "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n"
        "#EXT-X-MAP:URI=\"http://127.0.0.1:8080/v1.mp4\",BYTERANGE=\"900@0\"\n"
        "#EXT-X-PROGRAM-DATE-TIME:2026-03-01T12:30:05.000Z\n"
        "#EXTINF:1.000,\n#EXT-X-BYTERANGE:5000@1500\nhttp://127.0.0.1:8080/v1.mp4\n"
        "#EXTINF:1.000,\n#EXT-X-BYTERANGE:7000@6500\nhttp://127.0.0.1:8080/v1.mp4\n"
        "#EXTINF:1.001,\n#EXT-X-BYTERANGE:100@13500\nhttp://127.0.0.1:8080/v1.mp4\n"
        "#EXTINF:1.000,\n#EXT-X-BYTERANGE:1@13600\nhttp://127.0.0.1:8080/v1.mp4\n"
        "#EXT-X-ENDLIST\n");
    EXPECT_EQ(text, expected);
}

TEST_F(MediaPlaylist, DurationsCarryWhatIsCut) {
    // Plain cutting would lose a little with each segment and let the playlist drift from the
    // media. 4.004 comes out just below its decimal value, so the first entry reads 4.003; the
    // part cut off then lifts the following ones to 4.004.
    struct Case {
        double duration;
        size_t count;
        std::vector<std::string> written;
    } cases[] = {
        {1.0005, 4, {"#EXTINF:1.000,", "#EXTINF:1.000,", "#EXTINF:1.001,", "#EXTINF:1.000,"}},
        {4.004, 3, {"#EXTINF:4.003,", "#EXTINF:4.004,", "#EXTINF:4.004,"}},
        {2.0, 2, {"#EXTINF:2.000,", "#EXTINF:2.000,"}},
    };
    for (const auto& c : cases) {
        auto index = fileIndex();
        index.segments.assign(c.count, SidxEntry{0, 10, c.duration});
        EXPECT_EQ(lines(builder.writeDashPlaylist(index), "#EXTINF:.*"), c.written) << c.duration;
        // The I-frame writer must carry its durations in the same way, so it is held to the same
        // expected lines.
        index.iFrames.assign(c.count, SsixEntry{10, 20, c.duration});
        EXPECT_EQ(lines(builder.writeDashIFramePlaylist(index), "#EXTINF:.*"), c.written) << c.duration;
    }
    // 64-bit offsets: a file past 4 GiB.
    auto index = fileIndex();
    // The start is 5000000000 + 300, and adding the first size gives 9000000300. Both offsets and
    // their sum need more than 32 bits, although each size fits into them.
    index.sidxOffset = 5000000000ULL;
    index.segments = {{0, 4000000000u, 1.0}, {0, 1, 1.0}};
    EXPECT_EQ(lines(builder.writeDashPlaylist(index), "#EXT-X-BYTERANGE:.*"),
              (std::vector<std::string>{"#EXT-X-BYTERANGE:4000000000@5000000300", "#EXT-X-BYTERANGE:1@9000000300"}));
}

TEST_F(MediaPlaylist, IFramesCoverTheFragmentHeaderAndIFrame) {
    auto index = fileIndex();
    // The first number is the length of the range, the second the rest of the segment that is
    // skipped. The second range therefore starts at 1500 + 2000 + 50000 = 53500.
    index.iFrames = {{2000, 50000, 2.0}, {2000, 50000, 2.0}};
    const std::string text = builder.writeDashIFramePlaylist(index);
    EXPECT_EQ(lines(text, "#EXT-X-BYTERANGE:.*"),
              (std::vector<std::string>{"#EXT-X-BYTERANGE:2000@1500", "#EXT-X-BYTERANGE:2000@53500"}));
    EXPECT_EQ(lines(text, "#EXT-X-(TARGETDURATION:.*|I-FRAMES-ONLY)"),
              (std::vector<std::string>{"#EXT-X-TARGETDURATION:3", "#EXT-X-I-FRAMES-ONLY"}));

    // With no entries the writers return an empty text rather than a playlist without segments.
    // `fileIndex()` leaves `segments` empty too, so the second check needs no clearing.
    index.iFrames.clear();
    EXPECT_EQ(builder.writeDashIFramePlaylist(index), "");
    EXPECT_EQ(builder.writeDashPlaylist(index), "");
}

TEST_F(MediaPlaylist, SubtitlesAreCutToTheTotalTime) {
    // A note starts with its duration in seconds, followed by its byte range as size@offset.
    const std::vector<std::string> notes = {"30 100@500 x", "30 200@600 x", "30 300@800 x", "30 400@1100 x"};
    // The last note written is fitted to the total. For 100 s the four notes of 30 s end with 100
    // - 90 = 10; for 50 s the second is cut to 20 and the others are dropped. A single note of
    // 12.5 s is stretched to the full 95.5. Target durations are rounded up, 95.5 to 96 and 42.2
    // to 43.
    struct Case {
        const char* what;
        std::vector<std::string> notes;
        double total;
        std::string target;
        std::vector<std::string> durations, ranges;
    } cases[] = {
        {"cut at the last", notes, 100, "#EXT-X-TARGETDURATION:30",
         {"#EXTINF:30.000000,", "#EXTINF:30.000000,", "#EXTINF:30.000000,", "#EXTINF:10.000000,"},
         {"#EXT-X-BYTERANGE:100@500", "#EXT-X-BYTERANGE:200@600", "#EXT-X-BYTERANGE:300@800",
          "#EXT-X-BYTERANGE:400@1100"}},
        {"cut early", notes, 50, "#EXT-X-TARGETDURATION:30", {"#EXTINF:30.000000,", "#EXTINF:20.000000,"},
         {"#EXT-X-BYTERANGE:100@500", "#EXT-X-BYTERANGE:200@600"}},
        {"one note", {"12.5 10@20"}, 95.5, "#EXT-X-TARGETDURATION:96", {"#EXTINF:95.500000,"}, {"#EXT-X-BYTERANGE:10@20"}},
        {"no notes", {}, 42.2, "#EXT-X-TARGETDURATION:43", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::string text = builder.writeWebVTTPlaylist(kUrl, 321, c.notes, c.total, &error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(text.substr(0, text.find("#EXT-X-MEDIA-SEQUENCE")),
                  "#EXTM3U\n" + c.target + "\n#EXT-X-VERSION:6\n");
        EXPECT_EQ(lines(text, "#EXTINF:.*"), c.durations);
        EXPECT_EQ(lines(text, "#EXT-X-BYTERANGE:.*"), c.ranges);
        EXPECT_EQ(lines(text, "#EXT-X-MAP:.*"),
                  (std::vector<std::string>{"#EXT-X-MAP:URI=\"http://127.0.0.1:8080/v1.mp4\",BYTERANGE=\"321@0\""}));
        // The end tag and its newline are 15 characters long. It has to be there even when there
        // are no notes.
        EXPECT_EQ(text.substr(text.size() - 15), "#EXT-X-ENDLIST\n");
    }
    // One note without a byte range spoils the whole playlist, even after a good one. Absent notes
    // are a failed download, unlike the empty list above, which gives a valid playlist without
    // segments.
    struct Failure {
        std::optional<std::vector<std::string>> notes;
        const char* error;
    } failures[] = {{std::vector<std::string>{"30 100@500", "30"}, "header"}, {std::nullopt, "download"}};
    for (const auto& f : failures) {
        std::string error;
        EXPECT_EQ(builder.writeWebVTTPlaylist(kUrl, 321, f.notes, 100, &error), "");
        EXPECT_EQ(error, f.error);
    }
}

// Header downloads waited for together on the box's clock.
TEST_F(MediaPlaylist, WaitForDownloadingEndsAtAFailureOrTheTimeOut) {
    using Downloader = duzuraz::mediacontrol::ContentHeaderDownloader;
    // Without a stream a download ends at once, failed; one never started never ends.
    auto failed = std::make_shared<Downloader>(nullptr, 0, false);
    failed->startDownloading();
    ASSERT_TRUE(failed->waitForFinishing(60)) << "the limit only stops a broken test";
    auto idle = std::make_shared<Downloader>(nullptr, 0, false);
    vaztest::ManualTime time;
    // The list is passed by reference because the wait removes finished downloads from it, and the
    // checks below look at what is left.
    auto waitMoving = [&](std::vector<std::shared_ptr<Downloader>>& list, double seconds) {
        return whileTheClockMoves(time, [&] { return builder.waitForDownloading(list, seconds); });
    };

    std::vector<std::shared_ptr<Downloader>> none;
    // With nothing to wait for, the wait succeeds.
    EXPECT_TRUE(waitMoving(none, 20));

    // A time-out no moving of the clock reaches: only the failure ends this wait.
    std::vector<std::shared_ptr<Downloader>> withFailure = {idle, failed};
    // The idle download stands first, so the wait has to look past an unfinished entry to find the
    // failed one.
    EXPECT_FALSE(waitMoving(withFailure, 1e9));
    EXPECT_EQ(withFailure.size(), 2u) << "the failed one is reported, not removed";

    std::vector<std::shared_ptr<Downloader>> late = {idle};
    const uint64_t start = time.monoMs();
    EXPECT_FALSE(waitMoving(late, 1.5));
    EXPECT_EQ(late.size(), 1u);
    // The time-out is hit exactly, after 6 steps of 250 ms, and not merely at some point later.
    EXPECT_EQ(time.monoMs() - start, 1500u);
}

// A stream's index that never comes: each builder gives up after 20 s of the box's clock.
TEST_F(MediaPlaylist, TheIndexWaitEndsAfterTwentySecondsOfTheBoxClock) {
    using Downloader = duzuraz::mediacontrol::ContentHeaderDownloader;
    using Build = std::function<std::string(Downloader&)>;
    // The three kinds of playlist share the same 20 s limit and the same log message, so they go
    // through the same checks.
    const std::pair<const char*, Build> builders[] = {
        {"video", [&](Downloader& d) { return builder.buildAVPlaylist(d, "video"); }},
        {"i-frames", [&](Downloader& d) { return builder.buildVideoIframePlaylist(d); }},
        {"subtitles", [&](Downloader& d) { return builder.buildWebVTTPlaylist(d, 100); }},
    };
    for (const auto& [what, build] : builders) {
        SCOPED_TRACE(what);
        vaztest::RecordingSink log;
        vaztest::ManualTime time;
        // Without a stream and without a start this download neither succeeds nor fails, which
        // leaves the time-out as the only way out.
        Downloader never(nullptr, 0, false);
        const uint64_t start = time.monoMs();
        // `build` is a structured binding, which lambdas could not capture by name before C++20;
        // the init-capture gives it a variable of its own.
        EXPECT_EQ(whileTheClockMoves(time, [&, &build = build] { return build(never); }), "");
        // Giving up also cancels the download, so it does not go on after the builder has
        // returned.
        EXPECT_TRUE(never.isDownloadingCancelled());
        EXPECT_EQ(time.monoMs() - start, 20000u);
        const auto texts = log.texts();
        // The message must be logged once, not at each look. The downloader has no stream, so the
        // text shows a media type of -1 and a bit rate of 0.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& text) {
                                    return text.find("content header downloading timed out. media type:-1, bit "
                                                     "rate:0, playback is dash") != std::string::npos;
                                }),
                  1);
    }
}

// A key's stream whose download cannot finish: its CDN refuses on 127.0.0.1.
class VariantPlaylist : public MediaPlaylist {
protected:
    // Links up everything a lookup goes through: the key in the details gives an id, the movie
    // gives the downloader for that id, and its stream gives the address. The video key and the
    // I-frame key share one id and so one download.
    VariantPlaylist() {
        duzuraz::DuzurazPlaylistHost::setSharedInstance(std::make_shared<duzuraz::DuzurazPlaylistBridge>());
        auto track = std::make_shared<duzuraz::ase::ManifestTrack>(manifest);
        track->setMediaType(1);
        stream = std::make_shared<duzuraz::ase::ManifestStream>(track);
        stream->setStreamKey("12 70001045");
        stream->setNominalBitrate(1750);
        std::shared_ptr<const duzuraz::ase::ManifestUrl> url;
        duzuraz::ase::ManifestUrl::construct(stream, duzuraz::ase::AseUrl("http://127.0.0.1:1/v.mp4"), "7", url);
        stream->getUrls().push_back(url);
        track->getStreams().push_back(stream);
        manifest->getTracks().push_back(track);
        movie->manifest = manifest;
        details.setMovieDownloader(movie);
        details.setObjectForKey(pf::Value(int64_t{70001045}), "video_1750000_70001045");
        details.setObjectForKey(pf::Value(int64_t{70001045}), "videoiframe_1750000_70001045");
    }
    // The order matters: cancel, wait for the download to finish, then remove the host, so that
    // this download is not running while the host is taken away. A test that set up no download
    // has no downloader to wait for.
    ~VariantPlaylist() override {
        movie->cancelAllDownloading();
        if (auto downloader = movie->headerDownloader(70001045)) downloader->waitForFinishing(30);
        duzuraz::DuzurazPlaylistHost::setSharedInstance(nullptr);
    }
    std::shared_ptr<duzuraz::ase::Manifest> manifest = std::make_shared<duzuraz::ase::Manifest>();
    std::shared_ptr<duzuraz::ase::ManifestStream> stream;
    std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> movie =
        std::make_shared<duzuraz::mediacontrol::MovieHeaderDownloader>(42, UINT64_MAX);
    duzuraz::mediacontrol::MovieDetails details;
};

TEST_F(VariantPlaylist, EmptyWithoutAnIndex) {
    // No downloader for the key.
    EXPECT_EQ(builder.buildVariantPlaylist(details, "video_1750000_70001045"), "");
    EXPECT_EQ(builder.buildVariantPlaylist(details, "unknown_1"), "");

    std::shared_ptr<duzuraz::mediacontrol::ContentHeaderDownloader> downloader;
    // Still without its index after 20 s of the box's clock: the download is given up. The clock is
    // the box's from the download's start, so its reconnect pauses to the refusing CDN (3, 6 and 12 s)
    // are still running when the builder's 20 s are out.
    {
        vaztest::ManualTime time;
        ASSERT_TRUE(movie->setupContentHeaderDownloaderForCdnSelection(stream, 60, "video"));
        // Held outside the block, so the same download can be examined after the manual clock is
        // gone.
        downloader = movie->headerDownloader(70001045);
        ASSERT_TRUE(downloader);
        const uint64_t start = time.monoMs();
        auto build = [&] { return builder.buildVariantPlaylist(details, "videoiframe_1750000_70001045"); };
        EXPECT_EQ(whileTheClockMoves(time, build), "");
        EXPECT_EQ(time.monoMs() - start, 20000u);
    }
    // A start followed by a cancel tells this case from one where the builder gave up without a
    // download.
    EXPECT_TRUE(downloader->isDownloadingStarted());
    EXPECT_TRUE(downloader->isDownloadingCancelled());
    ASSERT_TRUE(downloader->waitForFinishing(60)) << "the limit only stops a broken test";

    // Finished without success.
    EXPECT_EQ(builder.buildVariantPlaylist(details, "video_1750000_70001045"), "");
    EXPECT_FALSE(downloader->isDownloadingSucceeded());
}

// Header downloads of an ffmpeg-made file from a CDN on 127.0.0.1 (nginx answering the byte ranges
// with real 206 replies).
class IndexDownload : public vaztest::HttpLibFixture {
public:
    // The video and the server are made once for the whole suite, as encoding and starting nginx
    // are slow. A failure is kept in `ok_` and `failure_` and reported by `SetUp()` for each test.
    static void SetUpTestSuite() {
        root_ = new vtest::TestRoot;
        // At 25 frames a second with a key frame every 25 frames and scene-cut detection off, 6 s
        // of video give exactly six fragments. The expected groups of 5 s and 1 s rest on that.
        const std::string file = root_->path() + "/video.mp4";
        // 6 s of H.264 in one-second fragments, with the segment index before them.
        ok_ = vtest::TestMedia::run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x180:rate=25:duration=6 "
                                    "-c:v libx264 -preset ultrafast -g 25 -keyint_min 25 -sc_threshold 0 "
                                    "-movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer -f mp4 '" + file + "'",
                                    &failure_);
        // Leaves `cdns_` null, which is harmless: `SetUp()` stops the test before using it, and
        // deleting a null pointer does nothing.
        if (!ok_) return;
        cdns_ = new vaztest::NginxCdns(root_->path(), {{"video.mp4", file}}, {"0"});
        ok_ = cdns_->running();
        if (!ok_) failure_ = "nginx did not start";
    }
    static void TearDownTestSuite() {
        // The server goes before the directory that holds its files.
        delete cdns_;
        cdns_ = nullptr;
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override {
        // Must come first, because `cdns_` may be null when the suite's preparation failed.
        ASSERT_TRUE(ok_) << failure_;
        startHttp(cdns_->caFile());
        host.host->retries = 0;
        duzuraz::DuzurazPlaylistHost::setSharedInstance(std::make_shared<duzuraz::DuzurazPlaylistBridge>());
    }
    void TearDown() override {
        // Downloads set up through the movie are cancelled while the host they may need is still
        // installed.
        movie->cancelAllDownloading();
        duzuraz::DuzurazPlaylistHost::setSharedInstance(nullptr);
    }

protected:
    // A video stream of the file under that downloadable id.
    std::shared_ptr<duzuraz::ase::ManifestStream> stream(int64_t id) {
        // A new track per call, added to the shared manifest, so two calls give two tracks with
        // one stream each.
        auto track = std::make_shared<duzuraz::ase::ManifestTrack>(manifest);
        track->setMediaType(1);
        auto made = std::make_shared<duzuraz::ase::ManifestStream>(track);
        made->setStreamKey("12 " + std::to_string(id));
        made->setNominalBitrate(800);
        duzuraz::ase::MimeType type;
        EXPECT_TRUE(type.parse("video/mp4"));
        made->setMimeType(type);
        std::shared_ptr<const duzuraz::ase::ManifestUrl> url;
        duzuraz::ase::ManifestUrl::construct(made, duzuraz::ase::AseUrl(cdns_->url(0, "/video.mp4")), "1", url);
        made->getUrls().push_back(url);
        track->getStreams().push_back(made);
        manifest->getTracks().push_back(track);
        return made;
    }

    // Owned by the suite and freed in `TearDownTestSuite()`; being static, they are shared by the
    // fixture objects that each test gets anew.
    static inline vtest::TestRoot* root_ = nullptr;
    static inline vaztest::NginxCdns* cdns_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string failure_;

    PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
    std::shared_ptr<duzuraz::ase::Manifest> manifest = std::make_shared<duzuraz::ase::Manifest>();
    std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> movie =
        std::make_shared<duzuraz::mediacontrol::MovieHeaderDownloader>(43, UINT64_MAX);
};

TEST_F(IndexDownload, FinishedDownloadsLeaveTheListAndTheWaitSucceeds) {
    using Downloader = duzuraz::mediacontrol::ContentHeaderDownloader;
    std::vector<std::shared_ptr<Downloader>> downloads;
    for (int64_t id : {70001001, 70001002}) {
        downloads.push_back(std::make_shared<Downloader>(stream(id), 0, false));
        downloads.back()->setFastestCdnId(1, 1, 0);
        downloads.back()->startDownloading();
    }
    auto first = downloads.front();
    // A copy, since the wait empties `downloads` and the finished ones are still to be checked.
    const auto all = downloads;
    ASSERT_TRUE(builder.waitForDownloading(downloads, 120)) << "the limit only stops a broken test";
    EXPECT_TRUE(downloads.empty());
    for (const auto& download : all) {
        EXPECT_TRUE(download->isDownloadingSucceeded());
        // Six fragments of one second are grouped by five, which leaves two entries: one of five
        // and one of a single fragment.
        EXPECT_EQ(download->dashIndexData().size(), 2u);
    }

    // Beside one that never ends, the finished one still leaves; the time-out ends the wait.
    auto never = std::make_shared<Downloader>(nullptr, 0, false);
    // The endless download comes first, so the finished one is removed only if the wait looks at
    // the whole list.
    std::vector<std::shared_ptr<Downloader>> mixed = {never, first};
    // Created only now: the real downloads above ran on the real clock, and this part needs time
    // to move without any of them.
    vaztest::ManualTime time;
    EXPECT_FALSE(whileTheClockMoves(time, [&] { return builder.waitForDownloading(mixed, 1.5); }));
    EXPECT_EQ(mixed, (std::vector<std::shared_ptr<Downloader>>{never}));
}

TEST_F(IndexDownload, AMediaPlaylistIsWrittenOnceItsIndexIsIn) {
    auto video = stream(70001001);
    duzuraz::mediacontrol::MovieDetails details;
    details.setMovieDownloader(movie);
    details.setObjectForKey(pf::Value(int64_t{70001001}), "video_800000_70001001");
    details.setObjectForKey(pf::Value(int64_t{70001001}), "videoiframe_800000_70001001");
    // The download has just been set up, so the call below has to wait for the index by itself
    // before it can write anything.
    ASSERT_TRUE(movie->setupContentHeaderDownloaderForCdnSelection(video, 60, "video"));

    const std::string text = builder.buildVariantPlaylist(details, "video_800000_70001001");
    auto downloader = movie->headerDownloader(70001001);
    ASSERT_TRUE(downloader);
    EXPECT_TRUE(downloader->isDownloadingSucceeded());
    // The playlist must name the address the download actually used, as its byte ranges belong to
    // that file.
    EXPECT_NE(text.find("#EXT-X-MAP:URI=\"" + downloader->url() + "\""), std::string::npos) << text;
    // The six fragments as the download groups them, by five.
    EXPECT_EQ(lines(text, "#EXTINF:.*"), (std::vector<std::string>{"#EXTINF:5.000,", "#EXTINF:1.000,"})) << text;
    EXPECT_EQ(text.substr(text.size() - 15), "#EXT-X-ENDLIST\n");
    // ffmpeg writes no I-frame index: there is no I-frame playlist to offer.
    EXPECT_EQ(builder.buildVariantPlaylist(details, "videoiframe_800000_70001001"), "");
}

}  // namespace
