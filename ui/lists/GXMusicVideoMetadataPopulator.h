#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Music videos: artist, genre, year and length.
class GXMusicVideoMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;

private:
    ~GXMusicVideoMetadataPopulator() override = default;
};
