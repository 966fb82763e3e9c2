#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/media/doubles/PlayerDoubles.h"

#include <string>
#include <vector>

namespace radiotest {

// A song player whose progress the test steps: it takes the track list it is given and moves on
// only when the test says so.
class PreviewPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::song()}; }
    static bool allowMultiplePlayers() { return true; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    bool setMediaAtIndexInTrackList(int64_t i, const AssetList& l, pf::Ref<pf::Error>*) override {
        list = l, index = i, item = i >= 0 && size_t(i) < l.size() ? l[size_t(i)] : nullptr;
        return true;
    }
    int64_t mediaIndex() const override { return index; }
    void setIsPresentable(bool p) override { presentable = p; }
    bool cueMediaWithError(pf::Ref<pf::Error>* error) override { return !refusesCue && GXMediaPlayer::cueMediaWithError(error); }
    // The player reaching `seconds` into its current track.
    void playTo(double seconds) {
        elapsed = seconds;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerHighFrequencyPlaybackProgressChanged, this);
    }
    // The player going on to its next track by itself (the current one ended).
    void advance() {
        index += 1, item = list.at(size_t(index)), elapsed = 0;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, this);
    }
    int64_t index = 0;
    bool refusesCue = false;
};

// A track of the stand-in's fixture, with a preview URL unless told otherwise.
inline pf::Value trackFields(int64_t id, double duration, bool withPreview = true, pf::Value extra = pf::Value::dictionary()) {
    pf::Value fields = pf::Value::dictionary({{"storeID", id}, {"title", "t" + std::to_string(id)}, {"duration", duration}});
    if (withPreview) fields.setObjectForKey("http://127.0.0.1:9/p" + std::to_string(id) + ".m4a", "previewURL");
    for (const auto& [key, value] : extra.dictionaryValue()) fields.setObjectForKey(value, key);
    return fields;
}

}  // namespace radiotest
