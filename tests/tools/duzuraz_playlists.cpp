// duzuraz_playlists FILE.mp4 OUTDIR --http URL [--ranges] [--audio AUDIO.mp4] [--kbps VIDEO,AUDIO]
// [--size WxH]:
// writes the HLS playlists the box's player would be given for a title made of fragmented MP4
// files with their segment indexes (ffmpeg -movflags +frag_keyframe+empty_moov+global_sidx):
// FILE as its video stream and AUDIO (FILE itself when not given) as its AAC audio stream. The
// master goes to OUTDIR/index.m3u8 and each media playlist to OUTDIR/<key>.m3u8, with URL in
// place of "dzhls://127.0.0.1/"; the playlists name each file as URL followed by its file name,
// so a server of OUTDIR at URL, holding the files, serves the title. With --ranges the files'
// indexes are downloaded from that server as the box downloads them, in byte ranges it answers
// at "URL<file>/range/<first>-<last>"; without, they are read from the local files. Prints the
// keys written.
// Exit 0 when written, 1 when a file has no index, 2 on bad use.
#include "Duzuraz/DuzurazPlaylistBridge.h"
#include "tests/Duzuraz/support/LocalTitle.h"
#include "tests/vaz/support/ToolHost.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string url, audio;
    int videoKbps = 1000, audioKbps = 96, width = 1280, height = 720;
    bool bad = false, ranges = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--http" && hasValue)
            url = argv[++i];
        else if (argument == "--ranges")
            ranges = true;
        else if (argument == "--audio" && hasValue)
            audio = argv[++i];
        else if (argument == "--kbps" && hasValue)
            bad |= std::sscanf(argv[++i], "%d,%d", &videoKbps, &audioKbps) != 2;
        else if (argument == "--size" && hasValue)
            bad |= std::sscanf(argv[++i], "%dx%d", &width, &height) != 2;
        else if (argument.rfind("--", 0) == 0)
            bad = true;
        else
            positional.push_back(argument);
    }
    if (bad || positional.size() != 2 || url.empty()) {
        std::fprintf(stderr, "usage: duzuraz_playlists FILE.mp4 OUTDIR --http URL [--ranges] "
                             "[--audio AUDIO.mp4] [--kbps VIDEO,AUDIO] [--size WxH]\n");
        return 2;
    }
    if (url.back() != '/') url += '/';
    const std::vector<dztest::LocalStream> streams = {
        {positional[0], 1, videoKbps, width, height},
        {audio.empty() ? positional[0] : audio, 0, audioKbps},
    };
    if (ranges) {
        // A plain-http server: no CA to trust.
        duzuraz::DuzurazHost::setSharedInstance(std::make_shared<vaztest::ToolHost>());
        duzuraz::DuzurazPlaylistHost::setSharedInstance(std::make_shared<duzuraz::DuzurazPlaylistBridge>());
        duzuraz::config::SystemDataRegistry::instance().reset(std::make_unique<duzuraz::config::SystemData>());
        if (duzuraz::http::HttpLib::init("") != duzuraz::DZErr_OK) {
            std::fprintf(stderr, "duzuraz_playlists: the HTTP client does not start\n");
            return 1;
        }
    }
    const dztest::LocalPlaylists written = dztest::writeLocalTitlePlaylists(streams, positional[1], url, ranges);
    if (ranges) {
        duzuraz::http::HttpLib::cleanup();
        duzuraz::config::SystemDataRegistry::instance().reset();
        duzuraz::DuzurazPlaylistHost::setSharedInstance(nullptr);
        duzuraz::DuzurazHost::setSharedInstance(nullptr);
    }
    if (!written.error.empty()) {
        std::fprintf(stderr, "duzuraz_playlists: %s\n", written.error.c_str());
        return 1;
    }
    for (const auto& key : written.keys) std::printf("%s\n", key.c_str());
    return 0;
}
