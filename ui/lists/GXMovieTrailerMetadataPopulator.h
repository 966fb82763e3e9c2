#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Trailers: cast, directors, genre and the day the film opens; the trailer's copyright line.
class GXMovieTrailerMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;
    std::string copyrightForAsset(const pf::Value& asset) const override;

private:
    ~GXMovieTrailerMetadataPopulator() override = default;
};
