#include "Duzuraz/HLSManager.h"

#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"

namespace duzuraz {

bool HLSManager::isDefaultAudioTrack(const ase::ManifestTrack& track) const {
    // Without a default no track is one, not even a track without an id.
    return !mDefaultAudioTrackId.empty() && track.getTrackId() == mDefaultAudioTrackId;
}

bool HLSManager::isDefaultWebVTTTrack(const ase::ManifestTrack& track) const {
    if (mDefaultTrackCombinations.count() == 0) return false;
    const pf::Value& first = mDefaultTrackCombinations[size_t{0}];
    return first.containsKey("timedTextTrackId") && first["timedTextTrackId"].stringValue() == track.getTrackId();
}

}  // namespace duzuraz
