#pragma once

#include "ui/core/foundation/GXSingleton.h"
#include "ui/lists/GXMetadataPopulator.h"

#include <array>

class GXBaseMetadataPopulator;
class GXMediaAsset;
class GXMediaCollection;

// Chooses the populator of an object: an asset by its media type, a collection by its
// collection type. Each populator is made on first use and shared. Main thread.
class GXMetadataPopulatorFactory final : public GXSingleton<GXMetadataPopulatorFactory> {
public:
    explicit GXMetadataPopulatorFactory(SingletonKey);

    // None for an object of no kind the factory knows.
    pf::IRef<GXMetadataPopulator> populatorForAsset(const pf::Value& asset);

    enum class Slot { TVShow, Podcast, MusicVideo, Song, Movie, MovieTrailer, RSS, Audiobook, MusicAlbum, YT, Melvira, Radio, Image, Count };

private:
    ~GXMetadataPopulatorFactory() override;
    pf::IRef<GXMetadataPopulator> _populatorForMediaAsset(const GXMediaAsset& asset);
    pf::IRef<GXMetadataPopulator> _populatorForMediaCollection(const GXMediaCollection& collection);
    pf::IRef<GXMetadataPopulator> populatorInSlot(Slot slot);

    std::array<pf::Ref<GXBaseMetadataPopulator>, size_t(Slot::Count)> _populators;
};
