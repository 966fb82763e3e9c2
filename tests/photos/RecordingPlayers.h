#pragma once

#include "media/model/GXMediaType.h"
#include "tests/media/doubles/PlayerDoubles.h"

#include <cstdint>
#include <vector>

namespace phototest {

// The slideshow and movie players of the photo screens' tests: each records the index and the
// length of every list it was asked to play.
template <bool kVideo>
class RecordingPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() {
        return {kVideo ? GXMediaType::movie() : GXMediaType::photo()};
    }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return kVideo; }
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& assets, pf::Ref<pf::Error>*) override {
        starts.push_back(index);
        lengths.push_back(assets.size());
        list = assets;
        item = assets.empty() ? nullptr : assets[size_t(index < 0 ? 0 : index)];
        return true;
    }
    static void clear() {
        starts.clear();
        lengths.clear();
    }
    static inline std::vector<int64_t> starts;
    static inline std::vector<size_t> lengths;
};
using SlideshowPlayer = RecordingPlayer<false>;
using MoviePlayer = RecordingPlayer<true>;

}  // namespace phototest
