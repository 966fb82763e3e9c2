#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Albums: artist, the first track's genre and year (none for a compilation), tracks and length.
class GXMusicAlbumMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;

private:
    ~GXMusicAlbumMetadataPopulator() override = default;
};
