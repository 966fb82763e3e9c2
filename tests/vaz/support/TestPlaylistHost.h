#pragma once

#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-device/velorn/DuzurazPlaylistHost.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace vaztest {

// The facade's playlist side read straight off the manifest: the first audio track is the
// default, a stream's CDNs rank in the order of its URLs, and redirects are kept per stream and
// CDN. The HLS manager it makes is a token the library only hands back.
struct TestPlaylistHost : duzuraz::DuzurazPlaylistHost {
    using Manifest = duzuraz::ase::Manifest;
    using Stream = duzuraz::ase::ManifestStream;
    using Track = duzuraz::ase::ManifestTrack;

    int aborted() override { return abortedValue; }
    std::shared_ptr<duzuraz::HLSManager> makeHlsManager(const std::shared_ptr<Manifest>& manifest,
                                                        const std::shared_ptr<duzuraz::zado::AuthorizationResponse>&) override {
        if (!manifest || !makesManager) return nullptr;
        auto token = std::make_shared<int>(0);
        return std::shared_ptr<duzuraz::HLSManager>(token, reinterpret_cast<duzuraz::HLSManager*>(token.get()));
    }
    bool generateLanguageMetadataForPlayer(duzuraz::HLSManager&) override { return true; }
    bool isDefaultAudioTrack(duzuraz::HLSManager&, const Track& track) override {
        if (onDefaultAudioTrack) onDefaultAudioTrack();
        std::shared_ptr<Manifest> manifest = track.getManifest();
        if (!manifest) return false;
        for (const auto& candidate : manifest->getTracks())
            if (candidate->getMediaType() == 0) return candidate.get() == &track;
        return false;
    }
    std::string getStreamDownloadableId(const Stream& stream) override {
        const std::string& key = stream.getStreamKey();
        return key.substr(key.find(' ') + 1);
    }
    std::shared_ptr<Manifest> getManifestPtrFromStreamPtr(const Stream& stream) override {
        std::shared_ptr<Track> track = stream.getTrack();
        return track ? track->getManifest() : nullptr;
    }
    std::string getTrackLanguageDescription(const Track& track) override { return "audio-" + track.getLanguage(); }
    std::string getTrackNameForWebVttTrack(const Track& track) override { return "text-" + track.getLanguage(); }
    std::string getStreamUrlForCdnId(const Stream& stream, int cdnId) override {
        std::lock_guard guard(mutex);
        auto moved = redirects.find({&stream, cdnId});
        if (moved != redirects.end()) return moved->second;
        for (const auto& url : stream.getUrls())
            if (url->getCdnId() == std::to_string(cdnId)) return url->getUrl().str();
        return std::string();
    }
    bool getNextCdnIdInRankingOrder(const Stream& stream, int& cdnId, int& rank) override {
        if (rank < 0 || static_cast<size_t>(rank) >= stream.getUrls().size()) return false;
        cdnId = std::stoi(stream.getUrls()[static_cast<size_t>(rank)]->getCdnId());
        ++rank;
        return true;
    }
    void setRedirectedUrl(const Stream& stream, int cdnId, const std::string& url) override {
        std::lock_guard guard(mutex);
        redirects[{&stream, cdnId}] = url;
    }
    std::string getTrackDefaultUrl(const Track& track) override {
        return track.getStreams().empty() || track.getStreams()[0]->getUrls().empty()
                   ? std::string()
                   : track.getStreams()[0]->getUrls()[0]->getUrl().str();
    }
    int getTrackDefaultUrlCdnId(const Track& track) override {
        return track.getStreams().empty() || track.getStreams()[0]->getUrls().empty()
                   ? 0
                   : std::stoi(track.getStreams()[0]->getUrls()[0]->getCdnId());
    }
    std::string getTrackDefaultDownloadableId(const Track& track) override {
        return track.getStreams().empty() ? std::string() : getStreamDownloadableId(*track.getStreams()[0]);
    }

    // The session engine's questions: no master, no defaults, nothing found.
    bool buildMasterPlaylist(duzuraz::mediacontrol::MovieDetails&, std::shared_ptr<const Manifest>) override {
        return false;
    }
    int32_t defaultVideoKbps() override { return 0; }
    void abortContentHeaderDownloading() override { abortedValue = 1; }
    uint32_t findStreamIndex(const std::shared_ptr<const Manifest>&, uint32_t, uint32_t) override { return 0xFFFFFFFF; }
    uint32_t findVideoTrackIndex(const std::shared_ptr<const Manifest>&) override { return 0xFFFFFFFF; }
    pf::Value audioList(duzuraz::HLSManager&) override { return {}; }
    pf::Value defaultTrackCombinations(duzuraz::HLSManager&) override { return {}; }
    pf::Value subtitleInformation(duzuraz::HLSManager&) override { return {}; }
    std::vector<duzuraz::mediacontrol::IMediaControl::AudioTrackInfo> audioTrackList(duzuraz::HLSManager&) override {
        return {};
    }
    std::vector<duzuraz::mediacontrol::IMediaControl::SubtitleTrackInfo> subtitleTrackList(duzuraz::HLSManager&) override {
        return {};
    }

    std::map<std::pair<const Stream*, int>, std::string> redirected() {
        std::lock_guard guard(mutex);
        return redirects;
    }

    std::atomic<int> abortedValue{0};
    bool makesManager = true;
    // Runs as the default audio track is looked for, once the title's download has begun.
    std::function<void()> onDefaultAudioTrack;
    std::mutex mutex;
    std::map<std::pair<const Stream*, int>, std::string> redirects;
};

// Installs a playlist host for one test and removes it afterwards.
struct ScopedPlaylistHost {
    ScopedPlaylistHost() : host(std::make_shared<TestPlaylistHost>()) {
        duzuraz::DuzurazPlaylistHost::setSharedInstance(host);
    }
    ~ScopedPlaylistHost() { duzuraz::DuzurazPlaylistHost::setSharedInstance(nullptr); }
    std::shared_ptr<TestPlaylistHost> host;
};

}  // namespace vaztest
