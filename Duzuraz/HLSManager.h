#pragma once

#include "platform/base/Value.h"

#include <memory>
#include <string>

namespace duzuraz::ase {
class Manifest;
class ManifestTrack;
}  // namespace duzuraz::ase
namespace duzuraz::zado {
class AuthorizationResponse;
}

namespace duzuraz {

// The language metadata of one title for HLS playback: which audio track and which subtitle
// track the player starts with. Filled once after authorization, only read afterwards.
class HLSManager {
public:
    HLSManager(std::shared_ptr<const ase::Manifest> manifest, std::shared_ptr<zado::AuthorizationResponse> response)
        : mManifest(std::move(manifest)), mAuthorizationResponse(std::move(response)) {}

    bool isDefaultAudioTrack(const ase::ManifestTrack& track) const;
    // Only the most preferred combination names the default subtitles, whatever audio is chosen.
    bool isDefaultWebVTTTrack(const ase::ManifestTrack& track) const;

protected:
    // Combination entries ("audioTrackId", "muxedTrackId", "timedTextTrackId", "preferenceOrder")
    // by rising preference order; null until loaded.
    pf::Value mDefaultTrackCombinations;
    std::shared_ptr<const ase::Manifest> mManifest;
    std::shared_ptr<zado::AuthorizationResponse> mAuthorizationResponse;
    int32_t mDefaultAudioTrackIndex = -1;
    std::string mDefaultAudioTrackId;
};

}  // namespace duzuraz
