#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Feed previews of films and episodes: the base's title, rating, likes, summary and copyright, no rows.
class GXRSSMetadataPopulator final : public GXBaseMetadataPopulator {
public:

private:
    ~GXRSSMetadataPopulator() override = default;
};
