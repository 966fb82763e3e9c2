/*
 * Checks how the start of a media file is fetched in sections from one of several CDNs and how the
 * index inside it is read. The value tests call single functions on tables of input and expected
 * output. The CDN fixture builds media files once per suite, serves them from local servers at
 * fixed rates and runs real downloads through the shared HTTP library, first one stream at a time
 * and then a whole title. The last fixture borrows those same servers and starts the download from
 * an authorization. The download cache and the host settings are shared, so tests set them before
 * a run and put back what they changed.
 */
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Info.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"
#include "platform/foundation/JSON.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/MediaControlDoubles.h"
#include "tests/vaz/support/NginxCdns.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/TestPlaylistHost.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ZadoStubFixture.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace duzuraz;
using mediacontrol::ContentHeaderDownloader;
using mediacontrol::MovieHeaderDownloader;
using vtest::LoopbackHTTPServer;

// The range goes into the path, in front of the query, and the random number is added as a last
// parameter. A path that ends in a slash gets no second one, a URL without a query still gets
// "?&random=7", and text from a second question mark on is dropped, so "?a=1?b=2" keeps only
// "a=1".
TEST(ContentHeaderDownloadValues, RangeUrls) {
    const struct {
        std::string url;
        std::string expected;
    } cases[] = {
        {"https://cdn/file.ismv?a=1", "https://cdn/file.ismv/range/0-65535?a=1&random=7"},
        {"https://cdn/dir/?a=1", "https://cdn/dir/range/0-65535?a=1&random=7"},
        {"https://cdn/file.ismv", "https://cdn/file.ismv/range/0-65535?&random=7"},
        {"https://cdn/file.ismv?a=1?b=2", "https://cdn/file.ismv/range/0-65535?a=1&random=7"},
    };
    for (const auto& c : cases) EXPECT_EQ(ContentHeaderDownloader::urlAsRangeRequest(c.url, 0, 65535, 7), c.expected);
}

// CDNs are offered in rank order. A rate of 1024 or 5000 is taken at once as "fastselection".
// Without such a rate the best one wins, so 500, 800, 700 gives CDN 2, and the tie of 900 and 900
// stays with the earlier CDN 1. Rates of 0 never win, which leaves the id at -1.
TEST(ContentHeaderDownloadValues, CdnChoiceOverMeasurements) {
    const struct {
        std::vector<int> kbps;  // CDNs 1, 2, 3 in rank order
        size_t takenAt;         // index of the CDN taken at once, or none
        int chosen;
        std::string reason;
    } cases[] = {
        {{900, 900}, std::string::npos, 1, "maxweightedbw"},
        {{500, 800, 700}, std::string::npos, 2, "maxweightedbw"},
        {{1024}, 0, 1, "fastselection"},
        {{100, 5000}, 1, 2, "fastselection"},
        {{0, 0}, std::string::npos, -1, "maxweightedbw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        mediacontrol::CdnChoice choice;
        size_t takenAt = std::string::npos;
        // Stops at the first CDN that offer() accepts, as a prober would. With 100 and 5000 the
        // loop ends with takenAt at 1, the index of CDN 2.
        for (size_t i = 0; i < c.kbps.size() && takenAt == std::string::npos; ++i)
            if (choice.offer(static_cast<int>(i) + 1, static_cast<int>(i) + 1, 10, c.kbps[i], "127.0.0.1")) takenAt = i;
        EXPECT_EQ(takenAt, c.takenAt);
        EXPECT_EQ(choice.id, c.chosen);
        EXPECT_EQ(choice.reason(), c.reason);
    }
    // Both CDNs stay below the rate that ends the choice, so both appear in the report in the
    // order offered. The arguments 12 and 900 come out as "rtt" and "bw".
    mediacontrol::CdnChoice two;
    two.offer(1, 1, 12, 900, "127.0.0.1");
    two.offer(2, 2, 30, 900, "::1");
    EXPECT_EQ(two.bandwidthData(),
              R"([{"id":1,"ip":"127.0.0.1","rtt":12,"bw":900},{"id":2,"ip":"::1","rtt":30,"bw":900}])");
    // The text is also given to a real JSON parser, because the string comparison alone would
    // accept a report that is wrong in the same way as the expected text.
    EXPECT_TRUE(vtest::TestMedia::run("echo '" + two.bandwidthData() + "' | jq -e 'length == 2' >/dev/null"));
}

// Undoes what urlAsRangeRequest added, so that the address a redirect leads to can be kept as the
// stream's own. The stream's own query "k=v" stays, and a query that held nothing but the random
// number goes together with its question mark. The last row has no range part and its random value
// is not a plain number, so it comes back unchanged.
TEST(ContentHeaderDownloadValues, RedirectsNameTheStreamWithoutItsRangeOrCacheBreaker) {
    const struct {
        std::string redirected;
        std::string expected;
    } cases[] = {
        {"https://h:1/b/file.mp4/range/0-65535?k=v&random=123", "https://h:1/b/file.mp4?k=v"},
        {"https://h:1/b/file.mp4/range/0-65535?&random=9", "https://h:1/b/file.mp4"},
        {"https://h:1/b/file.mp4/range/0-65535", "https://h:1/b/file.mp4"},
        {"https://h:1/b/file.mp4?random=5x", "https://h:1/b/file.mp4?random=5x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ContentHeaderDownloader::streamUrlOfRedirect(c.redirected), c.expected);
}

// Section lengths are multiples of 65536: one below a duration of 4500, two from there, three from
// 9000 and twelve from 12600. Each pair of rows sits on either side of a step, so an off-by-one in
// a comparison shows up.
TEST(ContentHeaderDownloadValues, SectionSizeByDurationAndTimeoutByThroughput) {
    vaztest::ScopedTestHost host;
    host.host->connectMs = 6001;
    host.host->connectSlowMs = 16001;
    for (auto [duration, section] : {std::pair{4499, 65536}, {4500, 131072}, {8999, 131072}, {9000, 196608},
                                     {12599, 196608}, {12600, 786432}}) {
        ContentHeaderDownloader downloader(nullptr, duration, false);
        EXPECT_EQ(downloader.sectionLength(), section) << duration;
    }
    // A measured rate from 1 to 786431 gets the longer time-out. A rate of 0 counts as not
    // measured and gets the normal one, just like 786432 and above, so 0 must not be treated as
    // the slowest rate.
    for (auto [kbps, timeout] : {std::pair{1, 16001u}, {786431, 16001u}, {0, 6001u}, {786432, 6001u}}) {
        ContentHeaderDownloader downloader(nullptr, 0, false);
        downloader.setFastestCdnId(1, 1, kbps);
        EXPECT_EQ(downloader.readerTimeoutMs(), timeout) << kbps;
    }
    EXPECT_EQ(ContentHeaderDownloader::getIPVersion("127.0.0.1"), 4);
    EXPECT_EQ(ContentHeaderDownloader::getIPVersion("::1"), 6);
    // A host name is no address of either family and gives -2, so callers can't take the result
    // for a version without checking it.
    EXPECT_EQ(ContentHeaderDownloader::getIPVersion("cdn.example"), -2);
    EXPECT_EQ(ContentHeaderDownloader::mediaTypeToDLType(0), "audio");
    EXPECT_EQ(ContentHeaderDownloader::mediaTypeToDLType(2), "timedtext");
    EXPECT_EQ(ContentHeaderDownloader::mediaTypeToDLType(1), "video");
}

// Two entries with a note between them that contains an "@" but is no entry, so the reader has to
// look for "Segment=" and not just for the sign. The block starts after "WEBVTT" and two line
// ends, which is byte 8.
const char* const kWebVtt =
    "WEBVTT\n\nNOTE SegmentIndex\nNOTE Segment=0.000@100\nNOTE an @ aside\nNOTE Segment=10.000@2000\n"
    "NOTE /SegmentIndex\n\n00:00.000 --> 00:01.000\nHello\n";

// An index counts only when its block is closed and something stands before it. In every refused
// row no notes are handed out, not even the one already seen in the block that is never closed, so
// a truncated text can't pass for a short index.
TEST(ContentHeaderDownloadValues, WebVttSegmentIndex) {
    const struct {
        const char* what;
        std::string text;
        bool ok;
        size_t notes;
    } cases[] = {
        {"closed block", kWebVtt, true, 2},
        {"not closed", "WEBVTT\n\nNOTE SegmentIndex\nNOTE Segment=0.000@100\n", false, 0},
        {"no block", "WEBVTT\n\n00:00.000 --> 00:01.000\nHello\n", false, 0},
        {"block opens the text", "NOTE SegmentIndex\nNOTE Segment=0@1\nNOTE /SegmentIndex\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> notes;
        int64_t offset = 0;
        EXPECT_EQ(ContentHeaderDownloader::readWebVttIndex(c.text, notes, offset), c.ok);
        EXPECT_EQ(notes.size(), c.notes);
    }
    std::vector<std::string> notes;
    int64_t offset = 0;
    ASSERT_TRUE(ContentHeaderDownloader::readWebVttIndex(kWebVtt, notes, offset));
    EXPECT_EQ(notes, (std::vector<std::string>{"0.000@100", "10.000@2000"}));
    EXPECT_EQ(offset, 8);
}

// Six references of 2080 ticks at 1000 ticks a second last 2.08 s each. The first five form one
// group of 10.4 s and 510 bytes, and the sixth is left as a group of its own with 105 bytes.
TEST(ContentHeaderDownloadValues, IndexGroupsOfFiveAndTheirRounding) {
    vaztest::ScopedTestHost host;
    mediacontrol::MP4Info info;
    info.timeScale = 1000;
    for (int i = 0; i < 6; ++i) info._sidx_index_table.push_back({1, 100u + i, 2080, 1, 1, 0});
    info.sidxOffset = 700, info.sidxSize = 96, info.moovOffset = 40, info.moovSize = 600, info.firstOffset = 3;
    // The longest group of 10.4 s becomes 10 when the host rounds to nearest and 11 when it
    // doesn't. The whole duration of 12.48 s is 13 both times, so it is rounded up whatever the
    // setting.
    for (auto [nearest, segment] : {std::pair{true, 10u}, {false, 11u}}) {
        host.host->roundToNearest = nearest;
        ContentHeaderDownloader downloader(nullptr, 0, false);
        ASSERT_TRUE(downloader.setDashIndexDataFromMP4Info(info));
        ASSERT_EQ(downloader.dashIndexData().size(), 2u);
        EXPECT_EQ(downloader.dashIndexData()[0].referencedSize, 100u + 101 + 102 + 103 + 104);
        EXPECT_DOUBLE_EQ(downloader.dashIndexData()[0].subsegmentDuration, 10.4);
        EXPECT_EQ(downloader.dashIndexData()[1].referencedSize, 105u);
        EXPECT_EQ(downloader.maxSegmentDuration(), segment) << "a largest group of 10.4 s";
        EXPECT_EQ(downloader.movieDuration(), 13);
        // The value is the end of the moov box and not its start: offset 40 plus size 600 gives
        // 640.
        EXPECT_EQ(downloader.dashMoovOffset(), 640u);
        EXPECT_EQ(downloader.dashSidxOffset(), 700u);
        EXPECT_EQ(downloader.dashSidexSize(), 96u);
        EXPECT_EQ(downloader.dashFirstOffset(), 3u);
        EXPECT_TRUE(downloader.dashIFrameIndexData().empty());
    }
    ContentHeaderDownloader downloader(nullptr, 0, false);
    // Five I-frame entries stand against six references. The two tables are matched entry by
    // entry, so a difference in length refuses the index.
    info._ssix_index_table.resize(5);
    EXPECT_FALSE(downloader.setDashIndexDataFromMP4Info(info)) << "index tables of different lengths";
    // Growing the table fills in only the new sixth entry with 10 and 20; the first five keep
    // their default values. What is checked afterwards is the number of entries, which stays at
    // six because the I-frame index is not put into groups of five.
    info._ssix_index_table.resize(6, {10, 20});
    EXPECT_TRUE(downloader.setDashIndexDataFromMP4Info(info));
    EXPECT_EQ(downloader.dashIFrameIndexData().size(), 6u);
    // The time scale divides every duration, so an index with a scale of 0 has to be refused
    // before any is worked out.
    info.timeScale = 0;
    EXPECT_FALSE(downloader.setDashIndexDataFromMP4Info(info)) << "no time scale";
}

// Three CDNs, each an nginx answering ".../range/first-last" with a real 206 from its own static
// files, at its own rate; "/a/..." moves to "/b/...".
class ContentHeaderDownloadCdn : public vaztest::HttpLibFixture {
public:
    // Makes the media files and starts the servers once for all tests, since encoding and starting
    // nginx for each would be slow. A step that fails leaves its output in failure_ for SetUp to
    // show. The end-to-end fixture calls this too, so it must work again after TearDownTestSuite.
    static void SetUpTestSuite() {
        root_ = new vtest::TestRoot;
        const std::string media = root_->path() + "/fragmented.mp4";
        std::string output;
        // A key frame comes at least every 25 frames, which is one second, and each starts a
        // fragment, so six seconds give several references. The options also place one index for
        // the whole file ahead of the fragments, which is the box the downloader has to find.
        ok_ = vtest::TestMedia::run("ffmpeg -y -loglevel error -f lavfi -i testsrc=duration=6:size=320x240:rate=25 "
                                    "-c:v mpeg4 -b:v 400k -g 25 -movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer "
                                    "-f mp4 '" + media + "'",
                                    &output);
        failure_ = output;
        file_ = readFile(media);
        if (!ok_ || file_.empty()) return;
        // With 200000 bytes in front of it, the index lies past three sections of 65536 (196608
        // bytes), so a fourth is needed to reach it.
        writePadded(root_->path() + "/padded.mp4", 200000);
        // The padding alone is as long as the most the downloader will read, so the index begins
        // beyond that limit and is never reached.
        writePadded(root_->path() + "/bad.mp4", ContentHeaderDownloader::kHeaderLimit);
        // A file of 1000 bytes can't fill a section of 65536, so the reply is a valid 206 that is
        // shorter than what was asked for.
        std::ofstream(root_->path() + "/short.mp4") << std::string(1000, 'x');
        // A video header with its I-frame index, in one whole section.
        ok_ = vtest::TestMedia::run("/usr/bin/python3 " VAZ_MEDIA_FIXTURES "/fragmented_header.py '" + root_->path() +
                                        "/ssix.mp4' --timescale 1000 --references 1000:1000,2000:1000,3000:2000 "
                                        "--ranges 2,2,2 --tail 70000",
                                    &output);
        failure_ = output;
        if (!ok_) return;
        std::ofstream(root_->path() + "/text.vtt") << kWebVtt;
        std::ofstream(root_->path() + "/big.vtt") << "WEBVTT\n";
        // Extends the file to 10 MiB without writing its content. The size that the server
        // declares is what matters to the test that uses it.
        std::filesystem::resize_file(root_->path() + "/big.vtt", 10 * 1024 * 1024);
        // A plain-http CDN for redirects away from https.
        plain_ = new LoopbackHTTPServer([](const vtest::HTTPRequestRecord& request) {
            std::smatch range;
            const std::string path = request.target;
            if (!std::regex_search(path, range, std::regex("/range/([0-9]+)-([0-9]+)"))) {
                vtest::HTTPReply missing;
                missing.status = 404;
                return missing;
            }
            // The downloader asks for its range in the path, while rangeReply answers a Range
            // header. The request is copied and given one, so "/range/0-65535" becomes
            // "bytes=0-65535". Whatever file name stands before the range, the answer comes from
            // file_.
            vtest::HTTPRequestRecord ranged = request;
            ranged.headers.push_back({"Range", "bytes=" + range[1].str() + "-" + range[2].str()});
            return vaztest::rangeReply(ranged, std::string(file_.begin(), file_.end()));
        });
        std::vector<std::pair<std::string, std::string>> files;
        for (const char* name : {"padded.mp4", "bad.mp4", "short.mp4", "ssix.mp4", "text.vtt", "big.vtt"})
            files.push_back({name, root_->path() + "/" + name});
        // These two names lead to the same generated file, which is stored under a third name. The
        // one below "b/" is where requests for "/a/file.mp4" end up after their redirect.
        files.push_back({"file.mp4", media});
        files.push_back({"b/file.mp4", media});
        // nginx lets a first burst through, so the rates lie well below 128 kB/s.
        cdns_ = new vaztest::NginxCdns(root_->path(), files, {"0", "24k", "16k", "12k"}, plain_->url("/"));
        // The throttled CDNs send 24, 16 and 12 kB a second. The threshold of 1024 kbit/s equals
        // 128 kB/s, so none of the three can be taken as fast, while the first CDN has no limit.
        ok_ = cdns_->running();
        if (!ok_ && failure_.empty()) failure_ = "nginx did not start";
    }
    // The servers go before the folder whose files they serve, and nginx goes before the plain
    // server whose address it was given. The pointers are cleared so that the other fixture can
    // run the setup again in the same process.
    static void TearDownTestSuite() {
        delete cdns_;
        cdns_ = nullptr;
        delete plain_;
        plain_ = nullptr;
        delete root_;
        root_ = nullptr;
    }
    using Bytes = std::vector<uint8_t>;
    // A file that can't be opened gives an empty vector and no error.
    static Bytes readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // MP4 stores its numbers with the highest byte first. The caller must make sure that four
    // bytes are left from `at` on.
    static uint32_t big32(const Bytes& bytes, size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    }
    // Offset and size of the first top-level box of `type` in the file.
    static std::pair<size_t, size_t> topLevel(const Bytes& file, const char* type) {
        // Walks from box to box by their sizes. A size below 8 ends the walk: 0 would otherwise
        // loop for ever on the same spot, and 1 means that the real size is stored elsewhere. A
        // box that is not there gives {0, 0}, so a size of 0 is the sign to test for.
        for (size_t at = 0; at + 8 <= file.size() && big32(file, at) >= 8; at += big32(file, at))
            if (std::memcmp(&file[at + 4], type, 4) == 0) return {at, big32(file, at)};
        return {0, 0};
    }
    // The file with a "free" box of `padding` bytes before its segment index.
    static void writePadded(const std::string& path, size_t padding) {
        // The padding goes right in front of the index. Offsets in a segment index count from the
        // end of that box, so they stay right when the index and all that follows move together.
        const size_t sidx = topLevel(file_, "sidx").first;
        Bytes out(file_.begin(), file_.begin() + static_cast<long>(sidx));
        const uint32_t size = static_cast<uint32_t>(padding);
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(size >> shift));
        out.insert(out.end(), {'f', 'r', 'e', 'e'});
        // The padding includes the 8 bytes of size and name already written, so the index moves by
        // exactly `padding` bytes. Values below 8 are not possible.
        out.resize(out.size() + padding - 8, 0);
        out.insert(out.end(), file_.begin() + static_cast<long>(sidx), file_.end());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                     static_cast<std::streamsize>(out.size()));
    }

    void SetUp() override {
        // Has to come first: cdns_ may still be null after a failed setup, and the next line uses
        // it.
        ASSERT_TRUE(ok_) << failure_;
        startHttp(cdns_->caFile());
        // Without retries one failed request leaves exactly one record, which the tests that count
        // records depend on.
        host.host->retries = 0;
        // The slowest CDN takes seconds for a section; a reader's time-out must not end it.
        host.host->connectMs = host.host->connectSlowMs = 30000;
    }

public:
    // This and caFile() are for the end-to-end fixture. Both read the static servers, so they hold
    // only between the setup and the teardown of the suite.
    static std::string folder() { return root_->path(); }
    static std::string caFile() { return cdns_->caFile(); }
    // CDN n (0 unthrottled, 1 to 3 throttled, each slower than the one before) at `path`.
    static std::string at(int cdn, const std::string& path) { return cdns_->url(static_cast<size_t>(cdn), path); }

    // One track of a media type whose one stream has a URL per (CDN id, URL).
    std::shared_ptr<ase::ManifestStream> stream(int mediaType, const std::string& mime, const std::string& key,
                                                 const std::vector<std::pair<int, std::string>>& urls) {
        // The first call makes the manifest and later calls add a track to the same one, in the
        // order of the calls. A test that wants a fresh title resets `manifest` before it calls
        // this again.
        if (!manifest) manifest = std::make_shared<ase::Manifest>();
        auto track = std::make_shared<ase::ManifestTrack>(manifest);
        track->setMediaType(mediaType);
        track->setLanguage("en");
        auto made = std::make_shared<ase::ManifestStream>(track);
        // The number after the space is the downloadable id under which a title's downloaders are
        // found later, so "24585 101" is looked up as 101.
        made->setStreamKey(key);
        made->setNominalBitrate(96);
        ase::MimeType type;
        EXPECT_TRUE(type.parse(mime));
        made->setMimeType(type);
        // Each URL carries its CDN id as text. This is the id that returns in the "cdnid" tag of
        // the download records.
        for (const auto& [cdn, url] : urls) {
            std::shared_ptr<const ase::ManifestUrl> entry;
            ase::ManifestUrl::construct(made, ase::AseUrl(url), std::to_string(cdn), entry);
            made->getUrls().push_back(entry);
        }
        track->getStreams().push_back(made);
        manifest->getTracks().push_back(track);
        return made;
    }
    // Lists the CDN of each request in the order the requests were recorded, so a test can see
    // both who was asked and when.
    static std::vector<std::string> cdnsAsked(ContentHeaderDownloader& downloader) {
        std::vector<std::string> ids;
        for (const auto& record : downloader.dlreqs()) ids.push_back(record.tags.at("cdnid"));
        return ids;
    }
    // Starts the download, waits for its end and gives its result. The wait must come first, as
    // the result means nothing while the download still runs.
    static bool run(ContentHeaderDownloader& downloader) {
        downloader.startDownloading();
        EXPECT_TRUE(downloader.waitForFinishing(120)) << "the limit only stops a broken test";
        return downloader.isDownloadingSucceeded();
    }

    // Static because both fixtures share the files and servers for a whole suite. Tests only read
    // them.
    static inline vtest::TestRoot* root_ = nullptr;
    static inline Bytes file_;
    static inline LoopbackHTTPServer* plain_ = nullptr;
    static inline vaztest::NginxCdns* cdns_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string failure_;

    vaztest::ScopedTestHost host;
    vaztest::ScopedPlaylistHost playlist;
    std::shared_ptr<ase::Manifest> manifest;
};

// CDN 1 has no rate limit, so its first section already measures above the threshold and the
// choice ends there. That same section also holds the index, so one request does the whole job.
TEST_F(ContentHeaderDownloadCdn, AFastFirstCdnIsSelectedAtOnce) {
    auto audio = stream(0, "audio/mp4", "24585 101",
                        {{1, at(0, "/file.mp4?t=1")}, {2, at(1, "/file.mp4")}, {3, at(2, "/file.mp4")}});
    auto chooser = ContentHeaderDownloader::contentHeaderDownloaderForStream(audio, 0, "audio-en", nullptr);
    ASSERT_TRUE(run(*chooser));
    // A wait of 0 succeeds because the choice is made before the download ends.
    ASSERT_TRUE(chooser->waitForCdnSelection(0));
    const mediacontrol::CdnSelection selection = chooser->selection();
    EXPECT_EQ(selection.fastestCdnId, 1);
    EXPECT_EQ(selection.cdnSelReason, "fastselection");
    EXPECT_GE(selection.fastestCdnKbps, ContentHeaderDownloader::kLowBandwidthThreshold);
    // Only the CDN that was measured is listed. The round trip may be negative in this pattern, so
    // its value is not relied on.
    EXPECT_TRUE(std::regex_match(selection.cdnBandwidthData,
                                 std::regex(R"(\[\{"id":1,"ip":"127\.0\.0\.1","rtt":-?[0-9]+,"bw":[0-9]+\}\])")))
        << selection.cdnBandwidthData;
    EXPECT_EQ(selection.ipVersion, 4);
    EXPECT_EQ(cdnsAsked(*chooser), std::vector<std::string>{"1"}) << "CDNs 2 and 3 get no request";
    EXPECT_EQ(chooser->cdnId(), 1);
    // The stream keeps its plain address with its own query; the range and the random number
    // belong to single requests only.
    EXPECT_EQ(chooser->url(), at(0, "/file.mp4?t=1"));

    // The index against the file's own boxes.
    const auto [moov, moovSize] = topLevel(file_, "moov");
    const auto [sidx, sidxSize] = topLevel(file_, "sidx");
    ASSERT_GT(sidxSize, 0u);
    // The reported moov offset is again the end of the box, here checked against a real file.
    EXPECT_EQ(chooser->dashMoovOffset(), moov + moovSize);
    EXPECT_EQ(chooser->dashSidxOffset(), sidx);
    EXPECT_EQ(chooser->dashSidexSize(), sidxSize);
    // The box header, version and flags, reference id and time scale take 20 bytes. Two times
    // follow, with 4 bytes each in version 0 and 8 bytes each otherwise, then 2 reserved bytes and
    // the count. In version 0 the count is therefore at 30 bytes from the start of the box.
    const size_t table = sidx + 20 + (file_[sidx + 8] == 0 ? 8 : 16) + 2;  // the reference count
    const size_t references = (size_t(file_[table]) << 8) | file_[table + 1];
    uint64_t sum = 0;
    // Each reference takes 12 bytes. The top bit of its first word tells the kind of reference, so
    // it is masked off to leave the size.
    for (size_t i = 0; i < references; ++i) sum += big32(file_, table + 2 + 12 * i) & 0x7fffffff;
    ASSERT_GT(references, 0u);
    // Rounds up to whole groups of five: six references give (6 + 4) / 5 = 2.
    EXPECT_EQ(chooser->dashIndexData().size(), (references + 4) / 5);
    uint64_t listed = 0;
    for (const auto& entry : chooser->dashIndexData()) listed += entry.referencedSize;
    // Equal sums show that the grouping neither lost a reference nor counted one twice.
    EXPECT_EQ(listed, sum);
}

TEST_F(ContentHeaderDownloadCdn, SlowCdnsAreAllMeasuredAndTheFastestKept) {
    // A header of four sections: each probe continues it, the chosen CDN fetches the rest.
    auto audio = stream(0, "audio/mp4", "24585 101",
                        {{1, at(1, "/padded.mp4")}, {2, at(2, "/padded.mp4")}, {3, at(3, "/padded.mp4")}});
    auto chooser = ContentHeaderDownloader::contentHeaderDownloaderForStream(audio, 0, "audio-en", nullptr);
    ASSERT_TRUE(run(*chooser));
    const mediacontrol::CdnSelection selection = chooser->selection();
    EXPECT_EQ(selection.fastestCdnId, 1);
    EXPECT_EQ(selection.cdnSelReason, "maxweightedbw");
    // A rate below the threshold proves that CDN 1 won by comparison after all three were
    // measured, and not by being taken at once.
    EXPECT_LT(selection.fastestCdnKbps, ContentHeaderDownloader::kLowBandwidthThreshold);
    // The report has one object per measured CDN, so counting opening braces counts the CDNs.
    EXPECT_EQ(std::count(selection.cdnBandwidthData.begin(), selection.cdnBandwidthData.end(), '{'), 3);
    const std::vector<std::string> asked = cdnsAsked(*chooser);
    // The three probes bring bytes 0 to 196607, and the index lies past byte 200000, so at least a
    // fourth request has to follow.
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 3), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(std::count(asked.begin() + 3, asked.end(), "1"), static_cast<long>(asked.size() - 3))
        << "the rest of the header comes from CDN 1";
    EXPECT_EQ(chooser->cdnId(), 1);
    EXPECT_EQ(chooser->url(), at(1, "/padded.mp4")) << "the stream is served by the CDN chosen";
    // The index offset is counted from the start of the file over all sections, although they came
    // from different CDNs.
    EXPECT_EQ(chooser->dashSidxOffset(), topLevel(file_, "sidx").first + 200000);
}

// Both rows end the download after one request. Only the 404 leaves an "httperr" tag. For the
// short reply the HTTP exchange itself went well, and it is the missing length that fails the
// download.
TEST_F(ContentHeaderDownloadCdn, FailedRequestsFailTheDownloadAndLeaveTheirRecords) {
    const struct {
        const char* what;
        std::string path;
        std::string status;
    } cases[] = {
        {"a 206 shorter than the section", "/short.mp4", "none"},
        {"a 404", "/missing.mp4", "404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manifest.reset();
        auto video = stream(1, "video/mp4", "11 201", {{1, at(0, c.path)}});
        ContentHeaderDownloader downloader(video, 0, false);
        // These downloaders don't choose a CDN themselves, so they are given one before the start.
        // The rate of 0 stands for "not measured".
        downloader.setFastestCdnId(1, 1, 0);
        EXPECT_FALSE(run(downloader));
        const auto records = downloader.dlreqs();
        ASSERT_EQ(records.size(), 1u);
        // Asks for the tag's presence first, because at() throws when a tag is missing.
        EXPECT_EQ(records[0].tags.count("httperr") ? records[0].tags.at("httperr") : "none", c.status);
    }
}

TEST_F(ContentHeaderDownloadCdn, ARedirectRepointsTheStream) {
    auto video = stream(1, "video/mp4", "11 201", {{1, at(0, "/a/file.mp4?k=v")}});
    ContentHeaderDownloader downloader(video, 0, false);
    downloader.setFastestCdnId(1, 1, 0);
    ASSERT_TRUE(run(downloader));
    // The new address has lost the range and random number of the redirected request but kept
    // "k=v". The same address is also handed to the playlist host, so that later requests can go
    // there directly.
    EXPECT_EQ(downloader.url(), at(0, "/b/file.mp4?k=v"));
    const auto redirected = playlist.host->redirected();
    ASSERT_EQ(redirected.size(), 1u);
    EXPECT_EQ(redirected.begin()->second, at(0, "/b/file.mp4?k=v"));
}

TEST_F(ContentHeaderDownloadCdn, AVideoHeaderEndsWithItsIFrameIndex) {
    auto video = stream(1, "video/mp4", "11 201", {{1, at(0, "/ssix.mp4")}});
    ContentHeaderDownloader downloader(video, 0, false);
    downloader.setFastestCdnId(1, 1, 0);
    ASSERT_TRUE(run(downloader));
    const auto& frames = downloader.dashIFrameIndexData();
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& frame : frames) {
        // The I-frame index keeps one entry per reference, so there are three of them although the
        // segment index below has a single group.
        EXPECT_EQ(frame.moofAndIFrameSize, 100u);
        EXPECT_EQ(frame.moofAndMdatSize, 200u);
    }
    // The third reference lasts 2000 ticks at 1000 a second, which is 2 s and also the longest.
    EXPECT_DOUBLE_EQ(frames[2].subsegmentDuration, 2.0);
    EXPECT_EQ(downloader.maxIFrameSegmentDuration(), 2u);
    ASSERT_EQ(downloader.dashIndexData().size(), 1u);
    // Three references fit into one group of five, whose size is 1000 + 2000 + 3000.
    EXPECT_EQ(downloader.dashIndexData()[0].referencedSize, 6000u);
}

TEST_F(ContentHeaderDownloadCdn, ARedirectToPlainHttpIsNotRecorded) {
    auto video = stream(1, "video/mp4", "11 201", {{1, at(0, "/h/file.mp4?k=v")}});
    ContentHeaderDownloader downloader(video, 0, false);
    downloader.setFastestCdnId(1, 1, 0);
    // Whether the download follows such a redirect is left open. If it succeeds, the stream must
    // still have its https address, and in both cases the playlist host must hear nothing of the
    // move.
    if (run(downloader)) {
        EXPECT_EQ(downloader.url(), at(0, "/h/file.mp4?k=v"));
    }
    EXPECT_TRUE(playlist.host->redirected().empty());
}

TEST_F(ContentHeaderDownloadCdn, NoHeaderWithinTheLimitIsBadContent) {
    vaztest::RecordingSink sink;
    auto video = stream(1, "video/mp4", "11 201", {{1, at(0, "/bad.mp4?token=s3cret")}});
    ContentHeaderDownloader downloader(video, 0, false);
    downloader.setFastestCdnId(1, 1, 0);
    EXPECT_FALSE(run(downloader));
    // Each request brings 65536 bytes, so this count shows that the downloader reads right up to
    // the limit and then stops.
    EXPECT_EQ(downloader.dlreqs().size(), ContentHeaderDownloader::kHeaderLimit / 65536);
    bool bad = false;
    for (const auto& text : sink.texts()) {
        bad = bad || text.find("BAD CONTENT???") != std::string::npos;
        // The query of a URL may hold a token, so it must not appear in any recorded text, not
        // just in the message about bad content.
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    }
    EXPECT_TRUE(bad);
}

// A download is stopped only while some title is opening: either because that title is a different
// one, or because the host reports its open as given up. When nothing opens, the host's flag has
// no effect, as the first row shows with the flag set.
TEST_F(ContentHeaderDownloadCdn, AnAbortedOpenStopsTheDownloadsOfItsTitle) {
    auto cache = mediacontrol::ContentHeaderDownloaderManager::sharedInstance();
    const struct {
        const char* what;
        bool opening;
        uint32_t playing;
        int aborted;
        bool abort;
    } cases[] = {
        {"nothing opens", false, 0, 1, false},
        {"another title opens", true, 43, 0, true},
        {"the title opens", true, 42, 0, false},
        {"its open was given up", true, 42, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manifest.reset();
        cache->setDownloadingState(c.opening, c.playing);
        playlist.host->abortedValue = c.aborted;
        EXPECT_EQ(cache->shouldAbortDownload(42), c.abort);
        auto video = stream(1, "video/mp4", "11 201", {{1, at(0, "/file.mp4")}});
        // Must follow stream(), which makes the manifest. The downloader takes its title from here
        // and compares it with the one that is opening.
        manifest->setMovieId("42");
        ContentHeaderDownloader downloader(video, 0, false);
        downloader.setFastestCdnId(1, 1, 0);
        EXPECT_EQ(run(downloader), !c.abort);
        // A stopped download leaves no record at all, so the check comes before the first request
        // and not only between requests.
        EXPECT_EQ(downloader.dlreqs().empty(), c.abort) << "stopped before its first request";
    }

    // Given up while it runs: the downloader stops at its next request.
    manifest.reset();
    // Opening title 42 with no abort lets the download begin. The padded file needs several
    // sections at 24 kB a second, which leaves time to set the flag while it runs.
    cache->setDownloadingState(true, 42);
    playlist.host->abortedValue = 0;
    auto slow = stream(1, "video/mp4", "11 201", {{1, at(1, "/padded.mp4")}});
    manifest->setMovieId("42");
    ContentHeaderDownloader downloader(slow, 0, false);
    downloader.setFastestCdnId(1, 1, 0);
    downloader.startDownloading();
    // Waits for the first record, so the flag below is sure to reach a download that has already
    // made a request.
    ASSERT_TRUE(mctest::eventually([&] { return !downloader.dlreqs().empty(); }, 60000));
    playlist.host->abortedValue = 1;
    ASSERT_TRUE(downloader.waitForFinishing(60));
    EXPECT_FALSE(downloader.isDownloadingSucceeded());
    EXPECT_LE(downloader.dlreqs().size(), 2u) << "the request under way ends, no further one starts";
    // The manager is one object for the whole process. A title left as opening would stop the
    // downloads of other titles in later tests.
    cache->setDownloadingState(false, 0);
    playlist.host->abortedValue = 0;
}

TEST_F(ContentHeaderDownloadCdn, ACancelledSelectionEndsWithoutACdn) {
    // The slowest CDN and a file of several sections keep the choice from finishing before
    // cancel() is called.
    auto audio = stream(0, "audio/mp4", "24585 101", {{1, at(3, "/padded.mp4")}});
    auto chooser = ContentHeaderDownloader::contentHeaderDownloaderForStream(audio, 0, "audio-en", nullptr);
    chooser->startDownloading();
    chooser->cancel();
    ASSERT_TRUE(chooser->waitForFinishing(120));
    EXPECT_FALSE(chooser->isDownloadingSucceeded());
    // Cancelling still releases those who wait for a selection. They have to look at the id to
    // learn that there is none.
    ASSERT_TRUE(chooser->waitForCdnSelection(0));
    EXPECT_EQ(chooser->selection().fastestCdnKbps, 0);
    EXPECT_EQ(chooser->selection().fastestCdnId, -1);
}

TEST_F(ContentHeaderDownloadCdn, DownloadRecordsGoOutOncePerTransaction) {
    vaztest::RecordingSink sink;
    auto video = stream(1, "video/mp4", "11 201", {{1, at(0, "/file.mp4")}});
    ContentHeaderDownloader downloader(video, 0, false);
    downloader.setFastestCdnId(1, 1, 0);
    ASSERT_TRUE(run(downloader));
    const size_t made = downloader.dlreqs().size();
    ASSERT_GT(made, 0u);
    // Other messages reach the sink too, so only those of the download request type are counted.
    auto sent = [&] {
        size_t count = 0;
        for (const auto& message : sink.messages()) count += message.type == DURAdiroz::Log::Message::DlReq;
        return count;
    };
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    ASSERT_TRUE(data);
    // The records remember the transaction under which they were last sent. A second call under 5
    // adds nothing, while a change to 6 sends all of them again, which makes twice the number.
    data->setXid(5);
    downloader.sendDlreqs();
    EXPECT_EQ(sent(), made);
    downloader.sendDlreqs();
    EXPECT_EQ(sent(), made) << "already sent under transaction 5";
    data->setXid(6);
    downloader.sendDlreqs();
    EXPECT_EQ(sent(), 2 * made);
}

// The text index has no range requests: the file is asked for whole, under its plain address and
// without a CDN being set first. This is why its size has to be limited.
TEST_F(ContentHeaderDownloadCdn, WebVttIndexComesInOneCappedRequest) {
    auto text = stream(2, "text/webvtt-lssdh-velorn8", "49156 301", {{1, at(0, "/static/text.vtt")}});
    ContentHeaderDownloader downloader(text, 0, false);
    ASSERT_TRUE(run(downloader));
    EXPECT_EQ(downloader.webVttNoteElements(), (std::vector<std::string>{"0.000@100", "10.000@2000"}));
    EXPECT_EQ(downloader.webVTTHeaderOffset(), 8);
    EXPECT_EQ(downloader.url(), at(0, "/static/text.vtt"));

    manifest.reset();
    auto big = stream(2, "text/webvtt-lssdh-velorn8", "49156 302", {{1, at(0, "/static/big.vtt")}});
    ContentHeaderDownloader refused(big, 0, false);
    // The file starts like a proper WebVTT text, so it is its size that gets it refused.
    EXPECT_FALSE(run(refused)) << "a file declared at 10 MB";
    EXPECT_FALSE(refused.webVttNoteElements()) << "no index read is told from an index without notes";
}

// A title: the default audio track on three CDNs, a second audio track, two video streams and a
// subtitle track.
TEST_F(ContentHeaderDownloadCdn, MovieHeaderDownloaderStartsVideoAndTheSelectionOnly) {
    // All tracks but the subtitles use these addresses. CDN 1 has no rate limit, so the selection
    // ends with it at once.
    const std::vector<std::pair<int, std::string>> cdns = {
        {1, at(0, "/file.mp4")}, {2, at(1, "/file.mp4")}, {3, at(2, "/file.mp4")}};
    stream(0, "audio/mp4", "24585 101", cdns);
    stream(0, "audio/mp4", "24585 102", cdns);
    stream(1, "video/mp4", "11 201", cdns);
    // stream() makes a new track on each call, so the second video stream is added by hand to the
    // last track. It has its own key and is found later as 202.
    manifest->getTracks().back()->getStreams().push_back([&] {
        auto second = std::make_shared<ase::ManifestStream>(manifest->getTracks().back());
        second->setStreamKey("11 202");
        second->setNominalBitrate(3000);
        ase::MimeType type;
        EXPECT_TRUE(type.parse("video/mp4"));
        second->setMimeType(type);
        for (const auto& [cdn, url] : cdns) {
            std::shared_ptr<const ase::ManifestUrl> entry;
            ase::ManifestUrl::construct(second, ase::AseUrl(url), std::to_string(cdn), entry);
            second->getUrls().push_back(entry);
        }
        return second;
    }());
    stream(2, "text/webvtt-lssdh-velorn8", "49156 301", {{1, at(0, "/static/text.vtt")}});
    manifest->setMovieId("42");

    MovieHeaderDownloader record(42, ~uint64_t(0));
    record.manifest = manifest;
    // The default audio track is used to choose the CDN, and the other streams are then fetched
    // from the one chosen.
    ASSERT_TRUE(record.downloadMovieHeaders(manifest));
    EXPECT_TRUE(record.isStarted());
    EXPECT_EQ(record.cdnSelection.fastestCdnId, 1);
    EXPECT_EQ(record.cdnSelection.cdnSelReason, "fastselection");
    std::map<uint32_t, bool> started;
    for (const auto& [id, downloader] : record.headerDownloaders()) started[id] = downloader->isDownloadingStarted();
    // Every stream gets a downloader, but only the choosing audio 101 and the two videos are
    // started. Audio 102 and the subtitles wait until they are asked for.
    EXPECT_EQ(started, (std::map<uint32_t, bool>{{101, true}, {102, false}, {201, true}, {202, true}, {301, false}}));
    EXPECT_FALSE(record.hasDownloadingFailed());
    // The name joins the media type with the bitrate in bits: 96 kbit/s becomes 96000.
    EXPECT_EQ(record.headerDownloader(201)->trackName(), "video-96000");
    EXPECT_EQ(record.headerDownloader(201)->cdnId(), 1);
    // An id that already has a downloader is refused, so the one in place keeps its state and its
    // result.
    EXPECT_EQ(record.setupContentHeaderDownloaderForStream(manifest->getTracks()[2]->getStreams()[0], 0, "again"),
              false)
        << "a second downloader for one downloadable id";

    auto cache = mediacontrol::ContentHeaderDownloaderManager::sharedInstance();
    EXPECT_TRUE(cache->waitForPlaybackMovieToFinishDownload(1)) << "no title in playback";

    // The record already holds this downloader, unstarted, and it can be run later with no further
    // setup.
    auto subtitles = record.headerDownloader(301);
    ASSERT_TRUE(run(*subtitles)) << "the playlist builder starts it when the player asks";
    ASSERT_TRUE(subtitles->webVttNoteElements());
    EXPECT_EQ(subtitles->webVttNoteElements()->size(), 2u);
}

// The budget counts from the start of the title's download; once used up, the selection and then
// the streams each get it whole again. The box clock is manual and stands still but for the jump.
TEST_F(ContentHeaderDownloadCdn, MovieHeaderDownloaderGivesAUsedUpBudgetAgainWhole) {
    vaztest::ManualTime clock(pf::Date::now());
    // The budget is 10 s, and the jump of 10.5 s comes when the default audio track is looked up.
    // It is thus used up before the selection begins, and the download must succeed all the same.
    host.host->prefetchSeconds = 10;
    playlist.host->onDefaultAudioTrack = [&] { clock.advance(10500); };
    stream(0, "audio/mp4", "24585 101", {{1, at(0, "/file.mp4")}});
    stream(1, "video/mp4", "11 201", {{1, at(0, "/file.mp4")}});
    MovieHeaderDownloader record(42, ~uint64_t(0));
    record.manifest = manifest;
    EXPECT_TRUE(record.downloadMovieHeaders(manifest));
    std::shared_ptr<ContentHeaderDownloader> video = record.headerDownloader(201);
    ASSERT_TRUE(video) << "made after the selection";
    // Already finished when downloadMovieHeaders returns, as that call waits for the streams it
    // started.
    EXPECT_TRUE(video->isDownloadingSucceeded());
    // The callback holds a reference to the local clock, so it must be gone before the clock is.
    playlist.host->onDefaultAudioTrack = nullptr;
    host.host->prefetchSeconds = 60;
}

TEST_F(ContentHeaderDownloadCdn, MovieHeaderDownloaderFailsWithoutAWayToTheCdns) {
    // Nothing listens on this port, so connections are refused at once and no time-out has to
    // pass.
    const int closed = vtest::TestNginx::freePort();
    const struct {
        const char* what;
        // Each row prepares the fixture through a reference to the base class. C++ allows a
        // derived test to reach only public members that way, which is why the fixture's members
        // are public.
        std::function<void(ContentHeaderDownloadCdn&)> setUp;
    } cases[] = {
        {"refused connections", [&](ContentHeaderDownloadCdn& t) {
             t.stream(0, "audio/mp4", "24585 101", {{1, "https://127.0.0.1:" + std::to_string(closed) + "/file.mp4"}});
         }},
        {"no default audio track", [](ContentHeaderDownloadCdn& t) {
             t.stream(1, "video/mp4", "11 201", {{1, at(0, "/file.mp4")}});
         }},
        {"no HLS manager", [](ContentHeaderDownloadCdn& t) {
             // The audio track itself is fine here, so the failure comes from the missing manager
             // alone.
             t.playlist.host->makesManager = false;
             t.stream(0, "audio/mp4", "24585 101", {{1, at(0, "/file.mp4")}});
         }},
        {"a video stream missing", [](ContentHeaderDownloadCdn& t) {
             // The CDN choice succeeds and the video then gets a 404. One failed video stream
             // fails the title.
             t.stream(0, "audio/mp4", "24585 101", {{1, at(0, "/file.mp4")}});
             t.stream(1, "video/mp4", "11 201", {{1, at(0, "/missing.mp4")}});
         }},
        {"the budget runs out", [](ContentHeaderDownloadCdn& t) {
             // At 12 kB a second a section of 65536 takes about 5 s and the file needs four of
             // them, so a budget of 1 s ends during the video.
             t.host.host->prefetchSeconds = 1;
             t.stream(0, "audio/mp4", "24585 101", {{1, at(0, "/file.mp4")}});
             t.stream(1, "video/mp4", "11 201", {{1, at(3, "/padded.mp4")}});  // seconds a section
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manifest.reset();
        // A row may have switched the manager off or changed the budget, so both are put back:
        // this one before each row, the budget at its end.
        playlist.host->makesManager = true;
        c.setUp(*this);
        MovieHeaderDownloader record(42, ~uint64_t(0));
        record.manifest = manifest;
        EXPECT_FALSE(record.downloadMovieHeaders(manifest));
        // The video's downloader is made only after a CDN was chosen, so rows that fail earlier
        // have nothing to check here.
        if (record.headerDownloader(201)) {
            // Every downloader was cancelled: each ends at once, failed.
            for (const auto& [id, downloader] : record.headerDownloaders())
                EXPECT_TRUE(downloader->waitForFinishing(20)) << id;
            EXPECT_TRUE(record.hasDownloadingFailed());
        }
        host.host->prefetchSeconds = 60;
    }
}

// A title authorized against the control stand-in whose streams lie on the three nginx CDNs, with
// the library's own header download installed.
class ContentHeaderDownloadEndToEnd : public vaztest::ZadoStubFixture {
public:
    // The servers are static members of the other fixture, so these calls start and stop them a
    // second time for this suite.
    static void SetUpTestSuite() { ContentHeaderDownloadCdn::SetUpTestSuite(); }
    static void TearDownTestSuite() { ContentHeaderDownloadCdn::TearDownTestSuite(); }

protected:
    ContentHeaderDownloadEndToEnd() {
        // One trust file for the stand-in and the CDNs.
        const std::string joined = ContentHeaderDownloadCdn::folder() + "/joined.pem";
        {
            // The inner block closes the file before the HTTP library reads it. Without that, part
            // of the certificates could still sit in the stream's buffer.
            std::ofstream out(joined);
            std::ifstream stand(ca.rootFile()), cdns(ContentHeaderDownloadCdn::caFile());
            out << stand.rdbuf() << "\n" << cdns.rdbuf();
        }
        // The trust file is given at init, so the library is shut down and started again with the
        // joined one.
        http::HttpLib::cleanup();
        EXPECT_EQ(http::HttpLib::init(joined), DZErr_OK);
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
        // From here on an authorization runs the real header download against the CDNs.
        mediacontrol::IMovieHeaderDownload::setShared(std::make_shared<mediacontrol::CdnMovieHeaderDownload>());
        mediacontrol::MediaControlRegistry::setMediaControl(control);
        host.host->retries = 0;
        // The cache outlives each test, so titles kept by an earlier one are dropped before the
        // first lookup.
        cache->clearManifestCache();
    }
    ~ContentHeaderDownloadEndToEnd() override {
        // The records end here, with their downloaders, and not at the process's exit.
        cache->setMovieHeaderDownloaderInPlayback(nullptr);
        cache->clearManifestCache();
        cache->setDownloadingState(false, 0);
        // The registries hold shared pointers for the whole process, so they are emptied to keep
        // later tests from using this test's objects.
        mediacontrol::MediaControlRegistry::setMediaControl(nullptr);
        mediacontrol::IMovieHeaderDownload::setShared(nullptr);
    }
    // An answer for `movie` whose one audio and one video downloadable lie at `url` on CDNs 1 to 3.
    static std::string answer(uint32_t movie, const std::vector<std::string>& urls) {
        // Two addresses give [1,"u1"],[2,"u2"]. The ids count from 1 because they must match the
        // CDN ids in the answer. The addresses are not escaped, so they must not contain quotes.
        std::string list;
        for (size_t i = 0; i < urls.size(); ++i)
            list += (i ? "," : "") + std::string("[") + std::to_string(i + 1) + ",\"" + urls[i] + "\"]";
        return R"({"authorization": {"movie_id": ")" + std::to_string(movie) +
               R"(", "mticket": {"ticket": "MT", "expiration": 2000000000},
            "cdns": [{"id": 1, "name": "one", "rank": 1}, {"id": 2, "name": "two", "rank": 2},
                     {"id": 3, "name": "three", "rank": 3}],
            "video": [{"downloadables": [{"id": "201", "bitrate": 1000, "profile": "profile-7", "urls": [)" + list +
               R"(]}]}],
            "audio": [{"type": "primary", "tracks": [{"id": "a1", "downloadables": [{"id": "101", "bitrate": 96,
                       "profile": "heaac-2-dash", "urls": [)" + list + "]}]}]}]}}";
    }
    DZErrors authorize(uint32_t movie) {
        // Names the title as the one being opened before the authorization starts its downloads.
        // With another title left there, they would be stopped before their first request.
        cache->setDownloadingState(true, movie);
        return manager.authorize(manifest, movie, 0, {}, {}, {}, handler, false);
    }

    vaztest::ScopedTestHost host;
    vaztest::ScopedPlaylistHost playlist;
    std::shared_ptr<mediacontrol::ContentHeaderDownloaderManager> cache =
        mediacontrol::ContentHeaderDownloaderManager::sharedInstance();
    std::shared_ptr<vaztest::TestMediaControl> control = std::make_shared<vaztest::TestMediaControl>();
    std::shared_ptr<vaztest::RecordingZadoHandler> handler = std::make_shared<vaztest::RecordingZadoHandler>();
    zado::ZadoAuthorizationManager manager;
    std::shared_ptr<ase::Manifest> manifest;
};

TEST_F(ContentHeaderDownloadEndToEnd, APlaybackAuthorizationDownloadsTheHeadersAndReportsTheCdn) {
    const std::string file = "/file.mp4?token=s3cret";
    // All three CDNs are offered, but the first has no rate limit, so it should be taken without
    // asking the others.
    stub.script("authorization", {*pf::JSONObjectWithData(answer(
                                     42, {ContentHeaderDownloadCdn::at(0, file), ContentHeaderDownloadCdn::at(1, file),
                                          ContentHeaderDownloadCdn::at(2, file)}))});
    ASSERT_EQ(authorize(42), DZErr_OK);
    std::shared_ptr<MovieHeaderDownloader> record = cache->findMovieHeaderDownloaderForMovieId(42);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isStarted());
    // One downloader for audio 101 and one for video 201, the two downloadables in the answer.
    EXPECT_EQ(record->headerDownloaders().size(), 2u);
    // The choice is reported once per title and not once per stream. The id arrives as text, and
    // the threshold is the 1024 kbit/s that "fastselection" is measured against.
    ASSERT_EQ(control->engine.reporter.domains.size(), 1u);
    const auto& domain = control->engine.reporter.domains[0];
    EXPECT_EQ(domain.cdnId, "1");
    EXPECT_EQ(domain.mode, "startup");
    EXPECT_EQ(domain.reason, "fastselection");
    EXPECT_EQ(domain.threshold, 1024u);
}

TEST_F(ContentHeaderDownloadEndToEnd, CdnsThatRefuseTheConnectionLeaveNoTitle) {
    const std::string closed = "https://127.0.0.1:" + std::to_string(vtest::TestNginx::freePort()) + "/file.mp4";
    stub.script("authorization", {*pf::JSONObjectWithData(answer(43, {closed, closed, closed}))});
    // The failed choice comes out as the result of the authorization itself. No record stays in
    // the cache and no CDN is reported, so a later attempt doesn't find a half-made title.
    EXPECT_EQ(authorize(43), DZErr_MC_NoCDN);
    EXPECT_FALSE(cache->findMovieHeaderDownloaderForMovieId(43));
    EXPECT_TRUE(control->engine.reporter.domains.empty());
}

}  // namespace
