#include "tests/Duzuraz/support/LocalTitle.h"

#include "Duzuraz/PlaylistBuilder.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/Streaming/MimeType.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace dztest {

namespace {

using namespace duzuraz;

const char kLocalScheme[] = "dzhls://127.0.0.1/";

std::string replaced(std::string text, const std::string& base) {
    for (size_t at = 0; (at = text.find(kLocalScheme, at)) != std::string::npos; at += base.size())
        text.replace(at, sizeof kLocalScheme - 1, base);
    return text;
}

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The stream's index as the header download reads it from the file's first bytes.
bool readIndex(const std::string& path, mediacontrol::ContentHeaderDownloader& into) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(mediacontrol::ContentHeaderDownloader::kHeaderLimit);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.empty()) return false;
    mediacontrol::MP4Parser parser(mediacontrol::kMP4BoxSidx);
    parser.Init(mediacontrol::MP4FeedType_memory, head.data(), head.size());
    return parser.Parse() == 1 && into.setDashIndexDataFromMP4Info(parser.getInfo());
}

// The stream's index as the box downloads it from the stream's one URL.
bool downloadIndex(const std::shared_ptr<ase::ManifestStream>& stream, const std::string& url,
                   std::shared_ptr<mediacontrol::ContentHeaderDownloader>& into) {
    std::shared_ptr<const ase::ManifestUrl> entry;
    ase::ManifestUrl::construct(stream, ase::AseUrl(url), "1", entry);
    stream->getUrls() = {entry};
    into = std::make_shared<mediacontrol::ContentHeaderDownloader>(stream, 0, false);
    into->setFastestCdnId(1, 1, 0);
    into->startDownloading();
    // The limit only stops a server that never answers.
    if (into->waitForFinishing(120)) return into->isDownloadingSucceeded();
    into->cancel();
    into->waitForFinishing(120);
    return false;
}

}  // namespace

LocalPlaylists writeLocalTitlePlaylists(const std::vector<LocalStream>& streams, const std::string& folder,
                                        const std::string& base, bool downloadIndexes) {
    LocalPlaylists result;
    auto manifest = std::make_shared<ase::Manifest>();
    std::shared_ptr<ase::ManifestTrack> audio, video;
    std::map<int64_t, std::string> fileOfId;
    std::map<int64_t, std::shared_ptr<ase::ManifestStream>> streamOfId;
    int64_t nextId = 70001001;
    for (const auto& local : streams) {
        auto& track = local.mediaType == 0 ? audio : video;
        if (!track) {
            track = std::make_shared<ase::ManifestTrack>(manifest);
            track->setMediaType(local.mediaType);
            track->setLanguage(local.mediaType == 0 ? "en| en| eng| English|" : "");
            track->setTrackId(local.mediaType == 0 ? "a1" : "v1");
            manifest->getTracks().push_back(track);
        }
        auto stream = std::make_shared<ase::ManifestStream>(track);
        const int64_t id = nextId++;
        // HE-AAC stereo and H.264 Main 3.1, as the tests' files are encoded.
        stream->setStreamKey((local.mediaType == 0 ? "24585 " : "12 ") + std::to_string(id));
        stream->setNominalBitrate(local.kbps);
        stream->setResolution(local.width, local.height);
        if (local.mediaType == 0) stream->getChannelCounts() = {2};
        ase::MimeType type;
        if (type.parse(local.mediaType == 0 ? "audio/mp4" : "video/mp4")) stream->setMimeType(type);
        track->getStreams().push_back(stream);
        fileOfId[id] = local.file;
        streamOfId[id] = stream;
    }

    PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
    auto downloads = mediacontrol::ContentHeaderDownloaderManager::sharedInstance();
    auto movie = std::make_shared<mediacontrol::MovieHeaderDownloader>(1, UINT64_MAX);
    // A CDN fast enough for every stream: the cap alone picks the first variant.
    movie->cdnSelection.fastestCdnKbps = 1000000;
    auto playing = downloads->movieHeaderDownloaderInPlayback();
    downloads->setMovieHeaderDownloaderInPlayback(movie);
    mediacontrol::MovieDetails details;
    const bool built = builder.buildMasterPlaylist(details, manifest);
    downloads->setMovieHeaderDownloaderInPlayback(playing);
    if (!built) {
        result.error = "no master playlist";
        return result;
    }

    std::map<std::string, std::string> texts;
    const std::string master = builder.settings().masterM3u8Prefix;
    texts[master] = details.objectForKey(master).stringValue();
    const pf::Value entries = details.snapshot();
    for (const auto& [key, value] : entries.dictionaryValue()) {
        const std::string kind = key.substr(0, key.find(kPlaylistKeyStringDelimiter));
        if (kind != "audio" && kind != "video" && kind != "videoiframe") continue;
        auto file = fileOfId.find(value.intValue());
        if (file == fileOfId.end()) continue;
        auto index = std::make_shared<mediacontrol::ContentHeaderDownloader>(nullptr, 0, false);
        const bool read = downloadIndexes
                              ? downloadIndex(streamOfId[file->first], base + fileName(file->second), index)
                              : readIndex(file->second, *index);
        if (!read) {
            result.error = "no segment index in " + file->second;
            return result;
        }
        PlaylistBuilder::DashIndex dash = PlaylistBuilder::DashIndex::of(*index);
        dash.url = base + fileName(file->second);
        std::string text =
            kind == "videoiframe" ? builder.writeDashIFramePlaylist(dash) : builder.writeDashPlaylist(dash);
        // A file without an I-frame index has no I-frame playlist to offer.
        if (!text.empty()) texts[key] = text;
    }
    for (const auto& [key, text] : texts) {
        std::ofstream(folder + "/" + key + ".m3u8") << replaced(text, base);
        result.keys.push_back(key);
    }
    return result;
}

}  // namespace dztest
