#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace duzuraz::ase {
class Manifest;
class ManifestStream;
class ManifestTrack;
}  // namespace duzuraz::ase
namespace duzuraz::zado {
class AuthorizationResponse;
}

namespace duzuraz {

// The facade's language metadata of one title, made for the player; the facade defines it.
class HLSManager;

// What the header download asks of the facade's playlist side: whether the playlist builder
// gave up the open, the HLS manager of a title, and the facade's reading of a manifest (which
// URL serves a stream on a CDN, the names of tracks, the default audio track). The facade lives
// above this library and installs itself; without it no header download can start.
class DuzurazPlaylistHost {
public:
    virtual ~DuzurazPlaylistHost() = default;

    // 1 once the playlist builder gave up the open of the title in playback.
    virtual int aborted() = 0;
    // None when the title's metadata cannot be made.
    virtual std::shared_ptr<HLSManager> makeHlsManager(const std::shared_ptr<ase::Manifest>& manifest,
                                                       const std::shared_ptr<zado::AuthorizationResponse>& response) = 0;
    virtual bool generateLanguageMetadataForPlayer(HLSManager& manager) = 0;
    virtual bool isDefaultAudioTrack(HLSManager& manager, const ase::ManifestTrack& track) = 0;

    // The downloadable id of the stream, in decimal.
    virtual std::string getStreamDownloadableId(const ase::ManifestStream& stream) = 0;
    virtual std::shared_ptr<ase::Manifest> getManifestPtrFromStreamPtr(const ase::ManifestStream& stream) = 0;
    virtual std::string getTrackLanguageDescription(const ase::ManifestTrack& track) = 0;
    virtual std::string getTrackNameForWebVttTrack(const ase::ManifestTrack& track) = 0;
    // Empty when the stream has no URL on that CDN.
    virtual std::string getStreamUrlForCdnId(const ase::ManifestStream& stream, int cdnId) = 0;
    // The CDN after the one of `rank` (0 to begin) among the stream's URLs in their order; the
    // rank is the URL's place from 1. False after the last.
    virtual bool getNextCdnIdInRankingOrder(const ase::ManifestStream& stream, int& cdnId, int& rank) = 0;
    // From now on the stream is fetched from `url` on that CDN.
    virtual void setRedirectedUrl(const ase::ManifestStream& stream, int cdnId, const std::string& url) = 0;
    virtual std::string getTrackDefaultUrl(const ase::ManifestTrack& track) = 0;
    virtual int getTrackDefaultUrlCdnId(const ase::ManifestTrack& track) = 0;
    virtual std::string getTrackDefaultDownloadableId(const ase::ManifestTrack& track) = 0;

    static std::shared_ptr<DuzurazPlaylistHost> sharedInstance() {
        std::lock_guard guard(slot().mutex);
        return slot().host;
    }
    static void setSharedInstance(std::shared_ptr<DuzurazPlaylistHost> host) {
        std::shared_ptr<DuzurazPlaylistHost> old;
        std::lock_guard guard(slot().mutex);
        // The old one ends outside the lock, when its last user lets go.
        old.swap(slot().host);
        slot().host = std::move(host);
    }

private:
    struct Slot {
        std::mutex mutex;
        std::shared_ptr<DuzurazPlaylistHost> host;
    };
    static Slot& slot() {
        static Slot installed;
        return installed;
    }
};

}  // namespace duzuraz
