#include "Duzuraz/DuzurazPlaylistBridge.h"

#include "Duzuraz/HLSManager.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "Duzuraz/VelornManifestUtilities.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"

#include <vector>

namespace duzuraz {

namespace {

// The library hands objects by reference; the utilities take the shared pointers that own them,
// found again through the owners.
template <typename T>
std::shared_ptr<T> ownedIn(const std::vector<std::shared_ptr<T>>& list, const T& object) {
    for (const auto& candidate : list)
        if (candidate.get() == &object) return candidate;
    return nullptr;
}

std::shared_ptr<ase::ManifestTrack> owned(const ase::ManifestTrack& track) {
    auto manifest = track.getManifest();
    return manifest ? ownedIn(manifest->getTracks(), track) : nullptr;
}

std::shared_ptr<ase::ManifestStream> owned(const ase::ManifestStream& stream) {
    auto track = stream.getTrack();
    return track ? ownedIn(track->getStreams(), stream) : nullptr;
}

}  // namespace

int DuzurazPlaylistBridge::aborted() { return PlaylistBuilder::sharedInstance().aborted() ? 1 : 0; }

std::shared_ptr<HLSManager> DuzurazPlaylistBridge::makeHlsManager(
    const std::shared_ptr<ase::Manifest>& manifest, const std::shared_ptr<zado::AuthorizationResponse>& response) {
    if (!manifest) return nullptr;
    std::shared_ptr<HLSManager> manager;
    HLSManager::construct(manifest, response, manager);
    return manager;
}

bool DuzurazPlaylistBridge::generateLanguageMetadataForPlayer(HLSManager& manager) {
    return manager.generateLanguageMetadataForPlayer() == DZErr_OK;
}

bool DuzurazPlaylistBridge::isDefaultAudioTrack(HLSManager& manager, const ase::ManifestTrack& track) {
    return manager.isDefaultAudioTrack(track);
}

std::string DuzurazPlaylistBridge::getStreamDownloadableId(const ase::ManifestStream& stream) {
    return VelornManifestUtilities::getStreamDownloadableId(owned(stream));
}

std::shared_ptr<ase::Manifest> DuzurazPlaylistBridge::getManifestPtrFromStreamPtr(const ase::ManifestStream& stream) {
    return VelornManifestUtilities::getManifestPtrFromStreamPtr(owned(stream));
}

std::string DuzurazPlaylistBridge::getTrackLanguageDescription(const ase::ManifestTrack& track) {
    return VelornManifestUtilities::getTrackLanguageDescription(owned(track));
}

std::string DuzurazPlaylistBridge::getTrackNameForWebVttTrack(const ase::ManifestTrack& track) {
    return VelornManifestUtilities::getTrackNameForWebVttTrack(owned(track));
}

std::string DuzurazPlaylistBridge::getStreamUrlForCdnId(const ase::ManifestStream& stream, int cdnId) {
    return VelornManifestUtilities::getStreamUrlForCdnId(owned(stream), static_cast<uint32_t>(cdnId));
}

bool DuzurazPlaylistBridge::getNextCdnIdInRankingOrder(const ase::ManifestStream& stream, int& cdnId, int& rank) {
    if (rank < 0) return false;
    auto position = static_cast<uint32_t>(rank);
    auto cdn = static_cast<uint32_t>(cdnId);
    if (!VelornManifestUtilities::getNextCdnIdInRankingOrder(VelornManifestUtilities::getManifestPtrFromStreamPtr(owned(stream)),
                                                             owned(stream), position, cdn))
        return false;
    cdnId = static_cast<int>(cdn);
    rank = static_cast<int>(position);
    return true;
}

void DuzurazPlaylistBridge::setRedirectedUrl(const ase::ManifestStream& stream, int cdnId, const std::string& url) {
    VelornManifestUtilities::setRedirectedUrl(owned(stream), static_cast<uint32_t>(cdnId), url);
}

std::string DuzurazPlaylistBridge::getTrackDefaultUrl(const ase::ManifestTrack& track) {
    return VelornManifestUtilities::getTrackDefaultUrl(owned(track));
}

int DuzurazPlaylistBridge::getTrackDefaultUrlCdnId(const ase::ManifestTrack& track) {
    return static_cast<int>(VelornManifestUtilities::getTrackDefaultUrlCdnId(owned(track)));
}

std::string DuzurazPlaylistBridge::getTrackDefaultDownloadableId(const ase::ManifestTrack& track) {
    return VelornManifestUtilities::getTrackDefaultDownloadableId(owned(track));
}

bool DuzurazPlaylistBridge::buildMasterPlaylist(mediacontrol::MovieDetails& details,
                                                std::shared_ptr<const ase::Manifest> manifest) {
    return PlaylistBuilder::sharedInstance().buildMasterPlaylist(details, std::move(manifest));
}

int32_t DuzurazPlaylistBridge::defaultVideoKbps() { return PlaylistBuilder::sharedInstance().defaultVideoKbps(); }

void DuzurazPlaylistBridge::abortContentHeaderDownloading() {
    PlaylistBuilder::sharedInstance().abortContentHeaderDownloading();
}

uint32_t DuzurazPlaylistBridge::findStreamIndex(const std::shared_ptr<const ase::Manifest>& manifest, uint32_t trackIndex,
                                                uint32_t kbps) {
    return VelornManifestUtilities::findStreamIndex(manifest, trackIndex, kbps);
}

uint32_t DuzurazPlaylistBridge::findVideoTrackIndex(const std::shared_ptr<const ase::Manifest>& manifest) {
    return VelornManifestUtilities::findVideoTrackIndex(manifest);
}

pf::Value DuzurazPlaylistBridge::audioList(HLSManager& manager) { return manager.audioList(); }

pf::Value DuzurazPlaylistBridge::defaultTrackCombinations(HLSManager& manager) {
    return manager.defaultTrackCombinations();
}

pf::Value DuzurazPlaylistBridge::subtitleInformation(HLSManager& manager) { return manager.getSubtitleInformation(); }

std::vector<mediacontrol::IMediaControl::AudioTrackInfo> DuzurazPlaylistBridge::audioTrackList(HLSManager& manager) {
    return manager.getAudioTrackList();
}

std::vector<mediacontrol::IMediaControl::SubtitleTrackInfo> DuzurazPlaylistBridge::subtitleTrackList(HLSManager& manager) {
    return manager.getSubtitleTrackList();
}

}  // namespace duzuraz
