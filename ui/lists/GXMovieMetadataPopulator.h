#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Movies: cast, directors, producers, genre, year and length with its unit.
class GXMovieMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;

private:
    ~GXMovieMetadataPopulator() override = default;
};
