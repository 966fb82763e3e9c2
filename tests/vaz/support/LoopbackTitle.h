#pragma once

#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"
#include "tests/vaz/support/NginxCdns.h"

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

namespace vaztest {

// A title made by ffmpeg in `folder` and served by three unthrottled CDNs: "video.mp4", six
// one-second fragments of H.264 Main 3.1 at 640x360, and "audio.mp4", AAC stereo, each with its
// segment index before the fragments. Null, with the reason in `failure`, when it could not be made.
inline std::unique_ptr<NginxCdns> startLoopbackTitle(const std::string& folder, std::string& failure) {
    const std::string fragmented = " -movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer -f mp4 ";
    const bool made =
        vtest::TestMedia::run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=6 "
                              "-c:v libx264 -preset ultrafast -profile:v main -level 3.1 -pix_fmt yuv420p -g 25 "
                              "-keyint_min 25 -sc_threshold 0 -b:v 800k" + fragmented + "'" + folder + "/video.mp4'",
                              &failure) &&
        vtest::TestMedia::run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=6 -ac 2 -c:a aac "
                              "-b:a 96k -frag_duration 1000000" + fragmented + "'" + folder + "/audio.mp4'",
                              &failure);
    if (!made) return nullptr;
    auto cdns = std::make_unique<NginxCdns>(
        folder, std::vector<std::pair<std::string, std::string>>{{"video.mp4", folder + "/video.mp4"},
                                                                 {"audio.mp4", folder + "/audio.mp4"}},
        std::vector<std::string>{"0", "0", "0"});
    if (!cdns->running()) {
        failure = "nginx did not start";
        return nullptr;
    }
    return cdns;
}

// The control service's answer to an authorization of `movie` whose streams lie on `cdns`
// (CDN ids 20, 30 and 10, weights 30 and 70): video downloadables 201 at 800 and 202 at
// 1500 kbit/s, both of "video.mp4", audio 101 of "audio.mp4" in track "a1", and that track as the
// default combination. The stand-in's description (standins/zado/zado_stub.py).
inline std::string loopbackTitleAnswer(const NginxCdns& cdns, uint32_t movie) {
    auto urls = [&](const std::string& file) {
        const char* ids[] = {"20", "30", "10"};
        std::string list;
        for (size_t cdn = 0; cdn < 3; ++cdn)
            list += (cdn ? ", [" : "[") + std::string(ids[cdn]) + ", \"" + cdns.url(cdn, "/" + file + "?t=1") + "\"]";
        return "\"urls\": [" + list + "]";
    };
    auto video = [&](const char* id, int kbps) {
        return "{\"id\": \"" + std::string(id) + "\", \"bitrate\": " + std::to_string(kbps) +
               ", \"profile\": \"profile-12\", \"width\": 640, \"height\": 360, " + urls("video.mp4") + "}";
    };
    return R"({"authorization": {"movie_id": ")" + std::to_string(movie) + R"(",
        "mticket": {"ticket": "MT", "expiration": 2000000000},
        "cdns": [{"id": 20, "name": "twenty", "rank": 1, "weight": 30},
                 {"id": 30, "name": "thirty", "rank": 2, "weight": 70}, {"id": 10, "name": "ten", "rank": 3}],
        "video": [{"downloadables": [)" + video("201", 800) + ", " + video("202", 1500) + R"(]}],
        "audio": [{"type": "primary", "tracks": [{"id": "a1", "downloadables": [{"id": "101", "bitrate": 96,
                   "profile": "heaac-2-dash", )" + urls("audio.mp4") + R"(}]}]}],
        "combinations": [{"audio": "a1", "timedtext": "", "order": 1}]}})";
}

// One trust file of several, such as the control stand-in's CA and the CDNs' certificates.
inline void joinTrust(const std::string& out, std::initializer_list<std::string> files) {
    std::ofstream joined(out);
    for (const std::string& file : files) joined << std::ifstream(file).rdbuf() << "\n";
}

// The title of a whole test suite: `start` from SetUpTestSuite, `end` from TearDownTestSuite;
// `cdns` null, with the reason in `failure`, when it could not be made.
struct SuiteTitle {
    void start() {
        root = std::make_unique<vtest::TestRoot>();
        cdns = startLoopbackTitle(root->path(), failure);
    }
    void end() {
        cdns.reset();
        root.reset();
    }
    // The control stand-in's trust file and the CDNs' certificates, joined at `out`.
    void joinTrustWith(const std::string& out, const std::string& standIn) const {
        joinTrust(out, {standIn, cdns ? cdns->caFile() : standIn});
    }
    std::unique_ptr<vtest::TestRoot> root;
    std::unique_ptr<NginxCdns> cdns;
    std::string failure;
};

}  // namespace vaztest
