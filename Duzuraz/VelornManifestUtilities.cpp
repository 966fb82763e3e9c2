#include "Duzuraz/VelornManifestUtilities.h"

#include "Duzuraz/PlaylistBuilder.h"
#include "vaz/vurozu-core/src/Streaming/AseUrl.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"

#include <algorithm>
#include <cstdlib>

namespace duzuraz {

namespace {

const char kForcedMark[] = "-x-fn";

struct Language {
    std::string bcp47, description;
};

Language decodeLanguage(const std::shared_ptr<VelornManifestUtilities::Track>& track) {
    std::string bcp47, iso6391, iso6392, description;
    if (!track || !util::ManifestUtilities::parseLanguage(bcp47, iso6391, iso6392, description, track->getLanguage()))
        return {};
    return {bcp47, description};
}

uint32_t cdnNumber(const std::string& text) { return static_cast<uint32_t>(std::atoi(text.c_str())); }

std::shared_ptr<VelornManifestUtilities::Stream> firstStream(const std::shared_ptr<VelornManifestUtilities::Track>& track) {
    return track && !track->getStreams().empty() ? track->getStreams().front() : nullptr;
}

std::shared_ptr<const ase::ManifestUrl> firstUrl(const std::shared_ptr<VelornManifestUtilities::Track>& track) {
    auto stream = firstStream(track);
    if (!stream) return nullptr;
    auto urls = stream->copyUrls();
    return urls.empty() ? nullptr : urls.front();
}

}  // namespace

std::string VelornManifestUtilities::getTrackLanguageBCP47(const std::shared_ptr<Track>& track) {
    return decodeLanguage(track).bcp47;
}

std::string VelornManifestUtilities::getTrackLanguageDescription(const std::shared_ptr<Track>& track) {
    return decodeLanguage(track).description;
}

std::string VelornManifestUtilities::getLanguageDescriptionForForcedSubtitleTrack(const std::shared_ptr<Track>& track,
                                                                                  const std::string& tag) {
    auto manifest = track ? track->getManifest() : nullptr;
    if (!manifest || track->getMediaType() != 2) return tag;
    for (const auto& candidate : manifest->getTracks()) {
        if (candidate->getMediaType() != 2) continue;
        Language language = decodeLanguage(candidate);
        if (language.bcp47 != tag) continue;
        return language.description.empty() ? tag : language.description;
    }
    return tag;
}

std::string VelornManifestUtilities::getTrackNameForWebVttTrack(const std::shared_ptr<Track>& track) {
    Language language = decodeLanguage(track);
    size_t forced = language.bcp47.find(kForcedMark);
    if (forced == std::string::npos)
        return language.description.empty() ? "Language " + language.bcp47 : language.description;
    return getLanguageDescriptionForForcedSubtitleTrack(track, language.bcp47.substr(0, forced)) + " (Forced)";
}

std::string VelornManifestUtilities::getStreamDownloadableId(const std::shared_ptr<Stream>& stream) {
    std::string id;
    ContentProfile profile{};
    if (!stream || !util::ManifestUtilities::parseStreamKey(id, profile, stream->getStreamKey())) return {};
    return id;
}

ContentProfile VelornManifestUtilities::getStreamContentProfile(const std::shared_ptr<Stream>& stream) {
    std::string id;
    ContentProfile profile{};
    if (!stream || !util::ManifestUtilities::parseStreamKey(id, profile, stream->getStreamKey()))
        return static_cast<ContentProfile>(-1);
    return profile;
}

ContentProfile VelornManifestUtilities::getTrackContentProfile(const std::shared_ptr<Track>& track) {
    auto stream = firstStream(track);
    return stream ? getStreamContentProfile(stream) : static_cast<ContentProfile>(-1);
}

std::string VelornManifestUtilities::getTrackDefaultDownloadableId(const std::shared_ptr<Track>& track) {
    auto stream = firstStream(track);
    return stream ? getStreamDownloadableId(stream) : std::string();
}

uint32_t VelornManifestUtilities::getTrackDefaultKbps(const std::shared_ptr<Track>& track) {
    auto stream = firstStream(track);
    return stream ? static_cast<uint32_t>(stream->getNominalBitrate()) : 0;
}

std::string VelornManifestUtilities::getTrackDefaultUrl(const std::shared_ptr<Track>& track) {
    auto url = firstUrl(track);
    return url ? url->getUrl().str() : std::string();
}

uint32_t VelornManifestUtilities::getTrackDefaultUrlCdnId(const std::shared_ptr<Track>& track) {
    auto url = firstUrl(track);
    return url ? cdnNumber(url->getCdnId()) : 0;
}

std::shared_ptr<VelornManifestUtilities::Track> VelornManifestUtilities::getVideoTrack(
    const std::shared_ptr<const Manifest>& manifest) {
    uint32_t index = findVideoTrackIndex(manifest);
    return index == kNotFound ? nullptr : manifest->getTracks()[index];
}

uint32_t VelornManifestUtilities::findVideoTrackIndex(const std::shared_ptr<const Manifest>& manifest) {
    if (!manifest) return kNotFound;
    const auto& tracks = manifest->getTracks();
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]->getMediaType() == 1) return static_cast<uint32_t>(i);
    return kNotFound;
}

bool VelornManifestUtilities::getNextCdnIdInRankingOrder(const std::shared_ptr<const Manifest>&,
                                                         const std::shared_ptr<Stream>& stream, uint32_t& position,
                                                         uint32_t& cdnId) {
    if (!stream) return false;
    auto urls = stream->copyUrls();
    if (position >= urls.size()) return false;
    cdnId = cdnNumber(urls[position]->getCdnId());
    ++position;
    return true;
}

std::string VelornManifestUtilities::getStreamUrlForCdnId(const std::shared_ptr<Stream>& stream, uint32_t cdnId) {
    if (!stream) return {};
    for (const auto& url : stream->copyUrls())
        if (cdnNumber(url->getCdnId()) == cdnId) return url->getUrl().str();
    return {};
}

void VelornManifestUtilities::setRedirectedUrl(const std::shared_ptr<Stream>& stream, uint32_t cdnId,
                                               const std::string& url) {
    if (!stream) return;
    for (const auto& entry : stream->copyUrls()) {
        if (cdnNumber(entry->getCdnId()) != cdnId) continue;
        std::shared_ptr<const ase::ManifestUrl> redirected;
        ase::ManifestUrl::construct(stream, ase::AseUrl(url), entry->getCdnId(), redirected);
        stream->replaceUrl(entry->getCdnId(), redirected);
        return;
    }
}

std::shared_ptr<VelornManifestUtilities::Manifest> VelornManifestUtilities::getManifestPtrFromStreamPtr(
    const std::shared_ptr<Stream>& stream) {
    auto track = stream ? stream->getTrack() : nullptr;
    return track ? track->getManifest() : nullptr;
}

uint32_t VelornManifestUtilities::findStreamIndex(const std::shared_ptr<const Manifest>& manifest,
                                                  uint32_t trackIndex, uint32_t kbps) {
    if (!manifest || trackIndex >= manifest->getTracks().size()) return kNotFound;
    const auto& streams = manifest->getTracks()[trackIndex]->getStreams();
    for (size_t i = 0; i < streams.size(); ++i)
        if (static_cast<uint32_t>(streams[i]->getNominalBitrate()) == kbps) return static_cast<uint32_t>(i);
    return kNotFound;
}

uint32_t VelornManifestUtilities::findTrackIndexFromDownloadableId(const std::shared_ptr<const Manifest>& manifest,
                                                                   const std::string& downloadableId) {
    if (!manifest) return kNotFound;
    const auto& tracks = manifest->getTracks();
    for (size_t i = 0; i < tracks.size(); ++i)
        for (const auto& stream : tracks[i]->getStreams())
            if (getStreamDownloadableId(stream) == downloadableId) return static_cast<uint32_t>(i);
    return kNotFound;
}

uint32_t VelornManifestUtilities::findNorminalKbpsFromPeakBps(const std::shared_ptr<const Manifest>& manifest,
                                                              uint32_t peakBps) {
    auto video = getVideoTrack(manifest);
    if (!video) return kNotFound;
    uint32_t lowest = kNotFound, best = 0;
    for (const auto& stream : video->getStreams()) {
        auto kbps = static_cast<uint32_t>(stream->getNominalBitrate());
        lowest = std::min(lowest, kbps);
        auto peak = static_cast<uint32_t>(PlaylistBuilder::sharedInstance().modifiedPeakBandwidth(static_cast<int32_t>(kbps)));
        if (peak <= peakBps && kbps > best) best = kbps;
    }
    return best != 0 ? best : lowest;
}

}  // namespace duzuraz
