#pragma once

#include "platform/base/Value.h"
#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace duzuraz::ase {
class Manifest;
class ManifestTrack;
}  // namespace duzuraz::ase
namespace duzuraz::zado {
class AuthorizationResponse;
}

namespace duzuraz {

// Keys of the manager's entries; the media control and the playback manager read them too.
// A default track combination:
inline constexpr const char* DuzurazDefaultTrackCombinationAudioTrackId = "audioTrackId";
inline constexpr const char* DuzurazDefaultTrackCombinationMuxedTrackId = "muxedTrackId";
// "none" stands for subtitles off.
inline constexpr const char* DuzurazDefaultTrackCombinationTimedTextTrackId = "timedTextTrackId";
inline constexpr const char* DuzurazDefaultTrackCombinationPreferenceOrder = "preferenceOrder";
// An audio entry:
inline constexpr const char* DuzurazAudioEntryAudioBcp47 = "bcp47";
inline constexpr const char* DuzurazAudioEntryAudioDescription = "description";
inline constexpr const char* DuzurazAudioEntryAudioTrackIndex = "trackIndex";
inline constexpr const char* DuzurazAudioEntryAudioTrackId = "trackId";
inline constexpr const char* DuzurazAudioEntryAudioDisallowedTimedTextTracks = "disallowedTimedTextTracks";
inline constexpr const char* DuzurazAudioEntryAudioIsDefault = "isDefault";
inline constexpr const char* DuzurazAudioEntryAudioNumChannels = "numChannels";
inline constexpr const char* DuzurazAudioEntryAudioIsNative = "isNative";
// A subtitle entry (the Off entry holds only its track index, -1, and "isOff"):
inline constexpr const char* DuzurazSubtitleEntrySubtitlesClosedCaption = "cc";
inline constexpr const char* DuzurazSubtitleEntrySubtitlesBcp47 = "bcp47";
inline constexpr const char* DuzurazSubtitleEntrySubtitlesDescription = "description";
inline constexpr const char* DuzurazSubtitleEntrySubtitlesTrackIndex = "trackIndex";
inline constexpr const char* DuzurazSubtitleEntrySubtitlesTrackId = "trackId";
inline constexpr const char* DuzurazSubtitleEntrySubtitlesIsDefault = "isDefault";
inline constexpr const char* DuzurazSubtitleEntrySubtitlesIsOff = "isOff";
// A subtitle-information entry: an audio entry and the subtitles offered with it, and the two
// keys its audio entry is read back under.
inline constexpr const char* DuzurazSubtitleEntryAudio = "audio";
inline constexpr const char* DuzurazSubtitleEntrySubtitles = "subtitles";
inline constexpr const char* DuzurazSubtitleEntryAudioTrackId = "trackId";
inline constexpr const char* DuzurazSubtitleEntryAudioDisallowedTimedTextTracks = "disallowedTimedTextTracks";

// The language metadata of one title for HLS playback: its audio tracks with the default one,
// the subtitle choices that go with each audio track (with Off where allowed, the default last),
// and the default combinations by preference. Filled once after authorization, only read
// afterwards; any thread may read it then.
class HLSManager {
public:
    using AudioTrackInfo = mediacontrol::IMediaControl::AudioTrackInfo;
    using SubtitleTrackInfo = mediacontrol::IMediaControl::SubtitleTrackInfo;

    // Always DZErr_OK.
    static DZErrors construct(std::shared_ptr<const ase::Manifest> manifest,
                              std::shared_ptr<zado::AuthorizationResponse> response, std::shared_ptr<HLSManager>& out);
    HLSManager(std::shared_ptr<const ase::Manifest> manifest, std::shared_ptr<zado::AuthorizationResponse> response)
        : mManifest(std::move(manifest)), mAuthorizationResponse(std::move(response)) {}

    // Starts again from nothing; DZErr_MC_NoAudioMetadata when no audio track has a language,
    // and the later lists then stay absent.
    DZErrors generateLanguageMetadataForPlayer();

    // The manifest's audio and muxed tracks that can be offered, in manifest order.
    std::vector<AudioTrackInfo> getAudioTrackList() const;
    // The reply's subtitle tracks, in reply order.
    std::vector<SubtitleTrackInfo> getSubtitleTrackList() const;

    // Null when never built.
    const pf::Value& audioList() const { return mAudioList; }
    const pf::Value& defaultTrackCombinations() const { return mDefaultTrackCombinations; }
    // One entry per audio entry: "audio" and the "subtitles" offered with it.
    const pf::Value& getSubtitleInformation() const { return mSubtitleInformation; }

    bool isDefaultAudioTrack(const ase::ManifestTrack& track) const;
    // Only the most preferred combination names the default subtitles, whatever audio is chosen.
    bool isDefaultWebVTTTrack(const ase::ManifestTrack& track) const;

private:
    DZErrors loadDefaultTrackCombinationsMetadata();
    DZErrors loadAudioMetadata();
    DZErrors loadSubtitlesMetadata();
    DZErrors generateAudioList();
    DZErrors generateSubtitlesList();

    pf::Value mDefaultTrackCombinations;
    pf::Value mSubtitleInformation;
    pf::Value mAudioList;
    std::shared_ptr<const ase::Manifest> mManifest;
    std::shared_ptr<zado::AuthorizationResponse> mAuthorizationResponse;
    // Audio entries under their keys, in audio-list order.
    std::vector<std::pair<std::string, pf::Value>> mAudioMetadata;
    pf::Value mSubtitlesMetadata;
    int32_t mDefaultAudioTrackIndex = -1;
    std::string mDefaultAudioTrackId;
};

}  // namespace duzuraz
