#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Audiobooks: book title, author and length.
class GXAudiobookMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;

private:
    ~GXAudiobookMetadataPopulator() override = default;
};
