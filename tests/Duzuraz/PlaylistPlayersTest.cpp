// The playlists of an ffmpeg-made title, served by nginx as a CDN serves the files (with real 206
// answers to the byte ranges), its indexes downloaded from there as the box downloads them, read
// back by real players and by a playlist parser.
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::TestMedia;

class PlaylistPlayers : public testing::Test {
public:
    static void SetUpTestSuite() {
        root_ = new vtest::TestRoot;
        const std::string folder = root_->path();
        const std::string fragmented = " -movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer -f mp4 ";
        // 150 frames of H.264 Main 3.1 in one-second fragments, and 6 s of AAC stereo.
        ok_ = TestMedia::run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=6 "
                             "-c:v libx264 -preset ultrafast -profile:v main -level 3.1 -pix_fmt yuv420p -g 25 "
                             "-keyint_min 25 -sc_threshold 0 -b:v 800k" + fragmented + "'" + folder + "/video.mp4'",
                             &failure_) &&
              TestMedia::run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=6 -ac 2 -c:a aac "
                             "-b:a 96k -frag_duration 1000000" + fragmented + "'" + folder + "/audio.mp4'",
                             &failure_);
        if (!ok_) return;
        // Beside the files themselves, ".../range/first-last" answers a range as a CDN does, for
        // the tool's index downloads.
        nginx_ = new vtest::TestNginx(folder,
                                      "  location ~ ^(?<file>/.+)/range/(?<first>[0-9]+)-(?<last>[0-9]+)$ {\n"
                                      "   proxy_set_header Range \"bytes=$first-$last\";\n"
                                      "   proxy_pass http://127.0.0.1:$server_port/static$file;\n  }\n"
                                      "  location /static/ { alias " + folder + "/; }\n"
                                      "  location / { root " + folder + "; }",
                                      false);
        ok_ = nginx_->isRunning();
        if (!ok_) {
            failure_ = "nginx did not start";
            return;
        }
        makeReadable(folder);
        ok_ = TestMedia::run(std::string(DUZURAZ_PLAYLISTS_TOOL) + " '" + folder + "/video.mp4' '" + folder +
                                 "' --audio '" + folder + "/audio.mp4' --kbps 800,96 --size 640x360 --ranges --http " +
                                 url("/"),
                             &keys_);
        if (!ok_) {
            failure_ = keys_;
            return;
        }
        makeReadable(folder);
    }
    // nginx's workers read the files as another user.
    static void makeReadable(const std::string& folder) {
        namespace fs = std::filesystem;
        const auto readable = fs::perms::others_read | fs::perms::group_read;
        fs::permissions(folder, readable | fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) fs::permissions(entry.path(), readable, fs::perm_options::add);
    }
    static void TearDownTestSuite() {
        delete nginx_;
        nginx_ = nullptr;
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ok_) << failure_; }

protected:
    static std::string url(const std::string& path) { return nginx_->url(path); }
    // The key written for a kind ("video", "audio"), from the tool's list.
    static std::string key(const std::string& kind) {
        std::smatch found;
        return std::regex_search(keys_, found, std::regex("(^|\n)(" + kind + "_[0-9_]+)\n")) ? found[2].str() : "";
    }
    // The lines of ffprobe's flat output about the streams themselves (not those repeated under
    // the HLS programs).
    static std::vector<std::string> streamLines(const std::string& output) {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("streams.stream.", 0) == 0) lines.push_back(line);
        return lines;
    }
    static std::string run(const std::string& command, bool* ok = nullptr) {
        std::string output;
        const bool done = TestMedia::run(command, &output);
        if (ok) *ok = done;
        return output;
    }

    static inline vtest::TestRoot* root_ = nullptr;
    static inline vtest::TestNginx* nginx_ = nullptr;
    static inline bool ok_ = false;
    static inline std::string failure_, keys_;
};

TEST_F(PlaylistPlayers, FfprobeFindsOneVideoAndOneAudioStream) {
    bool ok = false;
    const std::string streams =
        run("ffprobe -v error -show_entries stream=codec_type -of flat '" + url("/index.m3u8") + "'", &ok);
    ASSERT_TRUE(ok) << streams;
    std::vector<std::string> types;
    for (const std::string& line : streamLines(streams)) types.push_back(line.substr(line.find('=') + 1));
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"\"audio\"", "\"video\""})) << streams;
}

TEST_F(PlaylistPlayers, FfmpegDecodesEveryFrameOfTheVideoPlaylist) {
    ASSERT_FALSE(key("video").empty()) << keys_;
    bool ok = false;
    const std::string frames = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                   "stream=nb_read_frames -of flat '" + url("/" + key("video") + ".m3u8") + "'",
                                   &ok);
    ASSERT_TRUE(ok) << frames;
    EXPECT_EQ(streamLines(frames), (std::vector<std::string>{"streams.stream.0.nb_read_frames=\"150\""})) << frames;
}

TEST_F(PlaylistPlayers, GstreamerPlaysTheTitleToItsEnd) {
    bool ok = false;
    const std::string output = run("gst-launch-1.0 -q playbin uri='" + url("/index.m3u8") +
                                       "' video-sink='fakesink sync=false' audio-sink='fakesink sync=false'",
                                   &ok);
    EXPECT_TRUE(ok) << output;
}

// The parser of python3-m3u8 reads every playlist; what it finds is what the builder announced
// and what the files hold.
TEST_F(PlaylistPlayers, APlaylistParserReadsEveryPlaylist) {
    const std::string script = root_->path() + "/check.py";
    std::ofstream(script) << R"(import sys, m3u8
base = sys.argv[1]
master = m3u8.load(base + "index.m3u8")
for p in master.playlists:
    i = p.stream_info
    print("variant", i.bandwidth, i.average_bandwidth, i.audio, i.resolution, i.codecs, p.uri.startswith(base))
for m in master.media:
    print("media", m.type, m.group_id, m.language, m.name, m.default, m.uri.startswith(base))
for uri in [m.uri for m in master.media] + [p.uri for p in master.playlists]:
    media = m3u8.load(uri)
    offset, ok = None, True
    for s in media.segments:
        length, start = (int(x) for x in s.byterange.split("@"))
        ok = ok and (offset is None or start == offset) and s.uri == media.segment_map["uri"]
        offset = start + length
    print("segments", media.playlist_type, media.is_endlist, ok, round(sum(s.duration for s in media.segments), 1))
)";
    bool ok = false;
    const std::string parsed = run("/usr/bin/python3 '" + script + "' '" + url("/") + "'", &ok);
    ASSERT_TRUE(ok) << parsed;
    // 800 kbit/s announces 1.5 × 800000 and the AAC's 96000; 640x360 and H.264 Main 3.1 with AAC.
    EXPECT_EQ(parsed,
              "variant 1296000 896000 mp4a.40.5 (640, 360) avc1.4d001f,mp4a.40.5 True\n"
              "media AUDIO mp4a.40.5 en English NO True\n"
              "segments vod True True 6.0\n"
              "segments vod True True 6.0\n");
}

}  // namespace
