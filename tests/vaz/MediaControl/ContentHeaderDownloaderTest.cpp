#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Info.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/TestPlaylistHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace duzuraz;
using mediacontrol::ContentHeaderDownloader;
using mediacontrol::MovieHeaderDownloader;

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

TEST(ContentHeaderDownloadValues, SectionSizeByDurationAndTimeoutByThroughput) {
    vaztest::ScopedTestHost host;
    host.host->connectMs = 6001;
    host.host->connectSlowMs = 16001;
    for (auto [duration, section] : {std::pair{4499, 65536}, {4500, 131072}, {8999, 131072}, {9000, 196608},
                                     {12599, 196608}, {12600, 786432}}) {
        ContentHeaderDownloader downloader(nullptr, duration, false);
        EXPECT_EQ(downloader.sectionLength(), section) << duration;
    }
    for (auto [kbps, timeout] : {std::pair{1, 16001u}, {786431, 16001u}, {0, 6001u}, {786432, 6001u}}) {
        ContentHeaderDownloader downloader(nullptr, 0, false);
        downloader.setFastestCdnId(1, 1, kbps);
        EXPECT_EQ(downloader.readerTimeoutMs(), timeout) << kbps;
    }
    EXPECT_EQ(ContentHeaderDownloader::getIPVersion("127.0.0.1"), 4);
    EXPECT_EQ(ContentHeaderDownloader::getIPVersion("::1"), 6);
    EXPECT_EQ(ContentHeaderDownloader::getIPVersion("cdn.example"), -2);
    EXPECT_EQ(ContentHeaderDownloader::mediaTypeToDLType(0), "audio");
    EXPECT_EQ(ContentHeaderDownloader::mediaTypeToDLType(2), "timedtext");
    EXPECT_EQ(ContentHeaderDownloader::mediaTypeToDLType(1), "video");
}

const char* const kWebVtt =
    "WEBVTT\n\nNOTE SegmentIndex\nNOTE Segment=0.000@100\nNOTE an @ aside\nNOTE Segment=10.000@2000\n"
    "NOTE /SegmentIndex\n\n00:00.000 --> 00:01.000\nHello\n";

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

TEST(ContentHeaderDownloadValues, IndexGroupsOfFiveAndTheirRounding) {
    vaztest::ScopedTestHost host;
    mediacontrol::MP4Info info;
    info.timeScale = 1000;
    for (int i = 0; i < 6; ++i) info._sidx_index_table.push_back({1, 100u + i, 2080, 1, 1, 0});
    info.sidxOffset = 700, info.sidxSize = 96, info.moovOffset = 40, info.moovSize = 600, info.firstOffset = 3;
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
        EXPECT_EQ(downloader.dashMoovOffset(), 640u);
        EXPECT_EQ(downloader.dashSidxOffset(), 700u);
        EXPECT_EQ(downloader.dashSidexSize(), 96u);
        EXPECT_EQ(downloader.dashFirstOffset(), 3u);
        EXPECT_TRUE(downloader.dashIFrameIndexData().empty());
    }
    ContentHeaderDownloader downloader(nullptr, 0, false);
    info._ssix_index_table.resize(5);
    EXPECT_FALSE(downloader.setDashIndexDataFromMP4Info(info)) << "index tables of different lengths";
    info._ssix_index_table.resize(6, {10, 20});
    EXPECT_TRUE(downloader.setDashIndexDataFromMP4Info(info));
    EXPECT_EQ(downloader.dashIFrameIndexData().size(), 6u);
    info.timeScale = 0;
    EXPECT_FALSE(downloader.setDashIndexDataFromMP4Info(info)) << "no time scale";
}

// Three CDNs, each an nginx answering ".../range/first-last" with a real 206 from its own static
// files, at its own rate; "/a/..." moves to "/b/...".
class ContentHeaderDownloadCdn : public vaztest::HttpLibFixture {
protected:
    static void SetUpTestSuite() {
        root_ = new vtest::TestRoot;
        const std::string media = root_->path() + "/fragmented.mp4";
        std::string output;
        ok_ = vtest::TestMedia::run("ffmpeg -y -loglevel error -f lavfi -i testsrc=duration=6:size=320x240:rate=25 "
                                    "-c:v mpeg4 -b:v 400k -g 25 -movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer "
                                    "-f mp4 '" + media + "'",
                                    &output);
        failure_ = output;
        // nginx's workers read the files as another user.
        namespace fs = std::filesystem;
        fs::permissions(root_->path(), fs::perms::others_read | fs::perms::others_exec | fs::perms::group_read |
                                           fs::perms::group_exec, fs::perm_options::add);
        // nginx lets a first burst through, so the rates lie well below 128 kB/s.
        const char* rates[] = {"0", "24k", "16k", "12k"};
        std::ofstream ca(root_->path() + "/cdns.pem");
        for (int cdn = 0; cdn < 4 && ok_; ++cdn) {
            const std::string folder = root_->path() + "/cdn" + std::to_string(cdn);
            std::filesystem::create_directories(folder + "/b");
            std::filesystem::copy_file(media, folder + "/file.mp4");
            std::filesystem::copy_file(media, folder + "/b/file.mp4");
            std::ofstream(folder + "/short.mp4") << std::string(1000, 'x');
            std::ofstream(folder + "/text.vtt") << kWebVtt;
            std::ofstream(folder + "/big.vtt") << "WEBVTT\n";
            std::filesystem::resize_file(folder + "/big.vtt", 10 * 1024 * 1024);
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                fs::permissions(entry.path(), fs::perms::others_read | fs::perms::group_read |
                                                  (entry.is_directory() ? fs::perms::others_exec : fs::perms::none),
                                fs::perm_options::add);
            fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
            const std::string locations =
                "  location ~ ^/a/(?<rest>.*)$ { return 302 https://127.0.0.1:$server_port/b/$rest$is_args$args; }\n"
                "  location ~ ^(?<file>/.+)/range/(?<first>[0-9]+)-(?<last>[0-9]+)$ {\n"
                "   limit_rate " + std::string(rates[cdn]) + ";\n"
                "   proxy_set_header Range \"bytes=$first-$last\";\n"
                "   proxy_pass https://127.0.0.1:$server_port/static$file;\n  }\n"
                "  location /static/ { alias " + folder + "/; }\n";
            servers_[cdn] = new vtest::TestNginx(folder, locations);
            ok_ = servers_[cdn]->isRunning();
            std::ifstream certificate(servers_[cdn]->certificate());
            ca << certificate.rdbuf();
        }
        if (!ok_ && failure_.empty()) failure_ = "nginx did not start";
    }
    static void TearDownTestSuite() {
        for (auto*& server : servers_) {
            delete server;
            server = nullptr;
        }
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ok_) << failure_;
        startHttp(root_->path() + "/cdns.pem");
        host.host->retries = 0;
        // The slowest CDN takes seconds for a section; a reader's time-out must not end it.
        host.host->connectMs = host.host->connectSlowMs = 30000;
    }

public:
    // CDN n (0 unthrottled, 1 to 3 throttled, each slower than the one before) at `path`.
    static std::string at(int cdn, const std::string& path) { return servers_[cdn]->url(path); }

    // One track of a media type whose one stream has a URL per (CDN id, URL).
    std::shared_ptr<ase::ManifestStream> stream(int mediaType, const std::string& mime, const std::string& key,
                                                 const std::vector<std::pair<int, std::string>>& urls) {
        if (!manifest) manifest = std::make_shared<ase::Manifest>();
        auto track = std::make_shared<ase::ManifestTrack>(manifest);
        track->setMediaType(mediaType);
        track->setLanguage("en");
        auto made = std::make_shared<ase::ManifestStream>(track);
        made->setStreamKey(key);
        made->setNominalBitrate(96);
        ase::MimeType type;
        EXPECT_TRUE(type.parse(mime));
        made->setMimeType(type);
        for (const auto& [cdn, url] : urls) {
            std::shared_ptr<const ase::ManifestUrl> entry;
            ase::ManifestUrl::construct(made, ase::AseUrl(url), std::to_string(cdn), entry);
            made->getUrls().push_back(entry);
        }
        track->getStreams().push_back(made);
        manifest->getTracks().push_back(track);
        return made;
    }
    static std::vector<std::string> cdnsAsked(ContentHeaderDownloader& downloader) {
        std::vector<std::string> ids;
        for (const auto& record : downloader.dlreqs()) ids.push_back(record.tags.at("cdnid"));
        return ids;
    }
    static bool run(ContentHeaderDownloader& downloader) {
        downloader.startDownloading();
        EXPECT_TRUE(downloader.waitForFinishing(120)) << "the limit only stops a broken test";
        return downloader.isDownloadingSucceeded();
    }

    static inline vtest::TestRoot* root_ = nullptr;
    static inline vtest::TestNginx* servers_[4] = {};
    static inline bool ok_ = false;
    static inline std::string failure_;

    vaztest::ScopedTestHost host;
    vaztest::ScopedPlaylistHost playlist;
    std::shared_ptr<ase::Manifest> manifest;
};

TEST_F(ContentHeaderDownloadCdn, AFastFirstCdnIsSelectedAtOnce) {
    auto audio = stream(0, "audio/mp4", "24585 101",
                        {{1, at(0, "/file.mp4?t=1")}, {2, at(1, "/file.mp4")}, {3, at(2, "/file.mp4")}});
    auto chooser = ContentHeaderDownloader::contentHeaderDownloaderForStream(audio, 0, "audio-en", nullptr);
    ASSERT_TRUE(run(*chooser));
    ASSERT_TRUE(chooser->waitForCdnSelection(0));
    const mediacontrol::CdnSelection selection = chooser->selection();
    EXPECT_EQ(selection.fastestCdnId, 1);
    EXPECT_EQ(selection.cdnSelReason, "fastselection");
    EXPECT_GE(selection.fastestCdnKbps, ContentHeaderDownloader::kLowBandwidthThreshold);
    EXPECT_TRUE(std::regex_match(selection.cdnBandwidthData,
                                 std::regex(R"(\[\{"id":1,"ip":"127\.0\.0\.1","rtt":-?[0-9]+,"bw":[0-9]+\}\])")))
        << selection.cdnBandwidthData;
    EXPECT_EQ(selection.ipVersion, 4);
    EXPECT_EQ(cdnsAsked(*chooser), std::vector<std::string>{"1"}) << "CDNs 2 and 3 get no request";
    EXPECT_EQ(chooser->cdnId(), 1);
    EXPECT_EQ(chooser->url(), at(0, "/file.mp4?t=1"));
    EXPECT_FALSE(chooser->dashIndexData().empty());
    EXPECT_GT(chooser->dashMoovOffset(), 0u);
    EXPECT_GT(chooser->dashSidxOffset(), chooser->dashMoovOffset() - 1);
}

TEST_F(ContentHeaderDownloadCdn, SlowCdnsAreAllMeasuredAndTheFastestKept) {
    auto audio = stream(0, "audio/mp4", "24585 101",
                        {{1, at(1, "/file.mp4")}, {2, at(2, "/file.mp4")}, {3, at(3, "/file.mp4")}});
    auto chooser = ContentHeaderDownloader::contentHeaderDownloaderForStream(audio, 0, "audio-en", nullptr);
    ASSERT_TRUE(run(*chooser));
    const mediacontrol::CdnSelection selection = chooser->selection();
    EXPECT_EQ(selection.fastestCdnId, 1);
    EXPECT_EQ(selection.cdnSelReason, "maxweightedbw");
    EXPECT_LT(selection.fastestCdnKbps, ContentHeaderDownloader::kLowBandwidthThreshold);
    EXPECT_EQ(std::count(selection.cdnBandwidthData.begin(), selection.cdnBandwidthData.end(), '{'), 3);
    EXPECT_EQ(cdnsAsked(*chooser), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(chooser->cdnId(), 1);
    EXPECT_EQ(chooser->url(), at(1, "/file.mp4")) << "the stream is served by the CDN chosen";
}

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
        downloader.setFastestCdnId(1, 1, 0);
        EXPECT_FALSE(run(downloader));
        const auto records = downloader.dlreqs();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].tags.count("httperr") ? records[0].tags.at("httperr") : "none", c.status);
    }
}

TEST_F(ContentHeaderDownloadCdn, ARedirectRepointsTheStream) {
    auto video = stream(1, "video/mp4", "11 201", {{1, at(0, "/a/file.mp4?k=v")}});
    ContentHeaderDownloader downloader(video, 0, false);
    downloader.setFastestCdnId(1, 1, 0);
    ASSERT_TRUE(run(downloader));
    EXPECT_EQ(downloader.url(), at(0, "/b/file.mp4?k=v"));
    const auto redirected = playlist.host->redirected();
    ASSERT_EQ(redirected.size(), 1u);
    EXPECT_EQ(redirected.begin()->second, at(0, "/b/file.mp4?k=v"));
}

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
    EXPECT_FALSE(run(refused)) << "a file declared at 10 MB";
}

// A title: the default audio track on three CDNs, a second audio track, two video streams and a
// subtitle track.
TEST_F(ContentHeaderDownloadCdn, MovieHeaderDownloaderStartsVideoAndTheSelectionOnly) {
    const std::vector<std::pair<int, std::string>> cdns = {
        {1, at(0, "/file.mp4")}, {2, at(1, "/file.mp4")}, {3, at(2, "/file.mp4")}};
    stream(0, "audio/mp4", "24585 101", cdns);
    stream(0, "audio/mp4", "24585 102", cdns);
    stream(1, "video/mp4", "11 201", cdns);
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
    ASSERT_TRUE(record.downloadMovieHeaders(manifest));
    EXPECT_TRUE(record.isStarted());
    EXPECT_EQ(record.cdnSelection.fastestCdnId, 1);
    EXPECT_EQ(record.cdnSelection.cdnSelReason, "fastselection");
    std::map<uint32_t, bool> started;
    for (const auto& [id, downloader] : record.headerDownloaders()) started[id] = downloader->isDownloadingStarted();
    EXPECT_EQ(started, (std::map<uint32_t, bool>{{101, true}, {102, false}, {201, true}, {202, true}, {301, false}}));
    EXPECT_FALSE(record.hasDownloadingFailed());
    EXPECT_EQ(record.headerDownloader(201)->trackName(), "video-96000");
    EXPECT_EQ(record.headerDownloader(201)->cdnId(), 1);
    EXPECT_EQ(record.setupContentHeaderDownloaderForStream(manifest->getTracks()[2]->getStreams()[0], 0, "again"),
              false)
        << "a second downloader for one downloadable id";

    auto subtitles = record.headerDownloader(301);
    ASSERT_TRUE(run(*subtitles)) << "the playlist builder starts it when the player asks";
    EXPECT_EQ(subtitles->webVttNoteElements().size(), 2u);
}

TEST_F(ContentHeaderDownloadCdn, MovieHeaderDownloaderFailsWithoutAWayToTheCdns) {
    const int closed = vtest::TestNginx::freePort();
    const struct {
        const char* what;
        std::function<void(ContentHeaderDownloadCdn&)> setUp;
    } cases[] = {
        {"refused connections", [&](ContentHeaderDownloadCdn& t) {
             t.stream(0, "audio/mp4", "24585 101", {{1, "https://127.0.0.1:" + std::to_string(closed) + "/file.mp4"}});
         }},
        {"no default audio track", [](ContentHeaderDownloadCdn& t) {
             t.stream(1, "video/mp4", "11 201", {{1, at(0, "/file.mp4")}});
         }},
        {"no HLS manager", [](ContentHeaderDownloadCdn& t) {
             t.playlist.host->makesManager = false;
             t.stream(0, "audio/mp4", "24585 101", {{1, at(0, "/file.mp4")}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manifest.reset();
        playlist.host->makesManager = true;
        c.setUp(*this);
        MovieHeaderDownloader record(42, ~uint64_t(0));
        record.manifest = manifest;
        EXPECT_FALSE(record.downloadMovieHeaders(manifest));
    }
}

}  // namespace
