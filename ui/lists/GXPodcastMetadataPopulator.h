#pragma once

#include "ui/lists/GXBaseMetadataPopulator.h"

// Podcast episodes (provider, length, the days they were fetched and published) and podcasts (episodes and the newest one's day).
class GXPodcastMetadataPopulator final : public GXBaseMetadataPopulator {
public:
    void populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const override;

private:
    ~GXPodcastMetadataPopulator() override = default;
};
