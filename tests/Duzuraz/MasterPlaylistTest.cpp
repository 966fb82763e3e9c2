/*
 * Builds master playlists from short title descriptions and checks both the text and the entries
 * left in the movie details. A test edits a list of `TrackSpec`, `manifestOf()` turns it into a
 * manifest, and `build()` hands that to the shared builder and reads the text back under the key
 * "index". The builder also depends on its settings source and on the title in playback, both of
 * which the fixture sets before a test and clears after it.
 */
#include "Duzuraz/PlaylistBuilder.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "tests/Duzuraz/support/StandardTitle.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using duzuraz::PlaylistBuilder;
using duzuraz::mediacontrol::ContentHeaderDownloaderManager;
using duzuraz::mediacontrol::MovieDetails;
using duzuraz::mediacontrol::MovieHeaderDownloader;
using namespace duzuraz::ase;

// A media type of 0 is audio, 1 video and 2 text. A stream key holds a profile number and the
// downloadable id with a space between them. `sizes` runs parallel to `streams` and may be
// shorter. In `language` the first field goes into the entry keys and the fourth into NAME, so
// "en| en| eng| English|" gives `audio_en_...` and NAME="English".
struct TrackSpec {
    int mediaType;
    std::string language;
    std::vector<std::pair<std::string, int>> streams;  // key, kbps
    std::vector<std::pair<int, int>> sizes = {};       // per stream
    bool closedCaptions = false, assistive = false;
};

// The title of the tests: English subtitles, AAC English 96 kbit/s, AC-3 English 192 kbit/s,
// video 1750 (720p) and 3000 (1080p) kbit/s of profile 12.
std::vector<TrackSpec> standardTitle() {
    // The order matters: the variations below address the tracks by position, 0 for subtitles, 1
    // for AAC, 2 for AC-3 and 3 for video, and the title without video drops the last.
    return {
        {2, "en| en| eng| English|", {{"100 70001042", 0}}},
        {0, "en| en| eng| English|", {{"24585 70001043", 96}}},
        {0, "en| en| eng| English|", {{"24591 70001044", 192}}},
        {1, "", {{"12 70001045", 1750}, {"12 70001046", 3000}}, {{1280, 720}, {1920, 1080}}},
    };
}

std::shared_ptr<Manifest> manifestOf(const std::vector<TrackSpec>& specs) {
    auto manifest = std::make_shared<Manifest>();
    for (const auto& spec : specs) {
        auto track = std::make_shared<ManifestTrack>(manifest);
        track->setMediaType(spec.mediaType);
        track->setLanguage(spec.language);
        track->setClosedCaptions(spec.closedCaptions);
        track->setAssistive(spec.assistive);
        for (size_t i = 0; i < spec.streams.size(); ++i) {
            auto stream = std::make_shared<ManifestStream>(track);
            stream->setStreamKey(spec.streams[i].first);
            stream->setNominalBitrate(spec.streams[i].second);
            // Streams beyond the end of `sizes` keep no resolution; audio and text tracks give
            // none at all.
            if (i < spec.sizes.size()) stream->setResolution(spec.sizes[i].first, spec.sizes[i].second);
            track->getStreams().push_back(stream);
        }
        manifest->getTracks().push_back(track);
    }
    return manifest;
}

// The builder's settings and the title in playback of one test, with the CDN measured at
// `fastestKbps`; both are put back afterwards.
class MasterPlaylist : public testing::Test {
protected:
    MasterPlaylist() {
        // The source reads the member when it is asked, so a test can change `settings` before it
        // builds. It holds `this`, which is why the destructor has to remove it from the shared
        // builder.
        builder.setSettingsSource([this] { return settings; });
        movie->cdnSelection.fastestCdnKbps = 3000;
        ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(movie);
    }
    ~MasterPlaylist() override {
        ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(nullptr);
        builder.setSettingsSource(nullptr);
    }
    std::string build(const std::vector<TrackSpec>& title) {
        // Fresh details for each build, so that entries of an earlier title cannot satisfy a later
        // check.
        details = std::make_unique<MovieDetails>();
        EXPECT_TRUE(builder.buildMasterPlaylist(*details, manifestOf(title)));
        return details->objectForKey("index").stringValue();
    }

    PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
    // The factors can be traced in the expected texts. With video of 1750 and AC-3 of 448 kbit/s
    // the peak is 1750 × 1.5 + 448 = 3073, written as BANDWIDTH=3073000, and the average is 1750 +
    // 448 = 2198. The I-frame stream has 1750 × 1.5 × 0.3 = 787.5, written as 787500.
    PlaylistBuilder::Settings settings{1.5f, 1.0f, 0.3f, 1750, "index"};
    std::shared_ptr<MovieHeaderDownloader> movie = std::make_shared<MovieHeaderDownloader>(42, UINT64_MAX);
    std::unique_ptr<MovieDetails> details = std::make_unique<MovieDetails>();
};

// Without an HLS manager for the title no audio is the default.
TEST_F(MasterPlaylist, WholeTextOfATitle) {
    EXPECT_EQ(build(standardTitle()), standardMasterPlaylist(false));
    EXPECT_EQ(builder.defaultVideoKbps(), 1750);
    EXPECT_EQ(details->objectForKey("url").stringValue(), "dzhls://127.0.0.1/index.m3u8");
    EXPECT_EQ(details->movieDownloader(), movie);
    EXPECT_EQ(details->objectForKey("usedSubtitleTracks"), pf::Value::array({"70001042"}));
    // Each rendition is entered under the name its playlist will be asked for, with its
    // downloadable id as the value. Bitrates in the names are in bit/s, so 96 kbit/s reads 96000.
    // A video stream has two names for one id, the second for its I-frame playlist.
    struct Entry {
        const char* key;
        int64_t id;
    } entries[] = {{"webvtt_en_70001042", 70001042},          {"audio_en_96000_70001043", 70001043},
                   {"audio_en_192000_70001044", 70001044},    {"video_1750000_70001045", 70001045},
                   {"videoiframe_1750000_70001045", 70001045}, {"video_3000000_70001046", 70001046},
                   {"videoiframe_3000000_70001046", 70001046}};
    for (const auto& entry : entries) EXPECT_EQ(details->objectForKey(entry.key).intValue(), entry.id) << entry.key;
    // Seven renditions plus "index", "url" and "usedSubtitleTracks" make ten. The length is
    // unknown here, so there is no entry for it.
    EXPECT_EQ(details->snapshot().count(), std::size(entries) + 3);
}

TEST_F(MasterPlaylist, VariationsOfTheTitle) {
    // `change` edits a fresh copy of the standard title, after which the text must hold each part
    // of `contains` and no part of `lacks`. `check` is optional and looks at the details instead
    // of the text.
    struct Case {
        const char* name;
        std::function<void(std::vector<TrackSpec>&)> change;
        std::vector<std::string> contains, lacks;
        std::function<void(MovieDetails&)> check = {};
    } cases[] = {
        {"no text track", [](auto& t) { t.erase(t.begin()); },
         {",CLOSED-CAPTIONS=NONE\n"}, {"SUBTITLES", "TYPE=SUBTITLES"},
         [](MovieDetails& d) { EXPECT_EQ(d.objectForKey("usedSubtitleTracks"), pf::Value::array({"noUsedSubtitleTracks"})); }},
        {"forced narrative", [](auto& t) { t[0].language = "en-x-fn| en| eng| English|"; },
         {"NAME=\"en (Forced)\",DEFAULT=NO,AUTOSELECT=YES,FORCED=YES,LANGUAGE=\"en\","
          "URI=\"dzhls://127.0.0.1/webvtt_en-x-fn_70001042.m3u8\""},
         {}},
        {"closed captions", [](auto& t) { t[0].closedCaptions = true; },
         {"FORCED=NO,CHARACTERISTICS=\"public.accessibility.transcribes-spoken-dialog,"
          "public.accessibility.describes-music-and-sound\",LANGUAGE=\"en\""},
         {}},
        {"assistive audio", [](auto& t) { t[1].assistive = true; },
         {"NAME=\"English\",CHARACTERISTICS=\"public.accessibility.describes-video\",DEFAULT=NO"}, {}},
        {"AC-3 of 448 kbit/s", [](auto& t) { t[2].streams[0].second = 448; },
         {"BANDWIDTH=3073000,AVERAGE-BANDWIDTH=2198000,AUDIO=\"ac-3\"", "audio_en_448000_70001044"}, {"384000"}},
        {"AC-3 of the first AC-3 profile", [](auto& t) { t[2].streams[0].first = "24580 70001044"; },
         {"GROUP-ID=\"ac-3\"", "audio_en_192000_70001044", "CODECS=\"avc1.4d001f,ac-3\""}, {}},
        {"AC-3 without an AAC counterpart", [](auto& t) { t[2].language = "de| de| ger| Deutsch|"; },
         {"AUDIO=\"mp4a.40.5\""}, {"ac-3", "Deutsch"}},
        {"AC-3 only", [](auto& t) { t.erase(t.begin() + 1); },
         {"#EXT-X-I-FRAME-STREAM-INF"}, {"TYPE=AUDIO", "#EXT-X-STREAM-INF", "\n\n#EXT-X-I-FRAME"}},
        {"untitled audio", [](auto& t) { t[1].language = t[2].language = "en| en| eng| |"; },
         {"NAME=\"Language 0\"", "NAME=\"Language 1\""}, {}},
        {"two video streams of one bitrate",
         [](auto& t) { t[3].streams = {{"12 70001045", 3000}, {"12 70001046", 3000}}; },
         {"video_3000000_70001045.m3u8", "video_3000000_70001046.m3u8"}, {}},
        {"video without codec", [](auto& t) { t[3].streams[0].first = "99 70001045"; },
         {"#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=787500,RESOLUTION=1280x720,", "CODECS=\"ac-3\"",
          "CODECS=\"mp4a.40.5\""},
         {}},
        {"audio track without streams", [](auto& t) { t[2].streams.clear(); },
         {"audio_en_96000_70001043"}, {"ac-3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, as the changes would otherwise add up.
        auto title = standardTitle();
        c.change(title);
        const std::string text = build(title);
        for (const auto& part : c.contains) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        for (const auto& part : c.lacks) EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
        if (c.check) c.check(*details);
    }
}

// The channel's asset reads the title's length from the open's answer; a title of unknown length
// carries none rather than a zero length.
TEST_F(MasterPlaylist, TheDetailsCarryTheTitlesLengthWhenKnown) {
    build(standardTitle());
    EXPECT_TRUE(details->objectForKey("duration").isNull());
    // Set on the title in playback, not on the manifest: the builder copies it from there during
    // the second build.
    movie->movieDuration = 1800;
    build(standardTitle());
    EXPECT_EQ(details->objectForKey("duration").intValue(), 1800);
}

TEST_F(MasterPlaylist, TitleWithoutVideo) {
    auto title = standardTitle();
    title.pop_back();
    const std::string text = build(title);
    // The renditions and their closing empty line end the playlist.
    const std::string tail = "audio_en_192000_70001044.m3u8\"\n\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // This substring is found in both the variant lines and the I-frame lines, so one check rules
    // out both.
    EXPECT_EQ(text.find("STREAM-INF"), std::string::npos);
    EXPECT_EQ(builder.defaultVideoKbps(), 0);
    EXPECT_EQ(details->objectForKey("url").stringValue(), "dzhls://127.0.0.1/index.m3u8");
}

TEST_F(MasterPlaylist, BandwidthAndCapChooseTheFirstVariant) {
    // Both limits now lie above 3000, so the larger stream comes first. Under the fixture's own
    // settings the 1750 stream is the default.
    settings.initialBitrateCapKbps = 4000;
    movie->cdnSelection.fastestCdnKbps = 10000;
    std::string text = build(standardTitle());
    EXPECT_LT(text.find("video_3000000_70001046"), text.find("video_1750000_70001045"));
    EXPECT_EQ(builder.defaultVideoKbps(), 3000);
}

TEST_F(MasterPlaylist, NothingWithoutATitleInPlayback) {
    ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(nullptr);
    // The abort is set before a build that is bound to fail, so the last check shows that even a
    // refused build clears it.
    builder.abortContentHeaderDownloading();
    // Calls the builder directly, because `build()` expects success. The details have to stay
    // completely untouched.
    EXPECT_FALSE(builder.buildMasterPlaylist(*details, manifestOf(standardTitle())));
    EXPECT_EQ(details->snapshot().count(), 0u);
    EXPECT_FALSE(details->movieDownloader());
    // Each build starts the title over.
    EXPECT_FALSE(builder.aborted());
}

}  // namespace
