#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Audio sent from another device: the song's rows, none for a stream without a length.
class GXMelviraMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;

private:
    ~GXMelviraMetadataPopulator() override = default;
};
