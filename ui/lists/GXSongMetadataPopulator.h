#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

class GXMediaAsset;

// Songs: album, artist, genre, year and length.
class GXSongMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;
    // The rows of a song, shared with audio sent from other devices.
    static void populateSongRows(GXMetadataRows& rows, const GXMediaAsset& item);

private:
    ~GXSongMetadataPopulator() override = default;
};
