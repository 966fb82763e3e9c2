#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Radio stations: while a station plays, its title line is what it plays now (the artist text)
// and its name moves to a row; a genre row and a continuous length. No rating, likes, copyright
// or download rows.
class GXRadioMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateLayerFromAsset(GXMetadataControl& layer, const pf::Value& asset) const override;

private:
    ~GXRadioMetadataPopulator() override = default;
};
