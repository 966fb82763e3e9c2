#pragma once

#include "vaz/vurozu-device/velorn/DuzurazPlaylistHost.h"

namespace duzuraz {

// The client library's view of the facade's playlist side: the playlist builder's abort, the
// title's HLS manager and the manifest readings, over the real classes.
class DuzurazPlaylistBridge final : public DuzurazPlaylistHost {
public:
    int aborted() override;
    std::shared_ptr<HLSManager> makeHlsManager(const std::shared_ptr<ase::Manifest>& manifest,
                                               const std::shared_ptr<zado::AuthorizationResponse>& response) override;
    bool generateLanguageMetadataForPlayer(HLSManager& manager) override;
    bool isDefaultAudioTrack(HLSManager& manager, const ase::ManifestTrack& track) override;
    std::string getStreamDownloadableId(const ase::ManifestStream& stream) override;
    std::shared_ptr<ase::Manifest> getManifestPtrFromStreamPtr(const ase::ManifestStream& stream) override;
    std::string getTrackLanguageDescription(const ase::ManifestTrack& track) override;
    std::string getTrackNameForWebVttTrack(const ase::ManifestTrack& track) override;
    std::string getStreamUrlForCdnId(const ase::ManifestStream& stream, int cdnId) override;
    bool getNextCdnIdInRankingOrder(const ase::ManifestStream& stream, int& cdnId, int& rank) override;
    void setRedirectedUrl(const ase::ManifestStream& stream, int cdnId, const std::string& url) override;
    std::string getTrackDefaultUrl(const ase::ManifestTrack& track) override;
    int getTrackDefaultUrlCdnId(const ase::ManifestTrack& track) override;
    std::string getTrackDefaultDownloadableId(const ase::ManifestTrack& track) override;
    bool buildMasterPlaylist(mediacontrol::MovieDetails& details, std::shared_ptr<const ase::Manifest> manifest) override;
    int32_t defaultVideoKbps() override;
    void abortContentHeaderDownloading() override;
    uint32_t findStreamIndex(const std::shared_ptr<const ase::Manifest>& manifest, uint32_t trackIndex,
                             uint32_t kbps) override;
    uint32_t findVideoTrackIndex(const std::shared_ptr<const ase::Manifest>& manifest) override;
    pf::Value audioList(HLSManager& manager) override;
    pf::Value defaultTrackCombinations(HLSManager& manager) override;
    pf::Value subtitleInformation(HLSManager& manager) override;
    std::vector<mediacontrol::IMediaControl::AudioTrackInfo> audioTrackList(HLSManager& manager) override;
    std::vector<mediacontrol::IMediaControl::SubtitleTrackInfo> subtitleTrackList(HLSManager& manager) override;
};

}  // namespace duzuraz
