#pragma once

#include "media/model/GXBaseMediaCollection.h"

#include <optional>
#include <string>
#include <vector>

class GXMediaPlayer;

// The songs of a Merrow mix as the player takes them: one collection under the mix's name, of the
// kind the players know as an endless mix. Main thread.
class MusicMerrowMixMediaCollection final : public GXBaseMediaCollection {
public:
    MusicMerrowMixMediaCollection(std::vector<pf::IRef<GXMediaAsset>> assets, std::string title);

    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override { return _assets; }
    std::optional<std::string> title() const override { return _title; }
    pf::Ref<GXMediaCollectionType> collectionType() const override;

private:
    ~MusicMerrowMixMediaCollection() override = default;

    const std::vector<pf::IRef<GXMediaAsset>> _assets;
    const std::string _title;
};
