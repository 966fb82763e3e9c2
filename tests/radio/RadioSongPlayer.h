#pragma once

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"

#include <vector>

namespace radiotest {

// The song player the radio plays through; it records the states it is given.
class SongPlayer final : public GXMediaPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::song()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    bool setStateWithError(int32_t s, pf::Ref<pf::Error>*) override {
        state = s;
        statesSet.push_back(s);
        return true;
    }
    int32_t playerState() const override { return state; }
    pf::IRef<GXMediaAsset> media() const override { return asset; }

    // Playing, as the shared audio player of a box that plays something.
    int32_t state = kGXMediaPlayerStatePlaying;
    std::vector<int32_t> statesSet;
    // What the player says it plays; none unless a test gives it one.
    pf::IRef<GXMediaAsset> asset;

private:
    ~SongPlayer() override = default;
};

}  // namespace radiotest
