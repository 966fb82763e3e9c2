// vaz_authorize (--stub ANSWER.json [--download FILE.mp4] | URL CA.pem) MOVIEID PROFILE...: authorizes a title for
// playback as the box does and prints the streaming manifest built from the answer (each track,
// each stream's key, MIME type, bitrate and channel counts, and its URLs in rank order), or the
// result's name.
//
// With --stub the control service's stand-in starts here on 127.0.0.1 with a CA of its own and
// answers "authorization" with ANSWER.json (the stand-in's description, see zado_stub.py;
// tests/vaz/ZADO/authorization-title.json is one). With URL (the service's base,
// "https://127.0.0.1:PORT") and CA.pem the tool posts there; that service must know the device's
// fixed keys, `vaztest::toolKey`s (tests/vaz/support/ToolStub.h) (the stand-in: its "credentials" command).
// Profiles are service names ("heaac-2-dash", "dfxp"); each goes to its kind by its MIME type.
// With --download FILE.mp4 (after the answer) every URL of the answer is pointed at FILE.mp4 on
// one of three nginx CDNs on loopback (by the answer's CDN ids in order), the library's header
// download runs over the facade's stand-in playlist side, and per stream the CDN, URL, index
// entries and the selection are printed after the manifest.
// Exit 0 for a manifest, 1 for a failed authorization, 2 for a bad call.
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"

#include "platform/foundation/JSON.h"
#include "tests/vaz/support/NginxCdns.h"
#include "tests/vaz/support/TestPlaylistHost.h"
#include "tests/vaz/support/ToolLibrary.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ToolStub.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace duzuraz;

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "vaz_authorize: %s\n", text.c_str());
    return 2;
}

// No header download yet: the title's headers count as arrived.
struct ArrivedHeaders : mediacontrol::IMovieHeaderDownload {
    bool downloadMovieHeaders(mediacontrol::MovieHeaderDownloader&) override { return true; }
};

const char* kindName(int mediaType) { return mediaType == 0 ? "audio" : mediaType == 1 ? "video" : "text"; }

void print(const ase::Manifest& manifest) {
    std::printf("movie %s\n", manifest.getMovieId().c_str());
    for (const auto& track : manifest.getTracks()) {
        std::printf("track %s id \"%s\" kind %d language \"%s\"%s\n", kindName(track->getMediaType()),
                    track->getTrackId().c_str(), static_cast<int>(track->getKind()), track->getLanguage().c_str(),
                    track->isNative() ? " native" : "");
        for (const auto& stream : track->getStreams()) {
            const ase::MimeType& mime = stream->getMimeType();
            std::string channels;
            for (int32_t count : stream->getChannelCounts()) channels += " channels " + std::to_string(count);
            std::printf("  stream \"%s\" %s/%s %d kbit/s%s\n", stream->getStreamKey().c_str(),
                        mime.getMediaType() == 0 ? "audio" : mime.getMediaType() == 1 ? "video" : "text",
                        mime.getSubtype().c_str(), stream->getNominalBitrate(), channels.c_str());
            for (const auto& url : stream->getUrls())
                std::printf("    cdn %s %s\n", url->getCdnId().c_str(), url->getUrl().str().c_str());
        }
    }
}

// Every [cdn, "url"] of the answer text pointed at the file on the CDN that id maps to.
std::string pointedAt(const std::string& answer, const vaztest::NginxCdns& cdns) {
    const std::regex pair(R"(\[\s*([0-9]+)\s*,\s*"[^"]*"\s*\])");
    std::map<std::string, size_t> order;
    std::string out;
    auto last = answer.cbegin();
    for (std::sregex_iterator at(answer.begin(), answer.end(), pair), end; at != end; ++at) {
        const std::string id = (*at)[1].str();
        const size_t cdn = order.emplace(id, std::min<size_t>(order.size(), 2)).first->second;
        out.append(last, (*at)[0].first);
        out += "[" + id + ", \"" + cdns.url(cdn, "/file.mp4") + "\"]";
        last = (*at)[0].second;
    }
    out.append(last, answer.cend());
    return out;
}

void printDownloads(mediacontrol::MovieHeaderDownloader& record) {
    const mediacontrol::CdnSelection& selection = record.cdnSelection;
    std::printf("selected cdn %d (%s) %d kbit/s: %s\n", selection.fastestCdnId, selection.cdnSelReason.c_str(),
                selection.fastestCdnKbps, selection.cdnBandwidthData.c_str());
    for (const auto& [id, downloader] : record.headerDownloaders()) {
        if (!downloader->isDownloadingStarted()) {
            std::printf("downloadable %u %s: waits for its playlist\n", id, downloader->trackName().c_str());
            continue;
        }
        std::printf("downloadable %u %s: cdn %d %s, %zu index entries, longest segment %u s\n", id,
                    downloader->trackName().c_str(), downloader->cdnId(), downloader->url().c_str(),
                    downloader->dashIndexData().size(), downloader->maxSegmentDuration());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3)
        return fail("usage: vaz_authorize (--stub ANSWER.json [--download FILE.mp4] | URL CA.pem) MOVIEID PROFILE...");
    char pattern[] = "/tmp/vaz-authorize-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return fail("no work folder");
    const std::string work = made;
    setenv("VIMMERA_ROOT", (work + "/root").c_str(), 1);
    (void)!std::system(("mkdir -p '" + work + "/root'").c_str());

    std::unique_ptr<vaztest::ZadoStub> stub;
    std::unique_ptr<vaztest::NginxCdns> cdns;
    std::string url, caFile;
    std::string download;
    if (args.size() >= 4 && args[0] == "--stub" && args[2] == "--download") {
        download = args[3];
        args.erase(args.begin() + 2, args.begin() + 4);
        if (args.size() < 3) return fail("no movie id");
    }
    if (args[0] == "--stub") {
        std::ifstream file(args[1]);
        std::stringstream text;
        text << file.rdbuf();
        std::string answerText = text.str();
        if (!download.empty()) {
            if (!std::ifstream(download)) return fail("no file: " + download);
            cdns = std::make_unique<vaztest::NginxCdns>(work, std::vector<std::pair<std::string, std::string>>{
                                                                  {"file.mp4", download}},
                                                        std::vector<std::string>{"0", "0", "0"});
            if (!cdns->running()) return fail("nginx did not start");
            answerText = pointedAt(answerText, *cdns);
        }
        std::optional<pf::Value> answer = file ? pf::JSONObjectWithData(answerText) : std::nullopt;
        if (!answer || !answer->isDictionary()) return fail("the answer is no JSON object: " + args[1]);
        stub = vaztest::startToolStub(work, "vaz_authorize");
        if (!stub) return fail("the stand-in did not start");
        stub->script("authorization", {*answer});
        url = stub->url("");
        caFile = work + "/ca.pem";
        if (cdns) {
            std::ofstream joined(work + "/joined.pem");
            std::ifstream stand(caFile), served(cdns->caFile());
            joined << stand.rdbuf() << "\n" << served.rdbuf();
            caFile = work + "/joined.pem";
        }
    } else {
        url = args[0];
        caFile = args[1];
    }
    char* end = nullptr;
    const unsigned long movieId = std::strtoul(args[2].c_str(), &end, 10);
    if (args[2].empty() || *end || movieId > 0xFFFFFFFFul) return fail("no movie id: " + args[2]);
    zado::IAuthorizationManager::Profiles video, audio, text;
    for (size_t i = 3; i < args.size(); ++i) {
        const ContentProfile profile = util::stringToProfile(args[i]);
        const std::string mime = util::profileToMimeType(profile);
        if (profile == CONTENT_PROFILE_NONE || mime.empty()) return fail("unknown profile: " + args[i]);
        (mime.starts_with("video/") ? video : mime.starts_with("audio/") ? audio : text).push_back(profile);
    }

    if (!vaztest::startToolLibrary(url, caFile)) return fail("the CA does not load: " + caFile);
    if (cdns) {
        mediacontrol::IMovieHeaderDownload::setShared(std::make_shared<mediacontrol::CdnMovieHeaderDownload>());
        DuzurazPlaylistHost::setSharedInstance(std::make_shared<vaztest::TestPlaylistHost>());
    } else {
        mediacontrol::IMovieHeaderDownload::setShared(std::make_shared<ArrivedHeaders>());
    }

    int status = 0;
    {
        zado::ZadoAuthorizationManager manager;
        std::shared_ptr<ase::Manifest> manifest;
        const DZErrors result = manager.authorize(manifest, static_cast<uint32_t>(movieId), 0, video, audio, text,
                                                  std::make_shared<vaztest::RecordingZadoHandler>(), false);
        if (result == DZErr_OK && manifest) {
            print(*manifest);
            auto cache = mediacontrol::ContentHeaderDownloaderManager::sharedInstance();
            if (auto record = cache->findMovieHeaderDownloaderForMovieId(static_cast<uint32_t>(movieId)); record && cdns)
                printDownloads(*record);
        } else {
            const char* name = DZErrName::lookup(result);
            std::printf("%s (0x%08X)\n", name && *name ? name : "unknown", static_cast<unsigned>(result));
            status = 1;
        }
    }
    mediacontrol::IMovieHeaderDownload::setShared(nullptr);
    // The title's downloads end before the libraries under them.
    mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(nullptr);
    mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->clearManifestCache();
    DuzurazPlaylistHost::setSharedInstance(nullptr);
    vaztest::stopToolLibrary();
    stub.reset();
    cdns.reset();
    (void)!std::system(("rm -rf '" + work + "'").c_str());
    return status;
}
