#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Episodes (an album of one episode stands for it): cast, length, the days it was bought and aired, episode and season.
class GXTVShowMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;

private:
    ~GXTVShowMetadataPopulator() override = default;
};
