#pragma once

#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::ase {
class Manifest;
class ManifestStream;
class ManifestTrack;
}  // namespace duzuraz::ase

namespace duzuraz {

// How the HLS side reads a title's manifest: track languages and names, what a stream key
// carries, a track's defaults (its first stream), CDNs in ranking order, and the searches that
// turn what the player reports back into manifest positions. Stateless; any thread.
class VelornManifestUtilities {
public:
    using Manifest = ase::Manifest;
    using Stream = ase::ManifestStream;
    using Track = ase::ManifestTrack;
    static constexpr uint32_t kNotFound = 0xFFFFFFFF;

    // Empty when the track's language does not decode.
    static std::string getTrackLanguageBCP47(const std::shared_ptr<Track>& track);
    static std::string getTrackLanguageDescription(const std::shared_ptr<Track>& track);
    // The description of the manifest's first text track tagged exactly `tag`; the tag itself
    // when there is none or its description is empty.
    static std::string getLanguageDescriptionForForcedSubtitleTrack(const std::shared_ptr<Track>& track,
                                                                    const std::string& tag);
    // The name a subtitle track is offered under: a forced-narrative track is named after the
    // full track of its language, with " (Forced)".
    static std::string getTrackNameForWebVttTrack(const std::shared_ptr<Track>& track);

    // Empty, and -1, when the key does not decode.
    static std::string getStreamDownloadableId(const std::shared_ptr<Stream>& stream);
    static ContentProfile getStreamContentProfile(const std::shared_ptr<Stream>& stream);
    // The first stream stands for its track: -1, 0, empty when the track has none.
    static ContentProfile getTrackContentProfile(const std::shared_ptr<Track>& track);
    static std::string getTrackDefaultDownloadableId(const std::shared_ptr<Track>& track);
    static uint32_t getTrackDefaultKbps(const std::shared_ptr<Track>& track);
    // The first stream's first URL; empty and 0 without one.
    static std::string getTrackDefaultUrl(const std::shared_ptr<Track>& track);
    static uint32_t getTrackDefaultUrlCdnId(const std::shared_ptr<Track>& track);

    static std::shared_ptr<Track> getVideoTrack(const std::shared_ptr<const Manifest>& manifest);
    static uint32_t findVideoTrackIndex(const std::shared_ptr<const Manifest>& manifest);

    // From position 0, each call gives the next of the stream's CDNs and moves the position on;
    // false after the last, with both left as they are.
    static bool getNextCdnIdInRankingOrder(const std::shared_ptr<const Manifest>& manifest,
                                           const std::shared_ptr<Stream>& stream, uint32_t& position,
                                           uint32_t& cdnId);
    // Empty when the stream has no URL on that CDN.
    static std::string getStreamUrlForCdnId(const std::shared_ptr<Stream>& stream, uint32_t cdnId);
    // Later requests for the stream on that CDN go to `url`; nothing changes for an unknown CDN.
    static void setRedirectedUrl(const std::shared_ptr<Stream>& stream, uint32_t cdnId, const std::string& url);
    static std::shared_ptr<Manifest> getManifestPtrFromStreamPtr(const std::shared_ptr<Stream>& stream);

    // kNotFound when there is no such track or stream.
    static uint32_t findStreamIndex(const std::shared_ptr<const Manifest>& manifest, uint32_t trackIndex,
                                    uint32_t kbps);
    static uint32_t findTrackIndexFromDownloadableId(const std::shared_ptr<const Manifest>& manifest,
                                                     const std::string& downloadableId);
    // The highest video bitrate whose announced peak fits `peakBps`, else the lowest one;
    // kNotFound without video streams.
    static uint32_t findNorminalKbpsFromPeakBps(const std::shared_ptr<const Manifest>& manifest, uint32_t peakBps);
};

}  // namespace duzuraz
