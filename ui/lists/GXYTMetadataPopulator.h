#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Shared videos (a collection stands for its first): who posted it, when, category, tags and views.
class GXYTMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;

private:
    ~GXYTMetadataPopulator() override = default;
};
