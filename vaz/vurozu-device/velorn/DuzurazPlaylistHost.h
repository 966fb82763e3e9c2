#pragma once

#include "platform/base/Value.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraz::ase {
class Manifest;
class ManifestStream;
class ManifestTrack;
}  // namespace duzuraz::ase
namespace duzuraz::zado {
class AuthorizationResponse;
}
namespace duzuraz::mediacontrol {
class MovieDetails;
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

    // What the session engine asks of the playlist side: the master playlist of a title into its
    // details (false without a title in playback), the bitrate the player starts with, giving up
    // an open, and the searches that map the player's reports back to the manifest.
    virtual bool buildMasterPlaylist(mediacontrol::MovieDetails& details,
                                     std::shared_ptr<const ase::Manifest> manifest) = 0;
    virtual int32_t defaultVideoKbps() = 0;
    virtual void abortContentHeaderDownloading() = 0;
    // 0xFFFFFFFF when not found.
    virtual uint32_t findStreamIndex(const std::shared_ptr<const ase::Manifest>& manifest, uint32_t trackIndex,
                                     uint32_t kbps) = 0;
    virtual uint32_t findVideoTrackIndex(const std::shared_ptr<const ase::Manifest>& manifest) = 0;
    // The title's metadata for the player; null values when it was never made.
    virtual pf::Value audioList(HLSManager& manager) = 0;
    virtual pf::Value defaultTrackCombinations(HLSManager& manager) = 0;
    virtual pf::Value subtitleInformation(HLSManager& manager) = 0;
    virtual std::vector<mediacontrol::IMediaControl::AudioTrackInfo> audioTrackList(HLSManager& manager) = 0;
    virtual std::vector<mediacontrol::IMediaControl::SubtitleTrackInfo> subtitleTrackList(HLSManager& manager) = 0;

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
