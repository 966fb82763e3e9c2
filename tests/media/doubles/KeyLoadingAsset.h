#pragma once

#include "platform/media/MediaTime.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

// An asset whose keys finish loading only when the test calls finishLoadingKeys(), with the
// values the test put in `values` (and failures for the keys in `failing`). Lets a test put a
// teardown, an item change or a second load between a load's start and its completion.
class KeyLoadingAsset final : public PFAsset {
public:
    KeyLoadingAsset() { values.duration = pf::MediaTime::indefinite(); }

    // Keys asked for and not yet given an outcome.
    const std::vector<std::string>& pendingKeys() const { return _pending; }

    // Every pending key loads now (or fails, when it is in `failing`). The waiting completions
    // run from the next turn of the main run loop.
    void finishLoadingKeys() {
        std::vector<std::string> keys = std::exchange(_pending, {});
        LoadResult result = values;
        for (const std::string& key : failing)
            result.failures[key] = pf::Error::withDescription(PFMediaErrorDomain, failureCode, "scripted");
        finishLoading(keys, std::move(result));
    }

    // The "tracks" key will give one audio track.
    void addAudioTrack() { values.tracks.push_back(pf::make<PFAssetTrack>(1, PFMediaTypeAudio, "mp4a", "en")); }

    LoadResult values;
    std::set<std::string> failing;
    int failureCode = PFMediaErrorCannotOpen;

private:
    void startLoadingKeys(const std::vector<std::string>& keys) override {
        _pending.insert(_pending.end(), keys.begin(), keys.end());
    }

    std::vector<std::string> _pending;
};

}  // namespace enginetest
