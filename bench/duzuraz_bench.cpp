// The facade's event path: media position events routed through the root to one listener, beside
// reading the same JSON texts alone. The playlists: a title's master playlist and a two-hour
// video playlist, each beside a bare std::string append of the same lines; and the playback
// manager serving a two-hour video key, beside the playlist builder writing it alone.

#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/DuzurazPlaylistBridge.h"
#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "tests/vaz/support/NginxCdns.h"
#include "tests/vaz/support/TestHost.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-device/velorn/DuzurazPlaylistHost.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "bench/Compare.h"
#include "platform/foundation/JSON.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures the facade's event routing and its playlists, each through compareRounds with the
// measured work first and the reference second. The playlist benchmarks first produce the real
// text once, then either split it into lines for appendLines to join again or keep it whole to
// compare with what the manager serves. Most of the objects used are shared instances, so each
// benchmark installs what it needs and takes it out again before it returns. After the timing each
// one checks its result and marks the run as failed if events, lines or segments are missing.
class PositionListener final : public pf::Object {
public:
    // Overwrites the previous position, so after a round last holds the pts of the latest event
    // delivered.
    void updatePts(const pf::Value& event) { last = event["pts"].intValue(); }
    int64_t last = 0;
};

// The texts carry positions 0, 40, 80 and so on up to 399960, and are built before the timing so
// that only routing and parsing are compared.
void BM_RoutePositionEvents(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int i = 0; i < 10000; ++i)
        texts.push_back(R"({"data":{"pts":)" + std::to_string(i * 40) +
                        R"(,"type":"updatepts"},"name":"IMediaControl","object":"vizo.media","type":"Event"})");
    pf::Ref<DuzurazVizo> vizo = DuzurazVizo::sharedInstance();
    auto listener = pf::make<PositionListener>();
    // The same callback value is used to add and to remove the listener.
    const DuzurazVazObjectCallback callback(listener, &PositionListener::updatePts);
    vizo->addEventListenerListenerName("media", callback, "updatepts");
    vbench::compareRounds(
        state, [&] {
            for (const std::string& text : texts) vizo->gotEvent(text);
        },
        [&] {
            for (const std::string& text : texts) benchmark::DoNotOptimize(pf::JSONObjectWithData(text));
        },
        1.5);
    // The root is shared, so the listener must not stay registered after this benchmark.
    vizo->removeEventListenerListenerName("media", callback, "updatepts");
    // Every round ends with the event numbered 9999, so last must be 9999 * 40 = 399960.
    if (listener->last != 9999 * 40) state.SkipWithError("the listener missed events");
}
BENCHMARK(BM_RoutePositionEvents)->Iterations(10)->Unit(benchmark::kMillisecond);

// The lines of a text, each with its line feed.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    // The end is found inside the condition, so the loop stops at the first search without a line
    // feed. Text after the last line feed is left out: "a\nb\nc" gives "a\n" and "b\n", and an
    // empty text gives no lines.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start + 1));
    return lines;
}

void appendLines(const std::vector<std::string>& lines) {
    std::string text;
    // Only a small start is reserved, so the reference includes the string's own growth while it
    // is filled.
    text.reserve(64);
    for (const std::string& line : lines) text += line;
    benchmark::DoNotOptimize(text);
}

// A title of two subtitle tracks, AAC and AC-3 audio in three languages and eight video streams.
std::shared_ptr<duzuraz::ase::Manifest> benchTitle() {
    using namespace duzuraz::ase;
    auto manifest = std::make_shared<Manifest>();
    int id = 70001000;
    // Adds one track with one stream per entry in kbps. The id is raised before use and runs on
    // across tracks, so all 16 stream keys differ: the first ends in 70001001 and the last in
    // 70001016.
    auto add = [&](int type, const std::string& language, const std::string& profile, std::vector<int> kbps) {
        auto track = std::make_shared<ManifestTrack>(manifest);
        track->setMediaType(type);
        track->setLanguage(language);
        for (int rate : kbps) {
            auto stream = std::make_shared<ManifestStream>(track);
            stream->setStreamKey(profile + " " + std::to_string(++id));
            stream->setNominalBitrate(rate);
            stream->setResolution(1280, 720);
            track->getStreams().push_back(stream);
        }
        manifest->getTracks().push_back(track);
    };
    add(2, "en| en| eng| English|", "100", {0});
    add(2, "fr-x-fn| fr| fre| Français|", "100", {0});
    // Two tracks for each of the three languages, one stream each, make six audio tracks.
    for (const char* language : {"en| en| eng| English|", "fr| fr| fre| Français|", "de| de| ger| Deutsch|"}) {
        add(0, language, "24585", {96});
        add(0, language, "24591", {192});
    }
    // All eight video streams share a single track.
    add(1, "", "12", {235, 375, 560, 750, 1050, 1750, 2350, 3000});
    return manifest;
}

void BM_MasterPlaylist(benchmark::State& state) {
    using namespace duzuraz;
    auto manifest = benchTitle();
    auto movie = std::make_shared<mediacontrol::MovieHeaderDownloader>(42, UINT64_MAX);
    movie->cdnSelection.fastestCdnKbps = 3000;
    // Stays set for the whole measurement and is cleared after it, so that later benchmarks do not
    // find this title in the shared manager.
    mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(movie);
    PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
    std::string master;
    {
        // The builder puts its text into details under "index". This first build, outside the
        // timing, supplies the lines for the reference.
        mediacontrol::MovieDetails details;
        builder.buildMasterPlaylist(details, manifest);
        master = details.objectForKey("index").stringValue();
    }
    const std::vector<std::string> lines = linesOf(master);
    vbench::compareRounds(
        state, [&] {
            // Both sides run 100 times per round, which keeps the ratio that of a single playlist.
            // Each build gets fresh details, so none starts with the entries of the one before.
            for (int i = 0; i < 100; ++i) {
                mediacontrol::MovieDetails details;
                benchmark::DoNotOptimize(builder.buildMasterPlaylist(details, manifest));
            }
        },
        [&] {
            for (int i = 0; i < 100; ++i) appendLines(lines);
        },
        // Every track's language and every stream key is decoded through the library's parsers
        // (a text stream per key); about 0.1 ms a title, once per open.
        250);
    mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(nullptr);
    // The sum is 53 lines: one for each of the 2 subtitle and 6 audio tracks, five for each of the
    // 8 video streams, and 5 others. A change to the benchmark title or to the playlist's layout
    // must be carried over here.
    if (lines.size() != 4 + 2 + 6 + 1 + 8 * 5) state.SkipWithError("the master playlist lost lines");
}
BENCHMARK(BM_MasterPlaylist)->Iterations(10)->Unit(benchmark::kMillisecond);

// Two hours of 2 s segments of one stream's file.
void BM_TwoHourVideoPlaylist(benchmark::State& state) {
    using duzuraz::PlaylistBuilder;
    PlaylistBuilder::DashIndex index;
    index.url = "https://cdn.example/v/70001045.mp4?o=1&v=2&e=1700000000&t=token";
    index.sidxOffset = 1200;
    index.sidxSize = 43224;
    index.moovEnd = 1200;
    index.maxSegmentDuration = 2;
    // The sizes vary from 750,000 to 759,600 bytes, so segments next to each other differ in
    // length. 3600 segments of 2.002 s come to 7207.2 s.
    for (int i = 0; i < 3600; ++i) index.segments.push_back({0, 750000u + static_cast<uint32_t>(i % 97) * 100, 2.002});
    PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
    const std::vector<std::string> lines = linesOf(builder.writeDashPlaylist(index));
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(builder.writeDashPlaylist(index)); }, [&] { appendLines(lines); }, 8);
    // Three lines per segment plus eight others make 10,808 lines.
    if (lines.size() != 7 + 3 * 3600 + 1) state.SkipWithError("the video playlist lost segments");
}
BENCHMARK(BM_TwoHourVideoPlaylist)->Iterations(20)->Unit(benchmark::kMillisecond);

// The playlist of a two-hour video stream (one ffmpeg-made file; its index, read as 3600 segments
// of 2 s of five fragments each, downloaded from nginx on 127.0.0.1 as the box downloads it),
// asked of the playback manager as the player asks for it, beside the builder writing the same key
// alone: the manager adds only its look at the state and the key under the command lock.
void BM_ServeTwoHourVideoKey(benchmark::State& state) {
    using namespace duzuraz;
    // mkdtemp writes the folder's name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/duzuraz-bench-XXXXXX";
    if (!mkdtemp(pattern)) return state.SkipWithError("no temporary folder");
    const std::string folder = pattern;
    const std::string file = folder + "/video.mp4";
    // 7200 s at 5 frames a second are 36,000 frames. A key frame every second frame, with a
    // fragment starting at each, gives 18,000 fragments of 0.4 s, and five of those make one 2 s
    // segment: 3600 in all. The tiny grey picture keeps the encoding short, and global_sidx writes
    // one index for the whole file.
    if (std::system(("ffmpeg -nostdin -v error -y -f lavfi -i color=c=gray:s=64x64:r=5:d=7200 -c:v libx264 "
                     "-preset ultrafast -g 2 -keyint_min 2 -sc_threshold 0 "
                     "-movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer -f mp4 '" + file + "'")
                        .c_str()) != 0)
        return state.SkipWithError("ffmpeg could not make the title");
    {
        // Everything declared in this block, the servers included, is destroyed before the folder
        // holding the video is removed.
        vaztest::NginxCdns cdn(folder, {{"video.mp4", file}}, {"0"});
        device::DeviceLib::init();
        systemcontrol::SystemControlRegistry::setSystemControl(std::make_shared<systemcontrol::SystemControl>());
        config::SystemDataRegistry::instance().reset(std::make_unique<config::SystemData>());
        vaztest::ScopedTestHost host;
        host.host->retries = 0;
        DuzurazPlaylistHost::setSharedInstance(std::make_shared<DuzurazPlaylistBridge>());
        // A failure here does not return early. It leaves downloader null and alone empty, so the
        // run is skipped further down and the teardown still takes place.
        const bool http = cdn.running() && http::HttpLib::init(cdn.caFile()) == DZErr_OK;

        auto manifest = std::make_shared<ase::Manifest>();
        auto track = std::make_shared<ase::ManifestTrack>(manifest);
        track->setMediaType(1);
        auto stream = std::make_shared<ase::ManifestStream>(track);
        // The number after the space identifies the stream. It must match the id passed to
        // headerDownloader, the value stored in details and the end of the playlist key.
        stream->setStreamKey("12 70001045");
        stream->setNominalBitrate(800);
        ase::MimeType type;
        if (type.parse("video/mp4")) stream->setMimeType(type);
        std::shared_ptr<const ase::ManifestUrl> url;
        ase::ManifestUrl::construct(stream, ase::AseUrl(cdn.url(0, "/video.mp4")), "1", url);
        stream->getUrls().push_back(url);
        track->getStreams().push_back(stream);
        manifest->getTracks().push_back(track);
        auto movie = std::make_shared<mediacontrol::MovieHeaderDownloader>(42, UINT64_MAX);
        std::shared_ptr<mediacontrol::ContentHeaderDownloader> downloader;
        if (http && movie->setupContentHeaderDownloaderForCdnSelection(stream, 7200, "video"))
            downloader = movie->headerDownloader(70001045);
        if (downloader) {
            downloader->startDownloading();
            // Waits at most 120 seconds. A timeout and a failed download both end as a null
            // downloader, so there is a single error path to handle.
            if (!downloader->waitForFinishing(120) || !downloader->isDownloadingSucceeded()) downloader.reset();
        }

        // The middle part is the stream's bitrate in bits per second: 800 kbps is 800000.
        const std::string key = "video_800000_70001045";
        mediacontrol::MovieDetails details;
        // The id and the downloader go into details before the snapshot is taken, because the
        // manager is given that snapshot while the builder works on details directly.
        details.setObjectForKey(pf::Value(int64_t(70001045)), key);
        details.setMovieDownloader(movie);
        pf::Ref<DuzurazPlaybackManager> playback = DuzurazPlaybackManager::sharedInstance();
        playback->setState(1);
        playback->mediaOpenComplete(details.snapshot(), movie);
        PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
        // The builder's own text is both the proof that the index arrived and the standard for the
        // manager's answer.
        const std::string alone = downloader ? builder.buildVariantPlaylist(details, key) : std::string();
        if (alone.empty()) {
            state.SkipWithError("the stream's index was not downloaded");
        } else {
            vbench::compareRounds(
                state, [&] { benchmark::DoNotOptimize(playback->playlistForRequestedM3u8("/" + key + ".m3u8")); },
                [&] { benchmark::DoNotOptimize(builder.buildVariantPlaylist(details, key)); }, 1.2);
            // Checked outside the timing: the requested path, "/video_800000_70001045.m3u8", must
            // yield exactly the builder's text for the bare key.
            if (playback->playlistForRequestedM3u8("/" + key + ".m3u8") != alone)
                state.SkipWithError("the manager served another playlist");
            size_t segments = 0;
            // Stepping one character past each match keeps find from returning the same tag again.
            for (size_t at = 0; (at = alone.find("#EXTINF:", at)) != std::string::npos; ++at) ++segments;
            if (segments != 3600) state.SkipWithError(("3600 segments, not " + std::to_string(segments)).c_str());
        }
        // The teardown runs on the skipped path too. The manager lets go of the title first, then
        // the downloads are cancelled, and system data, system control and the device library go
        // in the reverse order of their set-up.
        playback->resetForTesting();
        movie->cancelAllDownloading();
        DuzurazPlaylistHost::setSharedInstance(nullptr);
        http::HttpLib::cleanup();
        config::SystemDataRegistry::instance().reset();
        systemcontrol::SystemControlRegistry::setSystemControl(nullptr);
        device::DeviceLib::cleanup();
    }
    std::error_code ignored;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // benchmark.
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ServeTwoHourVideoKey)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
