#pragma once

// Videos of a photo carousel and the movie player that plays them in the photo tests: the
// player records which clip it started and when, and shows a control of its own as its picture.

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/core/controls/GXControl.h"

#include <functional>
#include <string>
#include <vector>

class Clip : public GXBaseMediaAsset {
public:
    explicit Clip(std::string name) : GXBaseMediaAsset(nullptr), name(std::move(name)) {}
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    // Kept, as a streamed asset keeps it.
    pf::Value playbackMetadata() const override { return metadata; }
    void setPlaybackMetadataValueForKey(const pf::Value& value, const std::string& key) override {
        metadata.mutableDictionary()[key] = value;
    }
    const std::string name;
    pf::Value metadata = pf::Value::dictionary();
};

// A shared video whose address the test gives out when it likes.
class ResolvedClip final : public Clip, public GXMediaAssetDerivesMediaURL {
public:
    using Clip::Clip;
    void resolveMediaURL(Completion completion) override { pending = std::move(completion); }
    // Gives the answer once, as a real asset does: the completion holds the asset it was asked
    // for, so a kept one would keep both alive.
    void answer(pf::Ref<pf::Error> error) {
        Completion completion = std::move(pending);
        pending = nullptr;
        completion(std::move(error));
    }
    Completion pending;
};

// The movie player: one shared instance that records which clip it started and when, and shows
// a control of its own as its picture.
class ClipPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::movie()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }

    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& assets, pf::Ref<pf::Error>*) override {
        item = assets[size_t(index)];
        return true;
    }
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& assets) override { appended = assets.front(); }
    bool nextMedia() override {
        item = appended;
        started();
        return true;
    }
    bool cueMediaWithError(pf::Ref<pf::Error>* error) override {
        if (refusesCue) return false;
        started();
        return GXMediaPlayer::cueMediaWithError(error);
    }
    pf::Ref<pf::Object> visuals() const override { return picture; }
    void started() { starts.push_back(dynamic_cast<Clip*>(item.get())->name + "@" + std::to_string(int(clock() * 10 + 0.5))); }

    std::function<double()> clock;
    pf::IRef<GXMediaAsset> appended;
    pf::Ref<GXControl> picture = GXControl::control();
    bool refusesCue = false;
    std::vector<std::string> starts;
};
